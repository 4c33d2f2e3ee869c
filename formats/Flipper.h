// Flipper Zero's IR files (.ir): "Filetype: IR signals file" (or "IR library file") and
// "Version: 1", then entries of "key: value" lines, each from its "name:" on: "type: parsed"
// with a protocol, an address and a command (four little-endian hex bytes each), or
// "type: raw" with a frequency, a duty cycle and data (microseconds, pulse first).
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// Lines end at LF, CR LF or CR; '#' lines are comments wherever they are, before the file
// type and between the header's lines as well. A text whose first lines that are not
// comments are not the file type and version 1 is a file error. A parsed entry of a protocol Tavrel
// renders (formats/FlipperProtocols.h) becomes that protocol's durations as its definition gives
// them, first frame and one repeat; a raw entry its data, at its frequency. An entry that is
// neither, lacks a key, holds one twice or holds a value that does not read is skipped with
// a note at its "name:" line; so is a line that belongs to no entry. Codes are encoded for a
// library record. A file without a code is a file error.
ImportResult readFlipper(std::string_view text, const std::string& fileName,
                         const CodeSink* sink = nullptr);

// True when the first line that is neither blank nor a comment is Flipper's IR file type.
bool looksLikeFlipper(std::string_view text);

// An IR signals file with each record that holds a pulse: parsed where the block decodes as a
// protocol Flipper has (the first such decode) and its carrier is within 10 % of the one
// Flipper sends that protocol at (formats/FlipperProtocols.h), raw otherwise, the raw data
// the block's runs (its gap the last), at the block's carrier (held within the 10 to 56 kHz
// Flipper sends, noted). Names are written in UTF-8.
ExportResult writeFlipper(std::span<const ExportCode> codes, const ExportOptions& options = {});

} // namespace tavrel
