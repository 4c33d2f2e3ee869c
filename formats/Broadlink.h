// Broadlink infrared codes: "NAME: BASE64" lines (or bare base64 lines) of Broadlink packets
// (formats/BroadlinkPacket.h), and the JSON files that keep them: SmartIR's device code files
// and the learned codes of Home Assistant's Broadlink integration (formats/BroadlinkJson.h).
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// A text that begins with '{' is read as JSON (readBroadlinkJson); any other line by line:
// lines end at LF, CR LF or CR, blank lines and '#' comments are passed over, and a line is
// a code when it is base64, alone or after "NAME:" (the name is what stands before the last
// colon and may hold blanks, even a leading '#'), of an infrared packet. Any other line, an
// RF packet among them, is skipped with a note. A packet names no carrier: codes are stored
// at 38 kHz, which one note says. A text without a code is a file error.
ImportResult readBroadlink(std::string_view text, const std::string& fileName,
                           const CodeSink* sink = nullptr);

// True for a line of base64 that holds a Broadlink packet (of any type), alone or after a
// name, or for a JSON object with "commands" or a Home Assistant Broadlink store key.
bool looksLikeBroadlink(std::string_view text);

// Each record with a pulse as "NAME: BASE64" in UTF-8: one infrared packet, sent once, each
// duration the fewest ticks that give the block's units back, so a code at 38 kHz reads back
// byte for byte. A packet holds no carrier: a record of another carrier is noted.
ExportResult writeBroadlink(std::span<const ExportCode> codes, const ExportOptions& options = {});

} // namespace tavrel
