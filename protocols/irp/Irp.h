// IRP notation: the community's published notation for infrared protocols, read into a protocol
// that renders a signal from its parameters and decodes a signal back into them.
//
//   {38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)
//   [D:0..255,S:0..255=255-D,F:0..255]
//
// is NEC1: a general spec (carrier, unit, bit order, duty cycle), a bit spec (one sequence of
// durations per symbol), the IR stream (durations in units, `u` microseconds, `m` milliseconds
// or `p` carrier periods; `-` a space, `^` a space up to an extent; bit fields `F:8`, `F:-8`
// (reversed), `F:4:2` (shifted), `~F:8` (complemented); streams repeated `*`, `+`, `3`, `3+`;
// variations `[..][..][..]` for the first, repeated and last frames; assignments `T=T+1`),
// definitions `{C=D^F}` and parameter specs with ranges and defaults (`T@` keeps its value
// from one press to the next). Bit fields side by side are one run of bits cut into symbols
// (Grundig16's `T:1,F:8` on two-bit symbols); a field's width may be a parameter (Zenith's
// `F:D`, each of D's values tried when decoding).
#pragma once

#include "signal/IrSignal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrel::irp {

struct Tree; // the parsed notation (protocols/irp/IrpTree.h)

// Where a text is not IRP notation and what was expected there.
struct ParseError {
    std::size_t offset = 0; // bytes from the start of the text
    std::size_t line = 1;
    std::size_t column = 1; // 1 for the first character of a line
    std::string message;    // "expected ',' or ')'", "unknown name \"Q\""
    // "line 1, column 17: expected ',' or ')'"
    std::string text() const;
};

struct ParameterSpec {
    std::string name;
    bool memory = false; // `T@`: the value after a press is the one the next starts with
    std::int64_t min = 0;
    std::int64_t max = 0;
    bool hasDefault = false;
    std::string defaultText; // "255-D" as written, for help texts
};

// A parameter's name and value: {"D", 4}.
using Value = std::pair<std::string, std::int64_t>;
using Values = std::vector<Value>;

struct RenderOutcome {
    std::optional<IrSignal> signal;
    // Without a signal, why: "F=300 is out of range 0..255", "D is required".
    std::string error;
    // With a signal, the value each memory parameter (`T@`) has after the press.
    Values memory;
};

// How far a measured duration may be from the one a protocol sends: within `relative` of it
// or within `absoluteMicros` of it, whichever is wider; a stated carrier within
// `carrierHz` of the protocol's. A space longer than a lead-out of `leadOutMicros` or more the
// protocol sends there is that lead-out, the silence between frames, however long: a learn's
// pause or a converter lengthens it. (A shorter one is held to the tolerance: the lead-out
// tells Anthem's frames from NEC's.)
struct Tolerance {
    double relative = 0.3;
    double absoluteMicros = 100;
    double carrierHz = 2000;
    double leadOutMicros = 20000;
};

class Protocol {
public:
    // The protocol the text describes, or where and why it is not IRP notation.
    struct Parsed;
    static Parsed parse(std::string_view text);

    Protocol(Protocol&&) noexcept;
    Protocol& operator=(Protocol&&) noexcept;
    ~Protocol();

    // The parameter specs in the order written.
    std::span<const ParameterSpec> parameters() const;
    // The carrier in hertz (38000 where the notation states none; 0 for `0k`, no carrier).
    double carrierHz() const;

    // The signal for `values` (by exact name): each within its range, each given at most once;
    // a parameter left out takes its default, and one without a default is required.
    RenderOutcome render(std::span<const Value> values) const;
    // The same, the values given by their place in parameters(): one for each parameter, empty
    // where it is left out.
    RenderOutcome renderPlaced(std::span<const std::optional<std::int64_t>> values) const;

    // The value parameter `name` takes by its default where the others hold `values` (by
    // exact name); empty where it has no default or the default cannot be worked out.
    std::optional<std::int64_t> defaultValue(std::string_view name,
                                             std::span<const Value> values) const;

    // Every parameter set whose rendering `signal` is, within `tolerance`: each duration, each
    // check field and definition, each range. The signal is either a structured one (intro,
    // repeat, ending, as a renderer makes them) or a capture in its intro: the first frame, any
    // number of repeats and the ending after them. The last space of the whole signal is silence
    // and may be of any length. Values come in the order of `parameters()`.
    std::vector<Values> decode(const IrSignal& signal, const Tolerance& tolerance = {}) const;

    // The parsed notation (protocols/irp/IrpTree.h), for a reader of its structure such as
    // the LIRC compact writer, which lays a protocol out as a remote's timing lines.
    const Tree& tree() const { return *tree_; }
    // Whether `durations` (marks and spaces from a mark, the last a mark) may be the start of
    // a longer signal of this protocol: read as its intro and as many repeats as they hold,
    // within `tolerance`, the protocol sends a mark after their end before `frameGapMicros` of
    // silence. A capture that ends so may have been cut there.
    bool mayBegin(std::span<const std::uint32_t> durations, double frameGapMicros,
                  const Tolerance& tolerance = {}) const;

private:
    explicit Protocol(std::unique_ptr<Tree> tree);
    std::unique_ptr<Tree> tree_;
};

struct Protocol::Parsed {
    std::optional<Protocol> protocol;
    ParseError error; // where `protocol` is empty
};

} // namespace tavrel::irp
