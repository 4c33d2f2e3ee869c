// Pulse and space text as LIRC's mode2 prints a capture and irsimsend logs what it sends:
// "pulse 9000" and "space 4500" lines, with "carrier 38000" and "timeout 125000" lines.
#pragma once

#include "formats/NamedCode.h"

#include <string>
#include <string_view>

namespace tavrel {

// Lines end at LF, CR LF or CR; blank lines and '#' comments are passed over, and any other
// line that is not a keyword and a decimal number (at most 16777215, LIRC's largest) is
// skipped with a note. Spaces before a code's first pulse are passed over; a "timeout" line,
// spaces adding up to 120 ms or more, or a pulse of 120 ms or more (older mode2 prints a
// timeout so) end a code; the gaps inside NEC's or RC5's repeats are shorter. In a text with a
// "timeout" line (as mode2 prints where the receiver reports them, and the writer writes) only
// those and such pulses end a code, so a long space inside one stays in it. The space after a
// code's last pulse, a timeout's value included, is its gap, held to 120 ms: beyond that the
// receiver only waited. A code takes the carrier of the last "carrier" line before its end, 38 kHz
// while there is none. Codes are named "capture 1", "capture 2", ... in order, or by a "# name:
// POWER" comment line before them (what the writer puts there), which ends any code still
// open. Past 1000 skipped lines they are counted, not noted; a carrier beyond 4294967295 Hz
// is a skipped line, said as written. A text without a code is a file error that gives the
// first ten reasons.
ImportResult readMode2(std::string_view text, const std::string& fileName,
                       const CodeSink* sink = nullptr);

// True when most lines that are not blank or comments are mode2 lines and one is a pulse.
bool looksLikeMode2(std::string_view text);

// Each record with a pulse as "# name: NAME", its pulses and spaces, and a "timeout" line
// holding its gap; a "carrier" line before each code whose carrier differs from the one
// before. A gap beyond 120 ms reads back as 120 ms and is noted; a space inside a code reads
// back as it is, however long, as the text's timeout lines end its codes.
ExportResult writeMode2(std::span<const ExportCode> codes, const ExportOptions& options = {});

} // namespace tavrel
