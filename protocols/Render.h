// Makes a code from its protocol and numbers, the inverse of the decoder: NEC1 D=4 F=8 as the
// signal the protocol table's definition sends, its carrier, intro, repeat and ending.
#pragma once

#include "signal/IrSignal.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel {

// A parameter as the decoder prints it: {"D", 4}.
using RenderParam = std::pair<std::string, std::uint32_t>;
// The same as text gives it: {"D", "4"} or {"D", "0x04"}, the value as written.
using RenderParamText = std::pair<std::string, std::string>;

struct RenderResult {
    // What the protocol sends, as its definition gives it: the intro (sent once; empty for a
    // protocol that sends only its repeat, as RC5-7F's `(...)*`), the repeat (sent again while
    // a key is held: NEC1's ditto, a copy of the frame; empty for a protocol sent once) and the
    // ending (sent at release, where the definition has one), on the protocol's carrier (not
    // stated for one written `0k`).
    std::optional<IrSignal> code;
    // When `code` is empty, why: "unknown protocol \"XYZ\"", "F=300 out of range 0-255".
    std::string error;
    // With a code, what it is called: the protocol as the list spells it and the numbers
    // given, in the list's order ("NEC1 D=4 F=8").
    std::string name;
};

// Renders `protocol` (matched regardless of case; "Samsung32" is NECx2 with S = D) with its
// parameters by name (also regardless of case). A parameter left out takes its default (T = 0,
// S as the protocol derives it); a required one left out, one given twice, an unknown name or
// a value outside its range is an error naming the range.
RenderResult renderCode(std::string_view protocol, std::span<const RenderParam> params);
// The same with values as text, as people copy them from Flipper's files and IRDB's rows:
// decimal digits, or 0x and hex digits ("0x1F", "0X1f"). Anything else is an error quoting the
// value as written, and so is a number too large for any range ("F=0x1234 out of range 0-255").
RenderResult renderCodeText(std::string_view protocol, std::span<const RenderParamText> params);

// The protocols renderCode takes, in the table's order, with their parameters and ranges, for
// help texts and the window's dialog.
struct RenderParamRange {
    std::string_view name; // "D"
    std::uint32_t min = 0;
    std::uint32_t max = 0;
    bool optional = false; // T, or S where the protocol derives it
};
struct RenderProtocol {
    std::string_view name; // "NEC1"
    std::vector<RenderParamRange> params;
    // "D=0..255 [S=0..255] F=0..255": the parameters as a help text lists them.
    std::string paramsText() const;
};
std::span<const RenderProtocol> renderProtocols();

} // namespace tavrel
