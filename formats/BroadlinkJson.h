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

// A SmartIR code file of the codes, as SmartIR's media player loads it: "Broadlink" its
// controller, "Base64" its encoding, each code an infrared packet (formats/BroadlinkPacket.h)
// under "commands", its name's parts between '/' nested keys ("sources/HDMI 1" is "HDMI 1"
// in "sources"), as the reader names them. A code whose place holds one already, or whose way
// there passes through a code, goes under its whole name at the top, " (2)" and on added where
// that is taken too, with a note. Manufacturer and models are "Unknown" and none.
ExportResult writeSmartIr(std::span<const ExportCode> codes, const ExportOptions& options = {});

// True for a JSON object (the first character that is not white space is '{') that holds a
// "commands" key or a Home Assistant Broadlink store key.
bool looksLikeBroadlinkJson(std::string_view text);

} // namespace tavrel
