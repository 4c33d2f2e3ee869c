// Broadlink infrared codes: "NAME: BASE64" lines (or bare base64 lines) of Broadlink packets
// (formats/BroadlinkPacket.h), and the JSON files that keep them: SmartIR's device code files
// and the learned codes of Home Assistant's Broadlink integration (formats/BroadlinkJson.h).
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// A text that begins with '{' is read as JSON (readBroadlinkJson); any other line by line:
// lines end at LF, CR LF or CR, blank lines and lines that begin with '#' (comments, whatever
// they hold) are passed over, and a line is a code when it is base64 (read as Python reads
// it: blanks within are passed over), alone or after "NAME:" (the name is what stands before
// the last colon and may hold blanks), of an infrared packet. Any other line, an RF packet or
// a code of which nothing fits a record among them, is skipped with a note quoting it. A
// packet names no carrier: codes are stored at 38 kHz, which one note says. Where no line is
// a code, the notes say why each was not.
ImportResult readBroadlink(std::string_view text, const std::string& fileName,
                           const CodeSink* sink = nullptr);

// True for a line that is base64 and nothing else of a Broadlink packet (of any type), alone or
// after a name, and no comment. (The JSON files are SmartIR's format: looksLikeBroadlinkJson.)
bool looksLikeBroadlink(std::string_view text);

// Each code with a pulse as "NAME: BASE64" in UTF-8: one infrared packet, sent once, each
// duration the nearest count of ticks, so a packet read from a file comes back tick for tick,
// or for a library record's code the fewest ticks that give its units back, so a code at 38 kHz
// reads back byte for byte; the packet ends as real ones do (infraredPacket). A name that
// begins with '#' or '{' gets a '_' before it, as the line would be a comment or the text
// JSON. A packet holds no carrier: one note for the whole export names the codes of others.
ExportResult writeBroadlink(std::span<const ExportCode> codes, const ExportOptions& options = {});

} // namespace tavrel
