// Makes a code from its protocol and numbers, the inverse of the decoder: NEC1 D=4 F=8 as
// the pulse and space durations the protocol sends, with its carrier and its repeat part.
#pragma once

#include "protocols/Decode.h"
#include "signal/Durations.h"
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

// What a protocol sends: the first frame, then what is sent again for as long as a key is
// held: NEC1's short ditto, or for a protocol that repeats its frame a copy of that frame.
// Each part starts with a pulse and ends with a space (the gap after its frame).
struct RenderedCode {
    std::uint32_t carrierHz = 0;
    DurationList once;
    DurationList repeat;
    // A block holds the first frame and one copy of the repeat: the durations to encode.
    DurationList blockDurations() const;
    // The code as a signal: its first frame the intro, the repeat the repeat.
    IrSignal signal() const;
};

struct RenderResult {
    std::optional<RenderedCode> code;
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

// The protocols renderCode takes, in the registry's order, with their parameters and ranges,
// for help texts and the window's dialog.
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

// The block of a rendered code for `destination`, by the shared duration encoding (the
// carrier the block can hold nearest to the protocol's). A code whose gap after its last
// frame does not fit has that gap shortened to what does, and a note says so.
EncodedBlock renderedBlock(const RenderedCode& code, Destination destination);

} // namespace tavrel
