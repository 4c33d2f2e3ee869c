// Lists of named Pronto learned codes, one a line: "NAME: 0000 006D ...", "NAME<TAB>0000 ...",
// or a code alone. Each code converts exactly as "Convert" does.
#pragma once

#include "formats/NamedCode.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrel {

// The name a list line gives: a quoted one without its quotes, each doubled quote made one.
std::string unquotedName(std::string_view name);

// Lines end at LF, CR LF or CR; a byte order mark at the start is passed over. Blank lines and
// lines starting with '#' are passed over, one that would be a code without its '#' with a
// note. A line is a code only when every word of it is one
// to four hex digits and they make a learned code with a signal; any other line is skipped
// with its reason. Each code is its words' signal by the Pronto clock (prontoSignal), with the
// converter's block of it for a library record and that block's notes. A name in double quotes is
// read without them ("" inside stands for one quote). Names are taken as UTF-8 (or as Windows-1252
// where they are not valid UTF-8). A text in which nothing is a code is a file error
// (kNoCodesFound).
ImportResult readProntoList(std::string_view text, const CodeSink* sink = nullptr);

// Each code as "NAME: 0000 ...", in UTF-8, one a line; a name that begins with '#' or '"' or
// holds a colon is written in double quotes. Converting the text gives the code's block back
// byte for byte for every carrier of 25 kHz or more that a carrier word reaches; a code with
// another carrier, or without any duration, is noted.
ExportResult writeProntoList(std::span<const ExportCode> codes, const ExportOptions& options = {});

// The carrier word the export writes for a carrier byte and the byte that word converts back
// to: the byte itself where a word reaches it, else the nearest one that a word reaches.
struct ProntoCarrier {
    std::uint16_t word = 0;
    std::uint8_t byte = 0;
};
ProntoCarrier prontoCarrier(std::uint8_t carrier);

// One block as a learned Pronto code, with the carrier word of prontoCarrier.
std::string prontoText(const SignalBlock& block);

// Pulses and spaces in microseconds (each part starting with a pulse, an odd last one closed
// by a space of 0) as a learned Pronto code: the carrier word nearest `carrierHz`, `once` in
// the once part and `repeat` in the repeat part, each duration the nearest whole number of
// carrier periods (at most FFFF).
std::string prontoText(std::uint32_t carrierHz, std::span<const std::uint32_t> once,
                       std::span<const std::uint32_t> repeat);

// A signal as a learned Pronto code: its carrier (38 kHz where it states none) as the nearest
// carrier word, its intro and then its ending in the once part (the Pronto code has no part
// of its own for an ending), its repeat in the repeat part, each duration its nearest number
// of that word's periods.
std::string prontoTextOfSignal(const IrSignal& signal);

} // namespace tavrel
