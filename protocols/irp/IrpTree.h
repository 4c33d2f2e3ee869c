// The parsed form of an IRP text, shared by the parser and the engine that walks it: names
// resolved to slots, expressions and stream items in flat arrays indexed by number.
#pragma once

#include "protocols/irp/Irp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::irp {

// Bounds that keep any text's protocol within time and memory.
inline constexpr int kMaxDepth = 48;                // nesting of streams and expressions
inline constexpr std::int64_t kMaxRepeat = 256;     // a finite repeat count
inline constexpr std::size_t kMaxDurations = 65536; // durations of one rendered part
inline constexpr std::int64_t kMaxSteps = 1 << 20;  // items walked and values worked out

enum class Op : std::uint8_t {
    Number,
    Name,
    Negate,
    Not, // ~
    LogicalNot,
    BitCount, // #
    Power,
    Times,
    Divide,
    Modulo,
    Plus,
    Minus,
    ShiftLeft,
    ShiftRight,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
    And,
    Xor,
    Or,
    LogicalAnd,
    LogicalOr,
    Choice,   // a ? b : c
    BitField, // a:b:c, ~a:b:c, a:-b:c, a::c
};

struct Expr {
    Op op = Op::Number;
    std::int64_t number = 0; // Number's value; Name's slot
    int a = -1, b = -1, c = -1;
    bool complement = false; // BitField: ~a
    bool reversed = false;   // BitField: a:-b
    bool infinite = false;   // BitField: a::c
};

enum class Unit : std::uint8_t { Units, Micros, Millis, Periods };

enum class ItemKind : std::uint8_t { Flash, Gap, Extent, Field, Assign, Stream, Variation };

struct Item {
    ItemKind kind = ItemKind::Flash;
    int expr = -1;           // the duration, the field (a BitField expression) or the value
    int slot = -1;           // Assign's target
    int stream = -1;         // Stream's index in Tree::streams
    double literal = 0;      // a duration written as a number (expr is -1 then)
    Unit unit = Unit::Units; // a duration's unit
    int alternatives[3] = {-1, -1, -1}; // Variation: a stream each, -1 where not written
    std::size_t offset = 0;             // where the item begins in the text
};

struct Stream {
    std::vector<Item> items;
    int bitspec = -1;          // its own bit spec, an index in Tree::bitspecs
    std::int64_t count = 1;    // copies: `3` is 3, `*` 0 and `+` 1 before the repeat
    bool repeating = false;    // `*` or `n+`: the part sent while a key is held
    bool holdsRepeat = false;  // it is or holds the repeating stream
    bool endVariation = false; // a variation in it names a third alternative
};

struct BitSpec {
    std::vector<int> symbols; // a stream each
    int bitsPerSymbol = 1;    // 1 for two symbols, 2 for four ...
};

enum class SlotKind : std::uint8_t { Parameter, Definition, Variable };

struct Slot {
    std::string name;
    SlotKind kind = SlotKind::Variable;
    int definition = -1; // Definition's expression
    int parameter = -1;  // Parameter's index in Tree::parameters
};

struct Tree {
    double carrierHz = 38000;
    double unitMicros = 1;
    bool unitInPeriods = false;
    bool msbFirst = false;
    std::optional<std::uint8_t> dutyPercent;

    std::vector<Expr> exprs;
    std::vector<Stream> streams;
    std::vector<BitSpec> bitspecs;
    std::vector<Slot> slots;
    std::vector<ParameterSpec> parameters;
    std::vector<int> parameterSlots;    // each parameter's slot
    std::vector<int> parameterDefaults; // each parameter's default expression, -1 for none
    int bitspec = -1;                   // the top-level stream's bit spec
    int root = -1;                      // the top-level stream
    bool hasRepeat = false;
    double shortestMicros = 0; // the shortest duration a bit spec's symbols hold
    // Every bit spec has two symbols, each one mark then one space (NEC's <1,-1|1,-3>): no
    // two symbols' durations join, so a decode has one reading only. (Of XMP's sixteen, a
    // space that holds the gap after it is read as more than one.)
    bool markSpaceSymbols = true;
    // For each slot, the bits of it the IR stream's fields send where their widths and shifts
    // are numbers (all bits where one is not): once a decode has read them all, the value is
    // whole and its range can refuse it at once (Tivo's D:133..133 after its first byte).
    std::vector<std::uint64_t> fieldMasks;
    // For each bit spec whose every symbol is one mark then one space of fixed lengths, those
    // lengths in microseconds (empty for another bit spec): a decode reads such a bit by
    // comparing two durations, without walking its symbols. Made with the protocol.
    struct PairSymbol {
        double mark = 0;
        double space = 0;
    };
    std::vector<std::vector<PairSymbol>> pairSymbols;
    // A parameter that only gives a bit field's width or shift (Zenith's D in F:D), which no
    // field sends itself: a decode tries each value of its range in turn. -1 where none is.
    int widthSlot = -1;
    // For each bit spec whose every symbol is two durations of fixed lengths, one a mark and
    // one a space in either order (a bi-phase code's half bits), those (empty for another bit
    // spec): such a symbol is read and rendered without walking it. Made with the protocol.
    struct TwoStep {
        bool markFirst = true;
        double first = 0;
        double second = 0;
    };
    std::vector<std::vector<TwoStep>> twoSteps;
    // Where every repeat begins with the same mark and space and nothing is sent after the
    // repeats: that mark and space (a decode whose repeat cannot begin where the first frame
    // ends is no match, without rendering it). Made with the protocol.
    std::optional<PairSymbol> repeatLead;
    // For each bit spec whose symbols render the same whatever the values (durations written
    // as numbers, bit fields of numbers such as Sejin's 8:4 in the bit spec around), each
    // symbol's durations as the walk of it adds them and the steps that walk spends (empty for
    // another bit spec); `outer` is the bit spec the fields are written in, -1 for none, where
    // the symbol has fields. A symbol is added so only in that bit spec. Made with the
    // protocol.
    struct FlatStep {
        bool mark = true;
        double micros = 0;
    };
    struct FlatSymbol {
        std::vector<FlatStep> steps;
        std::int64_t cost = 0;
    };
    std::vector<std::vector<FlatSymbol>> flatSymbols;
    std::vector<int> flatOuter; // -2 where no symbol has a field

    // The top-level stream is the repeating one, sent once in the intro, and nothing in the
    // notation differs from one part to the next (no assignment, no variation): the repeat
    // renders as the intro does. Made with the protocol.
    bool repeatIsIntro = false;
    // The durations, in microseconds and joined, that every rendering's intro begins with
    // whatever the values (a lead-in, fields of one value), each rounded to the nearest
    // microsecond: a capture that begins otherwise is tried no further. Made with the protocol.
    std::vector<double> fixedStart;

    // One microsecond count for a duration of `amount` in `unit`.
    double micros(double amount, Unit unit) const
    {
        switch (unit) {
        case Unit::Micros:
            return amount;
        case Unit::Millis:
            return amount * 1000;
        case Unit::Periods:
            return carrierHz > 0 ? amount * 1e6 / carrierHz : 0;
        case Unit::Units:
            break;
        }
        return amount * unitMicros;
    }
};

} // namespace tavrel::irp
