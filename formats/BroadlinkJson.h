// The JSON files that keep Broadlink codes: SmartIR's device code files (a "commands" object,
// its nested keys such as mode, fan speed and temperature naming each code) and the learned
// codes of Home Assistant's Broadlink integration (a "data" object of devices and commands).
#pragma once

#include "formats/NamedCode.h"

#include <string_view>

namespace tavrel {

// The codes of either file, named by their keys joined with '/' ("cool/auto/16"), a list of
// codes sent one after another by its key and position ("sources/Channel 11/2"). A SmartIR
// file must name the Broadlink controller ("supportedController") and its codes may be
// Base64 (the default), Hex (the packet's bytes) or Pronto; any other is a file error with the
// reason, as are text that is not JSON, nesting deeper than 16 levels and a file of neither
// kind. A value that is no code of its encoding, an RF packet among them, is skipped with a
// note naming it (JSON notes give no line).
ImportResult readBroadlinkJson(std::string_view text, const CodeSink* sink = nullptr);

// True for a JSON object (the first character that is not white space is '{') that holds a
// "commands" key or a Home Assistant Broadlink store key.
bool looksLikeBroadlinkJson(std::string_view text);

} // namespace tavrel
