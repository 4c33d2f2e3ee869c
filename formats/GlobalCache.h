// Global Cache sendir commands, one a line: "sendir,1:1,ID,FREQUENCY,REPEAT,OFFSET,on,off,..."
// with each duration a count of carrier periods; "NAME: " before it names it, and lines of the
// Global Cache database's code set files ("NAME","sendir,...","0000 ...",...) are read too.
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// Lines end at LF, CR LF or CR; blank lines, '#' comments and the code set's header line
// ("function, code1, hexcode1, code2, hexcode2") are passed over. A sendir line holds a
// module:port connector, an ID, a frequency of 15000 to 500000 Hz, a repeat count and an
// offset (read but not used: the sequence is taken once) and an even number of counts of
// 1 to 65535 periods; each count is count * 1000000 / frequency us, rounded to the nearest.
// Any other line, a compressed code (letters for pairs) among them, is skipped with a note
// that quotes a refused value as written; past 1000 such lines they are counted, not noted.
// A name is what stands before the last colon ahead of "sendir," (it may hold blanks and
// colons), or a code set line's first field. A text without a code is a file error that
// gives the first ten lines' reasons.
ImportResult readGlobalCache(std::string_view text, const std::string& fileName,
                             const CodeSink* sink = nullptr);

// True when a line is a sendir command, bare, after "NAME: " or in a code set line.
bool looksLikeGlobalCache(std::string_view text);

// Each record with a pulse as "NAME: sendir,1:1,1,FREQUENCY,1,1,on,off,..." in UTF-8, at the
// record's carrier, each count the fewest periods that read back to the block's units (for
// carriers of 25 kHz and more the block comes back byte for byte). A name beginning with '#'
// or '"' is written as a code set line ("NAME","sendir,...") instead. A code ending in a pulse
// gets an off time of one period; a carrier beyond 500 kHz or a count beyond 65535 is held
// at the limit; each is noted.
ExportResult writeGlobalCache(std::span<const ExportCode> codes, const ExportOptions& options = {});

} // namespace tavrel
