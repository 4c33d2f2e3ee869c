// Rendering and decoding by walking the parsed IRP.
//
// A protocol sends three parts. The intro is everything up to the repeating stream (`*`, `+`
// or `n+`) and that stream's body as often as its count says (0, 1, n); the repeat is the body
// once; the ending is the body once more where a variation names a third alternative, then
// what follows the repeating stream. A variation takes its first alternative in the intro, its
// second in the repeat and its third in the ending. Durations in a part join where a mark
// follows a mark or a space a space; a part begins with its first mark (a space before it is
// silence nobody sees), and an extent `^X` is a space that makes the time since the last
// extent, or since the part's first mark, X.
//
// Decoding walks the same parts over the signal's durations to read every bit field (a mark
// of the signal may hold several marks of the notation, as bi-phase codes join half bits),
// solving the fields that are a parameter, its complement, its bits shifted or reversed; the
// values found, with the defaults for what the signal does not carry, are then rendered and
// compared with the signal, so every check field, definition and extent is held to it.
#include "protocols/irp/IrpTree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>

namespace tavrel::irp {

namespace {

enum class Pass : std::uint8_t { Intro = 0, Repeat = 1, Ending = 2 };

enum class State : std::uint8_t { Unknown, Given, Assigned };

std::uint64_t lowMask(std::int64_t width)
{
    return width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
}

std::uint64_t reverseBits(std::uint64_t value, std::int64_t width)
{
    std::uint64_t out = 0;
    for (std::int64_t i = 0; i < width; ++i) {
        out = out << 1 | (value & 1u);
        value >>= 1;
    }
    return out;
}

// `micros` to the nearest whole microsecond, a half up, within 0 and UINT32_MAX: as
// std::round and a clamp give it, without a call (a rendering rounds every duration).
std::uint32_t roundedMicros(double micros)
{
    constexpr double kMost = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
    if (!(micros > 0))
        return 0; // none, or not a number
    if (micros >= kMost)
        return std::numeric_limits<std::uint32_t>::max();
    const auto whole = static_cast<std::uint32_t>(micros); // truncated: micros is positive
    return whole + (micros - static_cast<double>(whole) >= 0.5 ? 1u : 0u);
}

// The values of every slot while a protocol is walked.
struct Env {
    explicit Env(const Tree& t)
        : tree(&t)
        , value(t.slots.size(), 0)
        , state(t.slots.size(), State::Unknown)
        , known(t.slots.size(), 0)
    {
    }
    Env() = default;

    // As made for `t`, the storage kept (a decode starts afresh for each protocol it tries).
    void reset(const Tree& t)
    {
        tree = &t;
        value.assign(t.slots.size(), 0);
        state.assign(t.slots.size(), State::Unknown);
        known.assign(t.slots.size(), 0);
        error.clear();
        budget = kMaxSteps;
    }

    const Tree* tree = nullptr;
    std::vector<std::int64_t> value;
    std::vector<State> state;
    std::vector<std::uint64_t> known; // decoding: the bits of each parameter read so far
    std::string error;                // rendering: why a value could not be worked out

    // Each step of a walk or an evaluation spends one of these, so that no protocol's
    // repeats or definitions keep a render or a decode busy for long.
    std::int64_t budget = kMaxSteps;

    bool spend()
    {
        if (--budget >= 0)
            return true;
        return spent();
    }

    [[gnu::noinline]] bool spent()
    {
        return fail("the protocol takes more than " + std::to_string(kMaxSteps) +
                    " steps to work out");
    }

    bool fail(std::string why)
    {
        if (error.empty())
            error = std::move(why);
        return false;
    }

    bool eval(int index, std::int64_t& out, int depth = 0)
    {
        if (depth > 4 * kMaxDepth)
            return fail("expressions nested too deeply");
        if (!spend())
            return false;
        const Expr& e = tree->exprs[static_cast<std::size_t>(index)];
        std::int64_t a = 0;
        std::int64_t b = 0;
        const auto wrap = [](std::uint64_t v) { return static_cast<std::int64_t>(v); };
        const auto u = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
        switch (e.op) {
        case Op::Number:
            out = e.number;
            return true;
        case Op::Name: {
            const auto slot = static_cast<std::size_t>(e.number);
            if (state[slot] != State::Unknown) {
                out = value[slot];
                return true;
            }
            const Slot& s = tree->slots[slot];
            if (s.kind == SlotKind::Definition)
                return eval(s.definition, out, depth + 1);
            return fail(s.name + " has no value");
        }
        case Op::Choice:
            if (!eval(e.a, a, depth + 1))
                return false;
            return eval(a != 0 ? e.b : e.c, out, depth + 1);
        case Op::LogicalAnd:
        case Op::LogicalOr:
            if (!eval(e.a, a, depth + 1))
                return false;
            if ((a != 0) == (e.op == Op::LogicalOr)) {
                out = a != 0 ? 1 : 0;
                return true;
            }
            if (!eval(e.b, b, depth + 1))
                return false;
            out = b != 0 ? 1 : 0;
            return true;
        case Op::BitField:
            return field(e, out, depth);
        default:
            break;
        }
        if (!eval(e.a, a, depth + 1))
            return false;
        switch (e.op) {
        case Op::Negate:
            out = wrap(0 - u(a));
            return true;
        case Op::Not:
            out = ~a;
            return true;
        case Op::LogicalNot:
            out = a == 0 ? 1 : 0;
            return true;
        case Op::BitCount:
            out = std::popcount(u(a));
            return true;
        default:
            break;
        }
        if (!eval(e.b, b, depth + 1))
            return false;
        switch (e.op) {
        case Op::Power: {
            if (b < 0) {
                out = a == 1 ? 1 : a == -1 ? (b % 2 == 0 ? 1 : -1) : 0;
                return true;
            }
            std::uint64_t result = 1;
            std::uint64_t base = u(a);
            for (std::uint64_t n = u(b); n != 0; n >>= 1) {
                if ((n & 1u) != 0)
                    result *= base;
                base *= base;
            }
            out = wrap(result);
            return true;
        }
        case Op::Times:
            out = wrap(u(a) * u(b));
            return true;
        case Op::Divide:
        case Op::Modulo:
            if (b == 0)
                return fail("division by zero");
            if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
                out = e.op == Op::Divide ? a : 0;
            else
                out = e.op == Op::Divide ? a / b : a % b;
            return true;
        case Op::Plus:
            out = wrap(u(a) + u(b));
            return true;
        case Op::Minus:
            out = wrap(u(a) - u(b));
            return true;
        case Op::ShiftLeft:
        case Op::ShiftRight: {
            const bool left = (e.op == Op::ShiftLeft) == (b >= 0);
            const std::uint64_t n = b >= 0 ? u(b) : 0 - u(b);
            if (left)
                out = n >= 64 ? 0 : wrap(u(a) << n);
            else
                out = n >= 64 ? (a < 0 ? -1 : 0) : a >> n;
            return true;
        }
        case Op::Less:
            out = a < b;
            return true;
        case Op::LessEqual:
            out = a <= b;
            return true;
        case Op::Greater:
            out = a > b;
            return true;
        case Op::GreaterEqual:
            out = a >= b;
            return true;
        case Op::Equal:
            out = a == b;
            return true;
        case Op::NotEqual:
            out = a != b;
            return true;
        case Op::And:
            out = a & b;
            return true;
        case Op::Xor:
            out = a ^ b;
            return true;
        case Op::Or:
            out = a | b;
            return true;
        default:
            return fail("unknown operator");
        }
    }

    // A bit field's width and shift.
    bool shape(const Expr& e, std::int64_t& width, std::int64_t& shift, int depth)
    {
        width = 64;
        shift = 0;
        // A number, as most widths and shifts are, without an evaluation.
        const auto number = [&](int index, std::int64_t& out) {
            const Expr& x = tree->exprs[static_cast<std::size_t>(index)];
            if (x.op != Op::Number)
                return eval(index, out, depth + 1);
            out = x.number;
            return true;
        };
        if (!e.infinite && !number(e.b, width))
            return false;
        if (e.c >= 0 && !number(e.c, shift))
            return false;
        if (width < 0 || width > 64)
            return fail("a bit field's width of " + std::to_string(width) + " is not 0..64");
        if (shift < 0)
            return fail("a bit field's shift of " + std::to_string(shift) + " is negative");
        return true;
    }

    bool field(const Expr& e, std::int64_t& out, int depth)
    {
        std::int64_t v = 0;
        std::int64_t width = 0;
        std::int64_t shift = 0;
        if (!eval(e.a, v, depth + 1) || !shape(e, width, shift, depth))
            return false;
        if (e.complement)
            v = ~v;
        if (e.infinite) {
            out = shift >= 64 ? (v < 0 ? -1 : 0) : v >> shift;
            return true;
        }
        std::uint64_t bits = shift >= 64 ? 0 : static_cast<std::uint64_t>(v) >> shift;
        bits &= lowMask(width);
        if (e.reversed)
            bits = reverseBits(bits, width);
        out = static_cast<std::int64_t>(bits);
        return true;
    }
};

// One link of the bit specs in force: a bit spec's symbols are written with the one around it.
struct BitContext {
    int spec = -1;
    const BitContext* outer = nullptr;
};

// The walk both directions share: which items a part holds, copies, variations, assignments.
template <class Mode>
class Walker {
public:
    Walker(const Tree& tree, Env& env)
        : tree_(tree)
        , env_(env)
    {
    }

    bool part(Pass pass)
    {
        pass_ = pass;
        seenRepeat_ = false;
        inBody_ = 0;
        const BitContext top{tree_.bitspec, nullptr};
        return stream(tree_.root, top);
    }

protected:
    const Tree& tree_;
    Env& env_;

    Mode& mode() { return static_cast<Mode&>(*this); }

    bool active() const
    {
        return inBody_ > 0 || (pass_ == Pass::Intro && !seenRepeat_) ||
               (pass_ == Pass::Ending && seenRepeat_);
    }

    // A symbol of a bit spec: its items, written with the bit spec around that one.
    bool symbol(int index, const BitContext& outer)
    {
        ++inBody_;
        ++inSymbol_;
        const bool ok = items(tree_.streams[static_cast<std::size_t>(index)], outer);
        --inSymbol_;
        --inBody_;
        return ok;
    }

    int inSymbol_ = 0; // symbols being written or read, one inside another

    // Bit fields side by side are one run of bits, cut into symbols: where a field ends
    // inside a symbol (Grundig16's T:1 before F:8 on two-bit symbols), its last bits wait
    // here for the next field's. The run is of one bit spec and ends where something other
    // than a bit field comes, with no bits left over.
    std::uint64_t run_ = 0;
    int runBits_ = 0;
    int runSpec_ = -1;
    int runDepth_ = 0; // inSymbol_ where the run began

    void startRun()
    {
        run_ = 0;
        runBits_ = 0;
        runSpec_ = -1;
    }

    // Whether no run has bits left at this depth; where one has, what the mode says.
    bool runEnded() { return runBits_ == 0 || inSymbol_ != runDepth_ || mode().runLeftOver(); }

    bool duration(const Item& item, double& micros)
    {
        double amount = item.literal;
        if (item.expr >= 0) {
            std::int64_t v = 0;
            if (!env_.eval(item.expr, v))
                return false;
            amount = static_cast<double>(v);
        }
        micros = tree_.micros(amount, item.unit);
        return true;
    }

private:
    bool stream(int index, const BitContext& bits)
    {
        const Stream& s = tree_.streams[static_cast<std::size_t>(index)];
        const BitContext own{s.bitspec, &bits};
        const BitContext& inner = s.bitspec >= 0 ? own : bits;
        if (s.repeating) {
            std::int64_t copies = 0;
            if (pass_ == Pass::Intro)
                copies = s.count;
            else if (pass_ == Pass::Repeat || s.endVariation)
                copies = 1;
            seenRepeat_ = true;
            ++inBody_;
            for (std::int64_t k = 0; k < copies; ++k)
                if (!items(s, inner)) {
                    --inBody_;
                    return false;
                }
            --inBody_;
            return true;
        }
        if (s.holdsRepeat)
            return items(s, inner);
        if (!active())
            return true;
        for (std::int64_t k = 0; k < s.count; ++k)
            if (!items(s, inner))
                return false;
        return true;
    }

    bool items(const Stream& s, const BitContext& bits)
    {
        for (const Item& item : s.items) {
            if (!env_.spend())
                return false;
            if (item.kind == ItemKind::Stream) {
                if (!runEnded() || !stream(item.stream, bits))
                    return false;
                continue;
            }
            if (!active())
                continue;
            if (item.kind != ItemKind::Field && !runEnded())
                return false;
            switch (item.kind) {
            case ItemKind::Flash:
            case ItemKind::Gap:
            case ItemKind::Extent: {
                double micros = 0;
                if (!duration(item, micros) || !mode().timed(item.kind, micros))
                    return false;
                break;
            }
            case ItemKind::Field:
                if (bits.spec < 0)
                    return env_.fail("a bit field without a bit spec");
                if (!mode().field(item, bits))
                    return false;
                break;
            case ItemKind::Assign:
                if (!mode().assign(item))
                    return false;
                break;
            case ItemKind::Variation: {
                const int alternative = item.alternatives[static_cast<int>(pass_)];
                if (alternative >= 0) {
                    ++inBody_;
                    const bool ok =
                        items(tree_.streams[static_cast<std::size_t>(alternative)], bits);
                    --inBody_;
                    if (!ok)
                        return false;
                }
                break;
            }
            case ItemKind::Stream:
                break;
            }
        }
        return runEnded();
    }

    Pass pass_ = Pass::Intro;
    bool seenRepeat_ = false;
    int inBody_ = 0;
};

// --- Rendering -----------------------------------------------------------------------------

class Renderer : public Walker<Renderer> {
public:
    using Walker::Walker;

    bool render(Pass pass, Durations& out)
    {
        parts_.clear();
        started_ = false;
        sinceExtent_ = 0;
        startRun();
        if (!part(pass))
            return false;
        // Rounded to whole microseconds and joined as joinedDurations joins them, into `out`
        // as it is (a decode renders into the same signal again and again).
        // Written through a pointer into storage made large enough first: a duration at most
        // for each part's, and the 0 after a last mark.
        const std::size_t count = parts_.size();
        if (out.capacity() < count + 1)
            out.reserve(count + 1);
        out.resize(count + 1);
        std::uint32_t* const first = out.data();
        std::uint32_t* end = first;
        bool lastMark = false; // the kind of end[-1]
        const double* const parts = parts_.data();
        // The first part is a mark and marks and spaces take turns (add joins two of a kind):
        // where no duration rounds to 0, each part is one duration as it is.
        bool zero = false;
        for (std::size_t i = 0; i < count; ++i) {
            first[i] = roundedMicros(parts[i]);
            zero = zero || first[i] == 0;
        }
        if (!zero) {
            end = first + count;
            lastMark = count % 2 == 1;
        }
        for (std::size_t i = 0; i < count && zero; ++i) {
            const bool mark = i % 2 == 0;
            const std::uint32_t micros = roundedMicros(parts[i]);
            if (micros == 0 || (end == first && !mark))
                continue;
            if (end != first && lastMark == mark)
                end[-1] = end[-1] > UINT32_MAX - micros ? UINT32_MAX : end[-1] + micros;
            else
                *end++ = micros;
            lastMark = mark;
        }
        if (end != first && lastMark)
            *end++ = 0;
        out.resize(static_cast<std::size_t>(end - first));
        return true;
    }

    bool timed(ItemKind kind, double micros)
    {
        if (kind == ItemKind::Extent) {
            const double gap = micros - sinceExtent_;
            if (started_ && gap > 0 && !add(false, gap))
                return false;
            sinceExtent_ = 0;
            return true;
        }
        return add(kind == ItemKind::Flash, micros);
    }

    bool field(const Item& item, const BitContext& bits)
    {
        const Expr& e = tree_.exprs[static_cast<std::size_t>(item.expr)];
        std::int64_t width = 0;
        std::int64_t shift = 0;
        std::int64_t value = 0;
        if (!env_.shape(e, width, shift, 0) || !env_.field(e, value, 0) || !fits(e, width))
            return false;
        const BitSpec& spec = tree_.bitspecs[static_cast<std::size_t>(bits.spec)];
        const int k = spec.bitsPerSymbol;
        const auto v = static_cast<std::uint64_t>(value);
        if (runBits_ > 0 || width % k != 0)
            return fieldInRun(v, width, spec, bits);
        const std::int64_t chunks = width / k;
        const std::uint64_t mask = lowMask(k);
        const auto& pairs = tree_.pairSymbols[static_cast<std::size_t>(bits.spec)];
        if (!pairs.empty() && chunks > 0 && env_.budget >= chunks &&
            parts_.size() + 2 * static_cast<std::size_t>(chunks) <= kMaxDurations)
            return pairField(v, chunks, k, pairs);
        for (std::int64_t i = 0; i < chunks; ++i) {
            const std::int64_t chunk = tree_.msbFirst ? chunks - 1 - i : i;
            const std::uint64_t index = (v >> (chunk * k)) & mask;
            if (index >= spec.symbols.size())
                return env_.fail("no symbol " + std::to_string(index) + " in the bit spec");
            if (!pairs.empty()) {
                // A symbol of one mark and one space, added as walking it would add them.
                if (!env_.spend() || !addPair(pairs[index].mark, pairs[index].space))
                    return false;
                continue;
            }
            if (const auto& steps = tree_.twoSteps[static_cast<std::size_t>(bits.spec)];
                !steps.empty()) {
                // Two durations of either kind, added as walking the symbol would add them.
                const Tree::TwoStep& step = steps[index];
                if (!env_.spend() || !add(step.markFirst, step.first) ||
                    !add(!step.markFirst, step.second))
                    return false;
                continue;
            }
            if (!playSymbol(bits, index))
                return false;
        }
        return true;
    }

    // Symbol `index` of the bit spec in `bits`: walked, or its durations added as the walk adds
    // them where the protocol made them (Tree::flatSymbols) for the bit spec it is written in.
    bool playSymbol(const BitContext& bits, std::uint64_t index)
    {
        const BitContext outer = bits.outer ? *bits.outer : BitContext{};
        const auto spec = static_cast<std::size_t>(bits.spec);
        const auto& flats = tree_.flatSymbols[spec];
        if (!flats.empty() &&
            (tree_.flatOuter[spec] == -2 || tree_.flatOuter[spec] == outer.spec)) {
            const Tree::FlatSymbol& flat = flats[index];
            if (env_.budget >= flat.cost) {
                env_.budget -= flat.cost;
                for (const Tree::FlatStep& step : flat.steps)
                    if (!add(step.mark, step.micros))
                        return false;
                return true;
            }
        }
        return symbol(tree_.bitspecs[spec].symbols[index], outer);
    }

    // A field of `chunks` symbols of one mark and one space each, added as addPair adds each
    // (the same sums in the same order), into storage made for all of them first; the budget
    // and the room for the durations are known to suffice.
    bool pairField(std::uint64_t v, std::int64_t chunks, int k,
                   const std::vector<Tree::PairSymbol>& pairs)
    {
        const std::uint64_t mask = lowMask(k);
        const std::size_t size = parts_.size();
        parts_.resize(size + 2 * static_cast<std::size_t>(chunks));
        double* const first = parts_.data();
        double* end = first + size;
        double since = sinceExtent_;
        bool join = size % 2 == 1; // the part ends in a mark: the first mark joins it
        bool ok = true;
        std::int64_t spent = 0;
        for (std::int64_t i = 0; i < chunks; ++i) {
            const std::int64_t chunk = tree_.msbFirst ? chunks - 1 - i : i;
            const std::uint64_t index = (v >> (chunk * k)) & mask;
            if (index >= pairs.size()) {
                ok = env_.fail("no symbol " + std::to_string(index) + " in the bit spec");
                break;
            }
            ++spent;
            const Tree::PairSymbol pair = pairs[index];
            since += pair.mark;
            if (join) {
                end[-1] += pair.mark;
                join = false;
            } else {
                *end++ = pair.mark;
            }
            since += pair.space;
            *end++ = pair.space;
        }
        if (spent > 0)
            started_ = true;
        env_.budget -= spent;
        sinceExtent_ = since;
        parts_.resize(static_cast<std::size_t>(end - first));
        return ok;
    }

    // A parameter sent in a field whose width is the width parameter (Zenith's F:D) is sent
    // whole: F=100 with D=5 is an error, not F's low five bits.
    bool fits(const Expr& e, std::int64_t width)
    {
        if (tree_.widthSlot < 0 || e.b < 0)
            return true;
        const Expr& w = tree_.exprs[static_cast<std::size_t>(e.b)];
        const Expr& a = tree_.exprs[static_cast<std::size_t>(e.a)];
        if (w.op != Op::Name || w.number != tree_.widthSlot || a.op != Op::Name ||
            tree_.slots[static_cast<std::size_t>(a.number)].kind != SlotKind::Parameter)
            return true;
        std::int64_t v = 0;
        if (!env_.eval(e.a, v))
            return false;
        if (width >= 63 || (v >= 0 && v >> width == 0))
            return true;
        const Slot& named = tree_.slots[static_cast<std::size_t>(a.number)];
        const Slot& widthNamed = tree_.slots[static_cast<std::size_t>(tree_.widthSlot)];
        return env_.fail(named.name + "=" + std::to_string(v) + " needs more bits than " +
                         widthNamed.name + "=" + std::to_string(width) + " gives");
    }

    // The field's bits, the first sent first, added to the run; each symbol's worth sent.
    bool fieldInRun(std::uint64_t v, std::int64_t width, const BitSpec& spec,
                    const BitContext& bits)
    {
        if (runBits_ > 0 && runSpec_ != bits.spec)
            return runLeftOver();
        runSpec_ = bits.spec;
        runDepth_ = inSymbol_;
        const int k = spec.bitsPerSymbol;
        for (std::int64_t i = 0; i < width; ++i) {
            const std::uint64_t bit = v >> (tree_.msbFirst ? width - 1 - i : i) & 1u;
            run_ = tree_.msbFirst ? run_ << 1 | bit : run_ | bit << runBits_;
            if (++runBits_ < k)
                continue;
            const std::uint64_t index = run_;
            run_ = 0;
            runBits_ = 0;
            if (index >= spec.symbols.size())
                return env_.fail("no symbol " + std::to_string(index) + " in the bit spec");
            if (!playSymbol(bits, index))
                return false;
        }
        return true;
    }

    bool runLeftOver()
    {
        const int k = tree_.bitspecs[static_cast<std::size_t>(runSpec_)].bitsPerSymbol;
        return env_.fail("bit fields that end " + std::to_string(runBits_) +
                         " bits into a symbol of " + std::to_string(k) + " bits");
    }

    bool assign(const Item& item)
    {
        std::int64_t v = 0;
        if (!env_.eval(item.expr, v))
            return false;
        const auto slot = static_cast<std::size_t>(item.slot);
        env_.value[slot] = v;
        env_.state[slot] = State::Assigned;
        return true;
    }

private:
    // add(true, mark) then add(false, space) where both are more than 0, as a bit of
    // mark-and-space symbols sends them.
    bool addPair(double mark, double space)
    {
        started_ = true;
        const std::size_t size = parts_.size();
        if (size + 2 > kMaxDurations)
            return add(true, mark) && add(false, space);
        sinceExtent_ += mark;
        if (size % 2 == 1)
            parts_.back() += mark;
        else
            parts_.push_back(mark);
        sinceExtent_ += space;
        parts_.push_back(space);
        return true;
    }

    [[gnu::always_inline]] bool add(bool flash, double micros)
    {
        if (!(micros > 0))
            return true;
        if (!started_ && !flash)
            return true;
        started_ = true;
        sinceExtent_ += micros;
        const bool lastFlash = parts_.size() % 2 == 1;
        if (!parts_.empty() && lastFlash == flash) {
            parts_.back() += micros;
            return true;
        }
        if (parts_.size() >= kMaxDurations)
            return tooMany();
        parts_.push_back(micros);
        return true;
    }

    [[gnu::noinline]] bool tooMany()
    {
        return env_.fail("more than " + std::to_string(kMaxDurations) + " durations");
    }

    // The durations of the part being rendered, kept from one rendering to the next on a thread
    // (a decode renders protocol after protocol; a rendering never begins inside another).
    std::vector<double>& parts_ = partsBuffer();

    static std::vector<double>& partsBuffer()
    {
        thread_local std::vector<double> buffer;
        return buffer;
    }
    bool started_ = false;
    double sinceExtent_ = 0;
};

// --- Decoding: the shape of the parts -------------------------------------------------------

// What a part begins with where that needs no value (a lead-in's mark and space), and whether
// it sends anything at all: walked once when the protocol is made.
class Shape : public Walker<Shape> {
public:
    using Walker::Walker;

    std::vector<double> lead; // its first mark and space, where `fixed`
    bool sends = false;       // a mark, or a field, is met
    bool fixed = true;        // the lead needs no value
    bool complete = false;    // a mark after the lead's space: the lead is whole

    bool timed(ItemKind kind, double micros)
    {
        const bool flash = kind == ItemKind::Flash;
        sends = sends || flash;
        if (complete || !fixed)
            return true;
        if (lead.empty()) {
            if (flash)
                lead.push_back(micros); // spaces before the first mark are silence
            return true;
        }
        if (kind == ItemKind::Extent) {
            fixed = false; // its length depends on what came before
            return true;
        }
        if (flash && lead.size() == 1)
            lead.back() += micros; // marks join
        else if (!flash && lead.size() == 1)
            lead.push_back(micros);
        else if (!flash)
            lead.back() += micros; // spaces join
        else
            complete = true;
        return true;
    }
    bool field(const Item&, const BitContext& bits)
    {
        sends = true;
        // A bit of one mark and one space begins with a mark: the lead before it is whole.
        if (!complete && lead.size() == 2 &&
            !tree_.pairSymbols[static_cast<std::size_t>(bits.spec)].empty())
            complete = true;
        else if (!complete)
            fixed = false;
        return true;
    }
    bool assign(const Item&) { return true; }
    bool runLeftOver() { return false; }
};

// For a part's walk: the durations an item's expression gives are not known here.
bool literalWalk(const Tree& tree)
{
    for (const Stream& stream : tree.streams)
        for (const Item& item : stream.items)
            if ((item.kind == ItemKind::Flash || item.kind == ItemKind::Gap ||
                 item.kind == ItemKind::Extent) &&
                item.expr >= 0)
                return false;
    return true;
}

// The durations every rendering of the intro begins with, whatever the values: its lead-in and
// the fields that send one value only (Tivo's D=133, a vendor's code), joined as the renderer
// joins them, up to the first item that needs a value or an extent.
class Start : public Walker<Start> {
public:
    using Walker::Walker;

    std::vector<double> durations;

    bool timed(ItemKind kind, double micros)
    {
        if (kind == ItemKind::Extent)
            return false;
        add(kind == ItemKind::Flash, micros);
        return true;
    }

    bool field(const Item& item, const BitContext& bits)
    {
        const Expr& e = tree_.exprs[static_cast<std::size_t>(item.expr)];
        std::int64_t width = 0;
        std::int64_t shift = 0;
        std::int64_t value = 0;
        const std::string kept = env_.error;
        if (!env_.shape(e, width, shift, 0) || !env_.field(e, value, 0))
            return false; // a value it needs is not known
        const auto spec = static_cast<std::size_t>(bits.spec);
        const int k = tree_.bitspecs[spec].bitsPerSymbol;
        const auto& pairs = tree_.pairSymbols[spec];
        const auto& steps = tree_.twoSteps[spec];
        if (width % k != 0 || (pairs.empty() && steps.empty()))
            return false;
        const auto v = static_cast<std::uint64_t>(value);
        const std::int64_t chunks = width / k;
        for (std::int64_t i = 0; i < chunks; ++i) {
            const std::int64_t chunk = tree_.msbFirst ? chunks - 1 - i : i;
            const std::uint64_t index = (v >> (chunk * k)) & lowMask(k);
            if (!pairs.empty()) {
                if (index >= pairs.size())
                    return false;
                add(true, pairs[index].mark);
                add(false, pairs[index].space);
            } else {
                if (index >= steps.size())
                    return false;
                add(steps[index].markFirst, steps[index].first);
                add(!steps[index].markFirst, steps[index].second);
            }
        }
        return true;
    }

    bool assign(const Item&) { return false; } // values change from here
    bool runLeftOver() { return false; }

private:
    void add(bool flash, double micros)
    {
        if (!(micros > 0) || (durations.empty() && !flash))
            return; // nothing, or silence before the first mark
        if ((durations.size() % 2 == 1) == flash)
            durations.back() += micros;
        else
            durations.push_back(micros);
    }
};

// Whether a capture may be a rendering of `tree`: it begins as every rendering's intro does
// (but the last duration of that start, which may join what follows), compared as the
// comparison of a rendering compares.
bool startsAsRenderings(const Tree& tree, std::span<const std::uint32_t> in,
                        const Tolerance& tolerance)
{
    const std::vector<double>& start = tree.fixedStart;
    const std::size_t n = std::min(start.empty() ? 0 : start.size() - 1, in.size());
    for (std::size_t j = 0; j < n; ++j) {
        if (j + 1 == in.size() && j % 2 == 1)
            break;                        // the capture's last space: silence of any length
        const double expected = start[j]; // rounded when the protocol was made
        const double measured = in[j];
        const double off = std::abs(measured - expected);
        if (off <= tolerance.absoluteMicros || off <= tolerance.relative * expected)
            continue;
        if (j % 2 == 1 && measured >= tolerance.leadOutMicros &&
            expected >= tolerance.leadOutMicros)
            continue;
        return false;
    }
    return true;
}

// --- Decoding: reading the fields ------------------------------------------------------------

struct Cursor {
    std::size_t index = 0; // the duration being read
    double used = 0;       // how much of it earlier items took
    double sinceExtent = 0;
    bool started = false;
    double error = 0; // the relative errors of the durations read whole, added
};

// What each place of a signal reads as in one bit spec of mark-and-space symbols.
struct PairReading {
    static constexpr std::int8_t kUnread = -2;
    std::uint32_t generation = 0; // its table's when it was read; of another, unread
    std::int8_t symbol = kUnread; // -1: none fits
    bool whole = true;            // the space ends where the symbol's does, not later
    double error = 0;             // the relative errors of its mark and space, added
};

// What a whole field read from a mark's place in such a bit spec gives.
struct FieldReading {
    std::uint32_t generation = 0; // its table's when it was read; of another, none read
    std::int64_t width = -1;      // -1: none read from here yet
    bool msbFirst = false;
    bool fits = false; // every symbol was found
    std::uint64_t value = 0;
    std::size_t index = 0; // the cursor after it
    double used = 0;
    double error = 0;       // added to the cursor's
    double sinceExtent = 0; // added to the cursor's
};

struct PairReadings {
    std::vector<Tree::PairSymbol> pairs;
    std::vector<PairReading> places;  // for each mark's place, its index halved
    std::vector<FieldReading> fields; // the last field read from each mark's place
    std::uint32_t generation = 1;     // an entry of another is of another signal

    PairReading& at(std::size_t index)
    {
        PairReading& r = places[index / 2];
        if (r.generation != generation)
            r = PairReading{generation};
        return r;
    }
    FieldReading& field(std::size_t index)
    {
        FieldReading& r = fields[index / 2];
        if (r.generation != generation)
            r = FieldReading{generation};
        return r;
    }
    // Readied for a signal of `size` durations, the entries of the one before unread.
    void reset(std::size_t size)
    {
        const std::size_t places_ = size / 2 + 1;
        if (places.size() < places_ || ++generation == 0) {
            places.assign(std::max(places_, places.size()), PairReading{});
            fields.assign(places.size(), FieldReading{});
            generation = 1;
        }
    }
};

// What a symbol of two durations read from a cursor gives.
struct StepReading {
    std::uint32_t generation = 0; // the table's when it was taken; of another, free
    bool filled = false;
    bool splitMattered = false; // a duration splitLong would split was met
    // The cursor it was read from (its index is its place in the table).
    bool started = false;
    bool preferSpace = false;
    double fromUsed = 0;
    // What it read.
    std::int8_t symbol = -1; // -1: none fits
    std::size_t index = 0;
    double used = 0;
    double error = 0;       // added to the cursor's
    double sinceExtent = 0; // added to the cursor's
};

// The readings of one signal in a bit spec of two-duration symbols, by the cursor they were
// read from: kPerPlace entries for each duration's place (a place is read from with none of
// it used, or with a half bit of it, or two).
struct StepReadings {
    static constexpr std::size_t kPerPlace = 4;
    std::vector<Tree::TwoStep> steps;
    bool splitLong = false;
    std::vector<StepReading> slots;
    std::uint32_t generation = 1;
    StepReading spare; // given where a place's entries are taken: never filled for long

    StepReading& at(const Cursor& c, bool preferSpace)
    {
        const bool prefer = !c.started && preferSpace;
        const std::size_t base = c.index * kPerPlace;
        for (std::size_t k = 0; k < kPerPlace && base + k < slots.size(); ++k) {
            StepReading& r = slots[base + k];
            if (r.generation != generation) {
                r = StepReading{};
                r.generation = generation;
                r.started = c.started;
                r.preferSpace = prefer;
                r.fromUsed = c.used;
                return r;
            }
            if (r.fromUsed == c.used && r.started == c.started && r.preferSpace == prefer)
                return r;
        }
        spare = StepReading{};
        return spare;
    }

    // Readied for a signal of `size` durations, the entries of the one before free.
    void reset(std::size_t size)
    {
        const std::size_t wanted = (size + 1) * kPerPlace;
        if (slots.size() < wanted || ++generation == 0) {
            slots.assign(std::max(wanted, slots.size()), StepReading{});
            generation = 1;
        }
    }
};

// The readings of one signal in each bit spec of mark-and-space symbols met so far, kept from
// one protocol to the next while the signal and the tolerance stay the same: the thirty
// protocols that read an NEC frame's 32 bits read them once.
class SharedReadings {
public:
    // Readies the readings for `in` under `tolerance`; those made before stand where both are
    // the same as then.
    void use(std::span<const std::uint32_t> in, const Tolerance& tolerance)
    {
        const bool same = in.size() == in_.size() &&
                          std::equal(in.begin(), in.end(), in_.begin()) &&
                          tolerance.relative == tolerance_.relative &&
                          tolerance.absoluteMicros == tolerance_.absoluteMicros &&
                          tolerance.leadOutMicros == tolerance_.leadOutMicros;
        if (same)
            return;
        in_.assign(in.begin(), in.end());
        tolerance_ = tolerance;
        used_ = 0;
        stepsUsed_ = 0;
    }

    // The readings for `pairs`.
    PairReadings& of(std::span<const Tree::PairSymbol> pairs)
    {
        const auto samePairs = [&](const PairReadings& r) {
            return std::equal(r.pairs.begin(), r.pairs.end(), pairs.begin(), pairs.end(),
                              [](const Tree::PairSymbol& a, const Tree::PairSymbol& b) {
                                  return a.mark == b.mark && a.space == b.space;
                              });
        };
        for (std::size_t i = 0; i < used_; ++i)
            if (samePairs(tables_[i]))
                return tables_[i];
        if (used_ == tables_.size())
            tables_.emplace_back();
        PairReadings& r = tables_[used_++];
        r.pairs.assign(pairs.begin(), pairs.end());
        r.reset(in_.size());
        return r;
    }

    // The readings for `steps`, read with long durations split or not.
    StepReadings& of(std::span<const Tree::TwoStep> steps, bool splitLong)
    {
        const auto sameSteps = [&](const StepReadings& r) {
            return r.splitLong == splitLong &&
                   std::equal(r.steps.begin(), r.steps.end(), steps.begin(), steps.end(),
                              [](const Tree::TwoStep& a, const Tree::TwoStep& b) {
                                  return a.markFirst == b.markFirst && a.first == b.first &&
                                         a.second == b.second;
                              });
        };
        for (std::size_t i = 0; i < stepsUsed_; ++i)
            if (sameSteps(stepTables_[i]))
                return stepTables_[i];
        if (stepsUsed_ == stepTables_.size())
            stepTables_.emplace_back();
        StepReadings& r = stepTables_[stepsUsed_++];
        r.steps.assign(steps.begin(), steps.end());
        r.splitLong = splitLong;
        r.reset(in_.size());
        return r;
    }

private:
    std::vector<std::uint32_t> in_;
    Tolerance tolerance_;
    std::deque<PairReadings> tables_; // a deque: a reading keeps references into it
    std::size_t used_ = 0;
    std::deque<StepReadings> stepTables_;
    std::size_t stepsUsed_ = 0;
};

class Reader : public Walker<Reader> {
public:
    Reader(const Tree& tree, Env& env, std::span<const std::uint32_t> durations,
           const Tolerance& tolerance, SharedReadings& shared)
        : Walker(tree, env)
        , in_(durations)
        , tolerance_(tolerance)
        , shared_(&shared)
    {
    }

    Cursor at;

    bool done() const { return at.index >= in_.size(); }

    // One part from the cursor on; it ends where a duration ends, or in the last space.
    bool read(Pass pass)
    {
        at.started = false;
        at.sinceExtent = 0;
        startRun();
        if (!part(pass))
            return false;
        if (at.used > 0) {
            if (at.index + 1 != in_.size() || at.index % 2 == 0)
                return false;
            at = Cursor{in_.size(), 0, 0, at.started, at.error};
        }
        return true;
    }

    // Reading whether the signal may be the start of a longer frame (`mayBegin`): the
    // signal's end is not silence but where it was cut; `ranOut` tells that the walk met a
    // mark after it, less than `frameGap` of spaces on.
    bool prefix = false;
    double frameGap = 0;
    bool ranOut = false;
    double pending = 0; // the spaces walked since the signal's end

    bool outOfInput()
    {
        ranOut = pending < frameGap;
        return false; // the walk ends here either way
    }

    bool timed(ItemKind kind, double micros)
    {
        if (kind == ItemKind::Flash)
            return take(true, micros);
        if (!at.started)
            return true; // silence before the first mark
        if (kind == ItemKind::Gap)
            return take(false, micros);
        const double gap = micros - at.sinceExtent;
        at.sinceExtent = 0;
        if (prefix && done()) {
            pending += std::max(gap, 0.0);
            return true;
        }
        if (!(gap > 0) || done())
            return true; // nothing to wait for, or the signal's last space held it
        if (at.index % 2 == 0)
            return false;
        if (!last() && !near(in_[at.index], at.used + gap) &&
            !leadOut(in_[at.index], at.used + gap))
            return false;
        at.index += 1;
        at.used = 0;
        return true;
    }

    bool field(const Item& item, const BitContext& bits)
    {
        const Expr& e = tree_.exprs[static_cast<std::size_t>(item.expr)];
        std::int64_t width = 0;
        std::int64_t shift = 0;
        if (tree_.widthSlot >= 0 && e.b >= 0) {
            const Expr& w = tree_.exprs[static_cast<std::size_t>(e.b)];
            reachedWidth = reachedWidth || (w.op == Op::Name && w.number == tree_.widthSlot);
        }
        if (!env_.shape(e, width, shift, 0))
            return false;
        const BitSpec& spec = tree_.bitspecs[static_cast<std::size_t>(bits.spec)];
        const int k = spec.bitsPerSymbol;
        const BitContext outer = bits.outer ? *bits.outer : BitContext{};
        std::uint64_t v = 0;
        if (runBits_ > 0 || width % k != 0) {
            // A field that shares a symbol with its neighbour: its bits from the run.
            if (runBits_ > 0 && runSpec_ != bits.spec)
                return false;
            for (std::int64_t i = 0; i < width; ++i) {
                if (runBits_ == 0) {
                    int chosen = -1;
                    if (!readSymbol(spec, bits.spec, outer, chosen))
                        return false;
                    run_ = static_cast<std::uint64_t>(chosen);
                    runBits_ = k;
                    runSpec_ = bits.spec;
                    runDepth_ = inSymbol_;
                }
                --runBits_;
                std::uint64_t bit = 0;
                if (tree_.msbFirst) {
                    bit = run_ >> runBits_ & 1u;
                    run_ &= lowMask(runBits_);
                } else {
                    bit = run_ & 1u;
                    run_ >>= 1;
                }
                v = tree_.msbFirst ? v << 1 | bit : v | bit << i;
            }
            return solve(e, v, width, shift);
        }
        const std::int64_t chunks = width / k;
        const auto& pairs = tree_.pairSymbols[static_cast<std::size_t>(bits.spec)];
        PairReadings* readings = pairs.empty() || splitLong ? nullptr : &pairReadings(bits.spec);
        // A field read whole from the same place by a protocol tried before, or to be kept for
        // the next ones.
        FieldReading* kept = nullptr;
        const Cursor start = at;
        if (readings != nullptr && at.started && at.used == 0 && at.index % 2 == 0 &&
            at.index < in_.size()) {
            kept = &readings->field(at.index);
            if (kept->width == width && kept->msbFirst == tree_.msbFirst) {
                if (!kept->fits || !env_.spend())
                    return false;
                at.index = kept->index;
                at.used = kept->used;
                at.error += kept->error;
                at.sinceExtent += kept->sinceExtent;
                return solve(e, kept->value, width, shift);
            }
        }
        for (std::int64_t i = 0; i < chunks; ++i) {
            int chosen = -1;
            if (readings != nullptr && at.started && at.used == 0) {
                if (prefix && done())
                    return outOfInput();
                // A symbol of one mark and one space: the two durations at the cursor.
                chosen = pairSymbol(pairs, *readings);
                if (chosen < 0) {
                    if (kept != nullptr)
                        keep(*kept, width, false, start, 0);
                    return false;
                }
            } else {
                kept = nullptr; // read otherwise than from the shared readings alone
                if (!readSymbol(spec, bits.spec, outer, chosen))
                    return false;
            }
            const auto sym = static_cast<std::uint64_t>(chosen);
            if (tree_.msbFirst)
                v = v << k | sym;
            else
                v |= sym << (i * k);
        }
        if (kept != nullptr)
            keep(*kept, width, true, start, v);
        return solve(e, v, width, shift);
    }

    // The field just read from `start`, for the protocols tried after this one.
    void keep(FieldReading& kept, std::int64_t width, bool fits, const Cursor& start,
              std::uint64_t value) const
    {
        kept.width = width;
        kept.msbFirst = tree_.msbFirst;
        kept.fits = fits;
        kept.value = value;
        kept.index = at.index;
        kept.used = at.used;
        kept.error = at.error - start.error;
        kept.sinceExtent = at.sinceExtent - start.sinceExtent;
    }

    // The symbol that ends where a duration ends, else the first that fits at all.
    bool readSymbol(const BitSpec& spec, int specIndex, const BitContext& outer, int& chosen)
    {
        const Cursor from = at;
        // Before the first mark a symbol's leading space is not seen, so a symbol that
        // begins with one reads as the rest of it: which was sent shows only later.
        const bool unseen = !from.started;
        unseenSymbol = unseenSymbol || unseen;
        const auto& steps = tree_.twoSteps[static_cast<std::size_t>(specIndex)];
        // Two-duration symbols read from the same cursor by a protocol tried before: the same
        // symbol, the cursor moved as far (worked out from no error or extent so far).
        StepReading* memo = nullptr;
        if (!steps.empty() && !prefix) {
            memo = &stepReadings(specIndex).at(from, preferSpace);
            if (memo->filled) {
                splitMattered = splitMattered || memo->splitMattered;
                if (memo->symbol < 0)
                    return false;
                chosen = memo->symbol;
                at = Cursor{memo->index, memo->used, from.sinceExtent + memo->sinceExtent, true,
                            from.error + memo->error};
                return true;
            }
            at.error = 0;
            at.sinceExtent = 0;
        }
        const Cursor base = at;
        const bool splitBefore = splitMattered;
        splitMattered = false;
        Cursor chosenAt;
        for (std::size_t order = 0; order < 2 * spec.symbols.size(); ++order) {
            const std::size_t s = order % spec.symbols.size();
            const bool second = order >= spec.symbols.size();
            if (unseen ? (beginsWithSpace(spec.symbols[s]) == (preferSpace == second)) : second)
                continue;
            at = base;
            if (!(steps.empty() ? symbol(spec.symbols[s], outer) : twoStep(steps[s])))
                continue;
            // Of the symbols that end where a duration ends, the closest (before the first
            // mark, the first in the order of preference).
            const bool whole = at.used == 0;
            const bool chosenWhole = chosen >= 0 && chosenAt.used == 0;
            if (chosen < 0 || (whole && !chosenWhole) ||
                (whole && !unseen && at.error < chosenAt.error)) {
                chosen = static_cast<int>(s);
                chosenAt = at;
                if (whole && unseen)
                    break;
            }
        }
        if (memo != nullptr) {
            memo->filled = true;
            memo->splitMattered = splitMattered;
            memo->symbol = static_cast<std::int8_t>(chosen);
            memo->index = chosenAt.index;
            memo->used = chosenAt.used;
            memo->error = chosenAt.error;
            memo->sinceExtent = chosenAt.sinceExtent;
            chosenAt.error += from.error;
            chosenAt.sinceExtent += from.sinceExtent;
        }
        splitMattered = splitMattered || splitBefore;
        if (chosen < 0)
            return false;
        at = chosenAt;
        return true;
    }

    // Bits of a run are left over where something other than a bit field comes: no match.
    bool runLeftOver() { return false; }

    // Whether the reading came as far as a field whose width is the width parameter: where
    // it did not, no other value of that parameter reads further.
    bool reachedWidth = false;
    // Whether a symbol was read before the part's first mark, where `preferSpace` chooses,
    // and whether a duration was one that `splitLong` would split: where neither happened,
    // the reading with the other choice walks the same way.
    bool unseenSymbol = false;
    bool splitMattered = false;
    // Where the first symbol of a part begins unseen: try those that begin with a space first.
    bool preferSpace = true;
    // A duration of a symbol longer than the notation's by more than half the shortest symbol
    // duration holds the next one too, though the sum is within the tolerance (a bi-phase
    // code's double-width half bit beside a single one).
    bool splitLong = false;

    bool assign(const Item& item)
    {
        const auto slot = static_cast<std::size_t>(item.slot);
        std::int64_t v = 0;
        const std::string kept = env_.error;
        if (env_.eval(item.expr, v)) {
            env_.value[slot] = v;
            env_.state[slot] = State::Assigned;
        } else {
            env_.error = kept;
            env_.state[slot] = State::Unknown;
        }
        return true;
    }

private:
    bool last() const { return at.index + 1 == in_.size(); }

    // The symbol of `pairs` the mark and space at the cursor are, the cursor moved past it, as
    // walking each symbol's mark and space would choose it; -1 for none. What a place reads as
    // is worked out once for every protocol with the same symbols (SharedReadings).
    int pairSymbol(std::span<const Tree::PairSymbol> pairs, PairReadings& readings)
    {
        if (!env_.spend() || done() || at.index % 2 != 0)
            return -1;
        PairReading& r = readings.at(at.index);
        if (r.symbol == PairReading::kUnread) {
            r = readPair(pairs, at.index);
            r.generation = readings.generation;
        }
        if (r.symbol < 0)
            return -1;
        const Tree::PairSymbol& p = pairs[static_cast<std::size_t>(r.symbol)];
        at.error += r.error;
        at.sinceExtent += p.mark;
        if (at.index + 1 == in_.size()) {
            at.index += 1; // the space after the signal's last mark is silence
            return r.symbol;
        }
        at.sinceExtent += p.space;
        if (r.whole) {
            at.index += 2;
        } else {
            at.index += 1;
            at.used = p.space;
        }
        return r.symbol;
    }

    // Of the symbols whose mark and space are those at `index`, those that end where the space
    // ends, the closest, else the first whose space runs on into what follows.
    PairReading readPair(std::span<const Tree::PairSymbol> pairs, std::size_t index) const
    {
        const double mark = in_[index];
        const bool markLast = index + 1 == in_.size();
        PairReading chosen;
        chosen.symbol = -1;
        for (std::size_t s = 0; s < pairs.size(); ++s) {
            const Tree::PairSymbol& p = pairs[s];
            if (!near(mark, p.mark))
                continue;
            double error = markLast ? 0 : std::abs(mark - p.mark) / p.mark;
            bool whole = true;
            if (!markLast) {
                const double space = in_[index + 1];
                const bool spaceLast = index + 2 == in_.size();
                if (near(space, p.space) || (spaceLast && space < p.space)) {
                    if (!spaceLast)
                        error += std::abs(space - p.space) / p.space;
                } else if (space > p.space) {
                    whole = false;
                } else {
                    continue;
                }
            }
            if (chosen.symbol < 0 || (whole && !chosen.whole) || (whole && error < chosen.error)) {
                chosen.symbol = static_cast<std::int8_t>(s);
                chosen.whole = whole;
                chosen.error = error;
            }
        }
        return chosen;
    }

    // A symbol of two durations read as walking it would read them.
    bool twoStep(const Tree::TwoStep& step)
    {
        if (!env_.spend())
            return false;
        ++inSymbol_;
        const bool ok = timed(step.markFirst ? ItemKind::Flash : ItemKind::Gap, step.first) &&
                        timed(step.markFirst ? ItemKind::Gap : ItemKind::Flash, step.second);
        --inSymbol_;
        return ok;
    }

    bool beginsWithSpace(int symbol) const
    {
        const Stream& s = tree_.streams[static_cast<std::size_t>(symbol)];
        return !s.items.empty() && s.items.front().kind == ItemKind::Gap;
    }

    bool near(double measured, double expected) const
    {
        const double off = std::abs(measured - expected);
        return off <= tolerance_.absoluteMicros || off <= tolerance_.relative * expected;
    }

    bool leadOut(double measured, double expected) const
    {
        return measured >= expected && expected >= tolerance_.leadOutMicros;
    }

    // A mark or a space of `micros`, all of the duration at the cursor or a part of it. A
    // duration that holds several of the notation's is held to their sum, so the error of the
    // whole is not all laid on its last part.
    bool take(bool flash, double micros)
    {
        if (prefix && done() && micros > 0) {
            if (flash)
                return outOfInput();
            pending += micros;
            return true;
        }
        if (!(micros > 0) || (!flash && done() && at.started))
            return true; // a space after the signal's last one: it is all silence
        if (flash && at.used > 0 && at.index % 2 == 1 && !last() &&
            leadOut(in_[at.index], at.used)) {
            // A lead-out longer than the notation's, its spaces read: the rest is silence too.
            at.index += 1;
            at.used = 0;
        }
        if (done() || (at.index % 2 == 0) != flash)
            return false;
        const double measured = in_[at.index];
        const double sum = at.used + micros;
        // Outside a symbol a space is split too (RC5x's -4 before a symbol that begins with
        // a space): the readings are compared by how close they render.
        const bool splittable =
            (inSymbol_ > 0 || !flash) && measured - sum > tree_.shortestMicros / 2;
        splitMattered = splitMattered || (splittable && near(measured, sum));
        const bool split = splitLong && splittable;
        if ((near(measured, sum) && !split) || (!flash && last() && measured < sum)) {
            if (!last())
                at.error += std::abs(measured - sum) / sum;
            at.index += 1;
            at.used = 0;
        } else if (measured > sum) {
            at.used = sum;
        } else {
            return false;
        }
        at.started = true;
        at.sinceExtent += micros;
        return true;
    }

    // The bits read for a field: a parameter's bits where the field is one (or its
    // complement), else nothing here: the comparison after the rendering checks it.
    bool solve(const Expr& e, std::uint64_t v, std::int64_t width, std::int64_t shift)
    {
        const Expr& value = tree_.exprs[static_cast<std::size_t>(e.a)];
        if (value.op == Op::Number && !e.infinite) {
            // A constant field (Tivo's unit, a vendor's code) that reads otherwise is no match:
            // said at once, before the rendering would say it. Its bits as the renderer sends.
            const std::int64_t c = e.complement ? ~value.number : value.number;
            std::uint64_t sent = shift >= 64 ? 0 : static_cast<std::uint64_t>(c) >> shift;
            sent &= lowMask(width);
            if (e.reversed)
                sent = reverseBits(sent, width);
            return sent == v;
        }
        if (value.op == Op::Plus || value.op == Op::Minus)
            return solveOffset(e, value, v, width, shift);
        if (value.op != Op::Name)
            return true;
        const auto slot = static_cast<std::size_t>(value.number);
        if (tree_.slots[slot].kind != SlotKind::Parameter || env_.state[slot] == State::Assigned)
            return true;
        if (e.reversed)
            v = reverseBits(v, width);
        if (e.complement)
            v = ~v & lowMask(width);
        if (shift >= 64)
            return true;
        const std::uint64_t mask = lowMask(width) << shift;
        const std::uint64_t bits = v << shift & mask;
        auto& known = env_.known[slot];
        auto current = static_cast<std::uint64_t>(env_.value[slot]);
        if (((current ^ bits) & known & mask) != 0)
            return false;
        current = (current & ~mask) | bits;
        known |= mask;
        env_.value[slot] = static_cast<std::int64_t>(current);
        env_.state[slot] = State::Given;
        const std::uint64_t all = tree_.fieldMasks[slot];
        const int p = tree_.slots[slot].parameter;
        if (all != ~std::uint64_t{0} && (known & all) == all && p >= 0) {
            const ParameterSpec& spec = tree_.parameters[static_cast<std::size_t>(p)];
            const auto whole = static_cast<std::int64_t>(current);
            if (whole < spec.min || whole > spec.max)
                return false; // read whole, and out of its range
        }
        return true;
    }

    // A field of a parameter plus or minus a number (arctech's (D-1):4), read where it holds
    // the sum whole: no shift, and every value of the parameter's range, moved by the number,
    // within the field's bits. Elsewhere the comparison after the rendering checks it.
    bool solveOffset(const Expr& e, const Expr& sum, std::uint64_t v, std::int64_t width,
                     std::int64_t shift)
    {
        const Expr& left = tree_.exprs[static_cast<std::size_t>(sum.a)];
        const Expr& right = tree_.exprs[static_cast<std::size_t>(sum.b)];
        if (e.infinite || shift != 0 || width >= 63 || left.op != Op::Name ||
            right.op != Op::Number)
            return true;
        const auto slot = static_cast<std::size_t>(left.number);
        const Slot& named = tree_.slots[slot];
        if (named.kind != SlotKind::Parameter || env_.state[slot] == State::Assigned)
            return true;
        const ParameterSpec& spec = tree_.parameters[static_cast<std::size_t>(named.parameter)];
        const std::int64_t offset = sum.op == Op::Plus ? right.number : -right.number;
        const std::int64_t most = std::int64_t{1} << width;
        if (spec.min + offset < 0 || spec.max + offset >= most)
            return true;
        if (e.reversed)
            v = reverseBits(v, width);
        if (e.complement)
            v = ~v & lowMask(width);
        const std::int64_t whole = static_cast<std::int64_t>(v) - offset;
        if (env_.known[slot] != 0 && env_.value[slot] != whole)
            return false;
        if (whole < spec.min || whole > spec.max)
            return false;
        env_.value[slot] = whole;
        env_.known[slot] = ~std::uint64_t{0};
        env_.state[slot] = State::Given;
        return true;
    }

    // The shared readings of bit spec `spec`, found once for this reading.
    PairReadings& pairReadings(int spec)
    {
        const auto i = static_cast<std::size_t>(spec);
        if (i < kCached && pairCache_[i] != nullptr)
            return *pairCache_[i];
        PairReadings& r = shared_->of(tree_.pairSymbols[i]);
        if (i < kCached)
            pairCache_[i] = &r;
        return r;
    }
    StepReadings& stepReadings(int spec)
    {
        const auto i = static_cast<std::size_t>(spec);
        if (i < kCached && stepCache_[i] != nullptr)
            return *stepCache_[i];
        StepReadings& r = shared_->of(tree_.twoSteps[i], splitLong);
        if (i < kCached)
            stepCache_[i] = &r;
        return r;
    }

    std::span<const std::uint32_t> in_;
    const Tolerance& tolerance_;
    SharedReadings* shared_;
    static constexpr std::size_t kCached = 8;
    PairReadings* pairCache_[kCached] = {};
    StepReadings* stepCache_[kCached] = {};
};

// --- Decoding: the comparison --------------------------------------------------------------

struct Comparer {
    std::span<const std::uint32_t> in;
    const Tolerance& tolerance;
    bool lenientEnd; // the last duration of `in` is the signal's last space
    double* error;   // the relative errors of the durations matched, added
    double* worst;   // and the largest of them

    bool near(double measured, double expected) const
    {
        const double off = std::abs(measured - expected);
        return off <= tolerance.absoluteMicros || off <= tolerance.relative * expected;
    }

    // `expected` at `pos`, moving past it where it is there.
    bool take(std::size_t& pos, const Durations& expected) const
    {
        if (expected.empty() || pos + expected.size() > in.size())
            return false;
        double off = 0;
        double worstOne = 0;
        for (std::size_t j = 0; j < expected.size(); ++j) {
            const std::size_t k = pos + j;
            if (lenientEnd && k + 1 == in.size() && k % 2 == 1)
                continue;
            if (!near(in[k], expected[j]) &&
                !(k % 2 == 1 && in[k] >= expected[j] && expected[j] >= tolerance.leadOutMicros))
                return false;
            const double one = std::abs(in[k] - static_cast<double>(expected[j])) /
                               std::max<double>(expected[j], 1);
            off += one;
            worstOne = std::max(worstOne, one);
        }
        *error += off;
        *worst = std::max(*worst, worstOne);
        pos += expected.size();
        return true;
    }

    // Copies of `frame` up to the end; at least `least`.
    bool copies(std::size_t& pos, const Durations& frame, int least) const
    {
        int count = 0;
        while (pos < in.size() && take(pos, frame))
            ++count;
        return count >= least;
    }
};

// Whether `rendered` is `signal` within `tolerance`; `error` adds the relative errors of the
// durations compared, so of two readings the closer one can be told.
bool sameSignal(const IrSignal& rendered, const IrSignal& signal, const Tolerance& tolerance,
                double& error, double& worst)
{
    error = 0;
    worst = 0;
    const Durations& frame = rendered.repeat.empty() ? rendered.intro : rendered.repeat;
    const bool structured = !signal.repeat.empty() || !signal.ending.empty();
    if (!structured) {
        const Comparer c{signal.intro, tolerance, true, &error, &worst};
        std::size_t pos = 0;
        if (!rendered.intro.empty() && !c.take(pos, rendered.intro))
            return false;
        c.copies(pos, frame, rendered.intro.empty() ? 1 : 0);
        if (pos < signal.intro.size() && !rendered.ending.empty())
            c.take(pos, rendered.ending);
        return pos == signal.intro.size() && pos > 0;
    }
    const bool lastIsRepeat = signal.ending.empty();
    if (signal.intro.empty() && !signal.repeat.empty() && !rendered.intro.empty()) {
        // Sent as a repeat alone (a Pronto code with no once part): the protocol's repeats, or
        // its whole press, intro and repeats, over and over.
        const Comparer c{signal.repeat, tolerance, lastIsRepeat, &error, &worst};
        std::size_t pos = 0;
        if (!c.copies(pos, frame, 1) || pos != signal.repeat.size()) {
            pos = 0;
            while (pos < signal.repeat.size() && c.take(pos, rendered.intro))
                c.copies(pos, rendered.repeat.empty() ? rendered.intro : frame, 0);
            if (pos != signal.repeat.size())
                return false;
        }
    } else {
        const Comparer c{signal.intro, tolerance, false, &error, &worst};
        std::size_t pos = 0;
        if (rendered.intro.empty()) {
            c.copies(pos, frame, 0);
        } else if (!signal.intro.empty() || !rendered.repeat.empty()) {
            if (!c.take(pos, rendered.intro))
                return false;
        }
        if (pos != signal.intro.size())
            return false;
        if (!signal.repeat.empty()) {
            const Comparer r{signal.repeat, tolerance, lastIsRepeat, &error, &worst};
            pos = 0;
            if (!r.copies(pos, frame, 1) || pos != signal.repeat.size())
                return false;
        }
    }
    if (!signal.ending.empty()) {
        const Comparer c{signal.ending, tolerance, true, &error, &worst};
        std::size_t pos = 0;
        if (!c.take(pos, rendered.ending) || pos != signal.ending.size())
            return false;
    }
    return true;
}

// The parameters' values where each is given or has a default; an error says which is not.
bool applyDefaults(const Tree& tree, Env& env)
{
    const std::size_t count = tree.parameters.size();
    for (std::size_t round = 0; round <= count; ++round) {
        bool missing = false;
        bool progress = false;
        for (std::size_t p = 0; p < count; ++p) {
            const auto slot = static_cast<std::size_t>(tree.parameterSlots[p]);
            if (env.state[slot] != State::Unknown)
                continue;
            const int expr = tree.parameterDefaults[p];
            std::int64_t v = 0;
            const std::string kept = env.error;
            if (expr >= 0 && env.eval(expr, v)) {
                env.value[slot] = v;
                env.state[slot] = State::Given;
                progress = true;
            } else {
                env.error = kept;
                missing = true;
            }
        }
        if (!missing)
            return true;
        if (!progress)
            break;
    }
    for (std::size_t p = 0; p < count; ++p)
        if (env.state[static_cast<std::size_t>(tree.parameterSlots[p])] == State::Unknown)
            return env.fail(tree.parameters[p].name + " is required");
    return true;
}

bool inRanges(const Tree& tree, Env& env)
{
    for (std::size_t p = 0; p < tree.parameters.size(); ++p) {
        const ParameterSpec& spec = tree.parameters[p];
        const std::int64_t v = env.value[static_cast<std::size_t>(tree.parameterSlots[p])];
        if (v < spec.min || v > spec.max)
            return env.fail(spec.name + "=" + std::to_string(v) + " is out of range " +
                            std::to_string(spec.min) + ".." + std::to_string(spec.max));
    }
    return true;
}

// The three parts for the values in `env`, into `signal` (its storage kept).
bool renderPartsInto(const Tree& tree, Env& env, IrSignal& signal)
{
    signal.carrierHz.reset();
    if (tree.carrierHz > 0)
        signal.carrierHz = static_cast<std::uint32_t>(std::lround(tree.carrierHz));
    signal.dutyPercent = tree.dutyPercent;
    signal.repeat.clear();
    signal.ending.clear();
    Renderer renderer(tree, env);
    const std::int64_t budget = env.budget;
    if (!renderer.render(Pass::Intro, signal.intro))
        return false;
    if (!tree.hasRepeat)
        return true;
    // A repeat that is the intro once more is its copy, its steps spent as its walk spends them.
    const std::int64_t spent = budget - env.budget;
    if (tree.repeatIsIntro && env.budget >= spent) {
        env.budget -= spent;
        signal.repeat.assign(signal.intro.begin(), signal.intro.end());
    } else if (!renderer.render(Pass::Repeat, signal.repeat)) {
        return false;
    }
    return renderer.render(Pass::Ending, signal.ending);
}

// The three parts for the values in `env`.
std::optional<IrSignal> renderParts(const Tree& tree, Env& env)
{
    IrSignal signal;
    if (!renderPartsInto(tree, env, signal))
        return std::nullopt;
    return signal;
}

// What a decode works in, kept from one protocol to the next on a thread, so that trying a
// protocol allocates nothing once the first few have been tried.
struct DecodeScratch {
    Env env;
    Env before;
    Env values;
    Env rendering;
    IrSignal rendered;
    Durations press;
    SharedReadings readings;
};

DecodeScratch& decodeScratch()
{
    thread_local DecodeScratch scratch;
    return scratch;
}

// What the readings of a decode came across, for the choice of the next ones.
struct Reached {
    bool width = false;  // a field whose width is the width parameter
    bool unseen = false; // a symbol before a part's first mark
    bool split = false;  // a duration that splitLong splits
};

// The values `press` holds, read as `preferSpace` and `splitLong` say, with the width
// parameter (Tree::widthSlot) at `width` where the protocol has one.

// Whether a frame that begins with `lead` may begin at `index` of `in`, as the comparison of a
// rendering would take it (the last space of all is silence of any length).
bool mayStartAt(std::span<const std::uint32_t> in, std::size_t index, Tree::PairSymbol lead,
                const Tolerance& tolerance)
{
    const auto near = [&](double measured, double expected) {
        const double off = std::abs(measured - expected);
        return off <= tolerance.absoluteMicros || off <= tolerance.relative * expected;
    };
    if (index >= in.size() || index % 2 != 0)
        return false;
    if (!near(in[index], lead.mark))
        return false;
    if (index + 2 >= in.size())
        return true; // the space is the capture's last: silence
    return near(in[index + 1], lead.space) ||
           (in[index + 1] >= lead.space && lead.space >= tolerance.leadOutMicros);
}

// The values `press` holds, read as `preferSpace` and `splitLong` say.
std::optional<Values> decodeOnce(const Tree& tree, const IrSignal& signal,
                                 std::span<const std::uint32_t> press, const Tolerance& tolerance,
                                 bool preferSpace, bool splitLong, std::int64_t width,
                                 Reached& reached, double& error, double& worst)
{
    DecodeScratch& scratch = decodeScratch();
    Env& env = scratch.env;
    env.reset(tree);
    const auto widthSlot = static_cast<std::size_t>(tree.widthSlot);
    if (tree.widthSlot >= 0) {
        env.value[widthSlot] = width;
        env.state[widthSlot] = State::Given;
    }
    {
        Reader reader(tree, env, press, tolerance, scratch.readings);
        reader.preferSpace = preferSpace;
        reader.splitLong = splitLong;
        const bool read = reader.read(Pass::Intro);
        const auto note = [&] {
            reached.width = reached.width || reader.reachedWidth;
            reached.unseen = reached.unseen || reader.unseenSymbol;
            reached.split = reached.split || reader.splitMattered;
        };
        note();
        if (!read)
            return std::nullopt;
        if (tree.hasRepeat && !reader.done()) {
            scratch.before = env;
            const Cursor at = reader.at;
            if (!reader.read(Pass::Repeat)) {
                env = scratch.before;
                reader.at = at;
                // Of a capture, what follows the first frame is repeats or nothing; where no
                // repeat can begin there, no rendering is it.
                const bool capture = signal.repeat.empty() && signal.ending.empty();
                if (capture && tree.repeatLead &&
                    !mayStartAt(press, at.index, *tree.repeatLead, tolerance))
                    return std::nullopt;
            }
            note();
        }
    }
    // The values read, before any assignment of the walk; defaults for the rest.
    Env& values = scratch.values;
    values.reset(tree);
    for (std::size_t p = 0; p < tree.parameters.size(); ++p) {
        const auto slot = static_cast<std::size_t>(tree.parameterSlots[p]);
        if (env.known[slot] != 0 || (tree.widthSlot >= 0 && slot == widthSlot)) {
            values.value[slot] = env.value[slot];
            values.state[slot] = State::Given;
        }
    }
    if (!applyDefaults(tree, values) || !inRanges(tree, values))
        return std::nullopt;
    scratch.rendering = values;
    if (!renderPartsInto(tree, scratch.rendering, scratch.rendered) ||
        !sameSignal(scratch.rendered, signal, tolerance, error, worst))
        return std::nullopt;
    Values result;
    for (std::size_t p = 0; p < tree.parameters.size(); ++p)
        result.emplace_back(tree.parameters[p].name,
                            values.value[static_cast<std::size_t>(tree.parameterSlots[p])]);
    return result;
}

// The signal for the values given in `env`, the defaults worked out, into `outcome`.
void renderGiven(const Tree& tree, Env& env, RenderOutcome& outcome)
{
    if (!applyDefaults(tree, env) || !inRanges(tree, env)) {
        outcome.error = env.error;
        return;
    }
    outcome.signal = renderParts(tree, env);
    if (!outcome.signal) {
        outcome.error = env.error;
        return;
    }
    for (std::size_t p = 0; p < tree.parameters.size(); ++p)
        if (tree.parameters[p].memory)
            outcome.memory.emplace_back(
                tree.parameters[p].name,
                env.value[static_cast<std::size_t>(tree.parameterSlots[p])]);
}

// A symbol's items where each is a duration written as a number: what walking it adds, and
// the steps that spends (one an item).
bool literalSymbol(const Tree& t, int symbol, Tree::FlatSymbol& flat)
{
    for (const Item& item : t.streams[static_cast<std::size_t>(symbol)].items) {
        if ((item.kind != ItemKind::Flash && item.kind != ItemKind::Gap) || item.expr >= 0)
            return false;
        flat.steps.push_back({item.kind == ItemKind::Flash, t.micros(item.literal, item.unit)});
        ++flat.cost;
    }
    return true;
}

// A bit field of numbers (`8:4`, `~3:2:1`) written in bit spec `outer`, whose symbols are
// durations written as numbers: what rendering it adds, as Renderer::field walks it, and the
// steps that spends (one for the item, one for its value, then one a symbol of one mark and one
// space or of two durations, or one for each item of another symbol).
bool constantField(const Tree& t, const Item& item, int outer, Tree::FlatSymbol& flat)
{
    if (item.expr < 0 || outer < 0)
        return false;
    const Expr& e = t.exprs[static_cast<std::size_t>(item.expr)];
    const auto number = [&](int index) {
        return index >= 0 && t.exprs[static_cast<std::size_t>(index)].op == Op::Number;
    };
    if (e.op != Op::BitField || e.infinite || !number(e.a) || !number(e.b) ||
        (e.c >= 0 && !number(e.c)))
        return false;
    const std::int64_t width = t.exprs[static_cast<std::size_t>(e.b)].number;
    const std::int64_t shift = e.c >= 0 ? t.exprs[static_cast<std::size_t>(e.c)].number : 0;
    const BitSpec& spec = t.bitspecs[static_cast<std::size_t>(outer)];
    const int k = spec.bitsPerSymbol;
    if (width < 0 || width > 64 || shift < 0 || k <= 0 || width % k != 0)
        return false;
    std::int64_t v = t.exprs[static_cast<std::size_t>(e.a)].number;
    if (e.complement)
        v = ~v;
    std::uint64_t bits = shift >= 64 ? 0 : static_cast<std::uint64_t>(v) >> shift;
    bits &= lowMask(width);
    if (e.reversed)
        bits = reverseBits(bits, width);
    flat.cost += 2;
    const std::int64_t chunks = width / k;
    const auto& pairs = t.pairSymbols[static_cast<std::size_t>(outer)];
    const auto& steps = t.twoSteps[static_cast<std::size_t>(outer)];
    for (std::int64_t i = 0; i < chunks; ++i) {
        const std::int64_t chunk = t.msbFirst ? chunks - 1 - i : i;
        const std::uint64_t index = (bits >> (chunk * k)) & lowMask(k);
        if (index >= spec.symbols.size())
            return false;
        if (!pairs.empty()) {
            flat.steps.push_back({true, pairs[index].mark});
            flat.steps.push_back({false, pairs[index].space});
            ++flat.cost;
        } else if (!steps.empty()) {
            flat.steps.push_back({steps[index].markFirst, steps[index].first});
            flat.steps.push_back({!steps[index].markFirst, steps[index].second});
            ++flat.cost;
        } else if (!literalSymbol(t, spec.symbols[index], flat)) {
            return false;
        }
    }
    return true;
}

// Tree::flatSymbols and Tree::flatOuter: a bit spec's fields are taken to be written in the
// top-level bit spec (the renderer adds a symbol so only where they are).
void flattenSymbols(Tree& t)
{
    t.flatSymbols.assign(t.bitspecs.size(), {});
    t.flatOuter.assign(t.bitspecs.size(), -2);
    for (std::size_t b = 0; b < t.bitspecs.size(); ++b) {
        const int outer = static_cast<int>(b) == t.bitspec ? -1 : t.bitspec;
        bool fields = false;
        std::vector<Tree::FlatSymbol> flats;
        for (const int symbol : t.bitspecs[b].symbols) {
            const auto& items = t.streams[static_cast<std::size_t>(symbol)].items;
            Tree::FlatSymbol flat;
            bool flatOne = !items.empty();
            for (const Item& item : items) {
                if ((item.kind == ItemKind::Flash || item.kind == ItemKind::Gap) && item.expr < 0) {
                    flat.steps.push_back(
                        {item.kind == ItemKind::Flash, t.micros(item.literal, item.unit)});
                    ++flat.cost;
                } else if (item.kind == ItemKind::Field && constantField(t, item, outer, flat)) {
                    fields = true;
                } else {
                    flatOne = false;
                    break;
                }
            }
            if (!flatOne)
                break;
            flats.push_back(std::move(flat));
        }
        if (flats.size() == t.bitspecs[b].symbols.size()) {
            t.flatSymbols[b] = std::move(flats);
            t.flatOuter[b] = fields ? outer : -2;
        }
    }
}

} // namespace

Protocol::Protocol(std::unique_ptr<Tree> tree)
    : tree_(std::move(tree))
{
    Tree& t = *tree_;
    t.twoSteps.assign(t.bitspecs.size(), {});
    for (std::size_t b = 0; b < t.bitspecs.size(); ++b) {
        std::vector<Tree::TwoStep> steps;
        for (const int symbol : t.bitspecs[b].symbols) {
            const auto& items = t.streams[static_cast<std::size_t>(symbol)].items;
            const auto timed = [](const Item& item) {
                return (item.kind == ItemKind::Flash || item.kind == ItemKind::Gap) &&
                       item.expr < 0;
            };
            if (items.size() != 2 || !timed(items[0]) || !timed(items[1]) ||
                items[0].kind == items[1].kind)
                break;
            const Tree::TwoStep step{items[0].kind == ItemKind::Flash,
                                     t.micros(items[0].literal, items[0].unit),
                                     t.micros(items[1].literal, items[1].unit)};
            if (!(step.first > 0) || !(step.second > 0))
                break;
            steps.push_back(step);
        }
        if (steps.size() == t.bitspecs[b].symbols.size())
            t.twoSteps[b] = std::move(steps);
    }
    t.pairSymbols.assign(t.bitspecs.size(), {});
    for (std::size_t b = 0; b < t.bitspecs.size(); ++b) {
        std::vector<Tree::PairSymbol> pairs;
        for (const int symbol : t.bitspecs[b].symbols) {
            const auto& items = t.streams[static_cast<std::size_t>(symbol)].items;
            if (items.size() != 2 || items[0].kind != ItemKind::Flash ||
                items[1].kind != ItemKind::Gap || items[0].expr >= 0 || items[1].expr >= 0)
                break;
            const Tree::PairSymbol pair{t.micros(items[0].literal, items[0].unit),
                                        t.micros(items[1].literal, items[1].unit)};
            if (!(pair.mark > 0) || !(pair.space > 0))
                break;
            pairs.push_back(pair);
        }
        if (pairs.size() == t.bitspecs[b].symbols.size())
            t.pairSymbols[b] = std::move(pairs);
    }
    flattenSymbols(t);
    if (t.hasRepeat && t.root >= 0) {
        // The whole stream repeats, sent once in the intro, with nothing that differs from one
        // part to the next (an assignment, a variation): the repeat renders as the intro.
        const Stream& root = t.streams[static_cast<std::size_t>(t.root)];
        bool same = root.repeating && root.count == 1;
        for (const Stream& stream : t.streams)
            for (const Item& item : stream.items)
                same = same && item.kind != ItemKind::Assign && item.kind != ItemKind::Variation;
        t.repeatIsIntro = same;
    }
    if (t.hasRepeat && t.root >= 0 && literalWalk(t)) {
        Env env(t);
        Shape repeat(t, env);
        Shape ending(t, env);
        if (repeat.part(Pass::Repeat) && ending.part(Pass::Ending) && !ending.sends &&
            repeat.lead.size() == 2 && repeat.fixed && repeat.complete) {
            t.repeatLead = {repeat.lead[0], repeat.lead[1]};
        }
    }
    if (t.root >= 0) {
        // The parameters of one value only are known before any reading.
        Env env(t);
        for (std::size_t p = 0; p < t.parameters.size(); ++p)
            if (t.parameters[p].min == t.parameters[p].max) {
                const auto slot = static_cast<std::size_t>(t.parameterSlots[p]);
                env.value[slot] = t.parameters[p].min;
                env.state[slot] = State::Given;
            }
        Start start(t, env);
        start.part(Pass::Intro);
        t.fixedStart = std::move(start.durations);
        for (double& micros : t.fixedStart)
            micros = std::round(micros); // as a rendering's durations are
    }
}
Protocol::Protocol(Protocol&&) noexcept = default;
Protocol& Protocol::operator=(Protocol&&) noexcept = default;
Protocol::~Protocol() = default;

std::span<const ParameterSpec> Protocol::parameters() const
{
    return tree_->parameters;
}

double Protocol::carrierHz() const
{
    return tree_->carrierHz;
}

RenderOutcome Protocol::render(std::span<const Value> values) const
{
    const Tree& tree = *tree_;
    Env env(tree);
    RenderOutcome outcome;
    for (const auto& [name, v] : values) {
        std::size_t p = 0;
        while (p < tree.parameters.size() && tree.parameters[p].name != name)
            ++p;
        if (p == tree.parameters.size()) {
            outcome.error = "unknown parameter " + name;
            return outcome;
        }
        const auto slot = static_cast<std::size_t>(tree.parameterSlots[p]);
        if (env.state[slot] != State::Unknown) {
            outcome.error = name + " is given twice";
            return outcome;
        }
        env.value[slot] = v;
        env.state[slot] = State::Given;
    }
    renderGiven(tree, env, outcome);
    return outcome;
}

RenderOutcome Protocol::renderPlaced(std::span<const std::optional<std::int64_t>> values) const
{
    const Tree& tree = *tree_;
    Env env(tree);
    RenderOutcome outcome;
    for (std::size_t p = 0; p < tree.parameters.size() && p < values.size(); ++p) {
        if (!values[p])
            continue;
        const auto slot = static_cast<std::size_t>(tree.parameterSlots[p]);
        env.value[slot] = *values[p];
        env.state[slot] = State::Given;
    }
    renderGiven(tree, env, outcome);
    return outcome;
}

std::optional<std::int64_t> Protocol::defaultValue(std::string_view name,
                                                   std::span<const Value> values) const
{
    const Tree& tree = *tree_;
    Env env(tree);
    std::size_t wanted = tree.parameters.size();
    for (std::size_t p = 0; p < tree.parameters.size(); ++p) {
        if (tree.parameters[p].name == name) {
            wanted = p;
            continue;
        }
        for (const auto& [given, v] : values)
            if (given == tree.parameters[p].name) {
                const auto slot = static_cast<std::size_t>(tree.parameterSlots[p]);
                env.value[slot] = v;
                env.state[slot] = State::Given;
            }
    }
    if (wanted == tree.parameters.size() || tree.parameterDefaults[wanted] < 0 ||
        !applyDefaults(tree, env))
        return std::nullopt;
    return env.value[static_cast<std::size_t>(tree.parameterSlots[wanted])];
}

bool Protocol::mayBegin(std::span<const std::uint32_t> durations, double frameGapMicros,
                        const Tolerance& tolerance) const
{
    const Tree& tree = *tree_;
    if (durations.empty())
        return false;
    DecodeScratch& scratch = decodeScratch();
    scratch.readings.use(durations, tolerance);
    for (const int reading : {0, 1, 2, 3}) {
        if (reading > 0 && tree.markSpaceSymbols)
            break;
        Env& env = scratch.env;
        env.reset(tree);
        Reader reader(tree, env, durations, tolerance, scratch.readings);
        reader.preferSpace = (reading & 1) == 0;
        reader.splitLong = reading >= 2;
        reader.prefix = true;
        reader.frameGap = frameGapMicros;
        // The intro, then repeats while the durations last, then the ending: the walk meets a
        // mark after their end inside one of those, or it does not explain them. Durations
        // that end where the intro or a repeat does are a whole press, held for less time.
        bool read = reader.read(Pass::Intro);
        for (int copies = 0; read && !reader.done() && tree.hasRepeat; ++copies) {
            const std::size_t from = reader.at.index;
            read = reader.read(Pass::Repeat);
            if (read && (reader.at.index == from || copies >= 4096))
                read = false; // a repeat that reads nothing: it explains no more
        }
        if (read && reader.done() && tree.hasRepeat)
            read = reader.read(Pass::Ending);
        if (!read && reader.ranOut)
            return true;
    }
    return false;
}

std::vector<Values> Protocol::decode(const IrSignal& signal, const Tolerance& tolerance) const
{
    const Tree& tree = *tree_;
    std::vector<Values> found;
    if (signal.carrierHz && tree.carrierHz > 0 &&
        std::abs(static_cast<double>(*signal.carrierHz) - tree.carrierHz) > tolerance.carrierHz)
        return found;
    // A capture is read where it is; a structured signal's parts joined.
    std::span<const std::uint32_t> press = signal.intro;
    if (!signal.repeat.empty() || !signal.ending.empty()) {
        Durations& joined = decodeScratch().press;
        joined.assign(signal.intro.begin(), signal.intro.end());
        joined.insert(joined.end(), signal.repeat.begin(), signal.repeat.end());
        joined.insert(joined.end(), signal.ending.begin(), signal.ending.end());
        press = joined;
    }
    if (press.empty())
        return found;
    if (signal.repeat.empty() && signal.ending.empty() &&
        !startsAsRenderings(tree, press, tolerance))
        return found; // a capture that begins otherwise than every rendering does
    decodeScratch().readings.use(press, tolerance);

    // The readings a duration allows, the likeliest first; of those whose values render as
    // the signal, the closest is the decode (RC5x's S=127 F=63 and S=64 F=0 differ in one
    // space of 5 units against 4, within the tolerance). A reading whose every duration is
    // within 10 % is taken at once.
    // A parameter that is only a field's width (Zenith's D) is tried at each value of its
    // range, at most 64 of them.
    std::int64_t firstWidth = 0;
    std::int64_t lastWidth = 0;
    if (tree.widthSlot >= 0) {
        const ParameterSpec& spec = tree.parameters[static_cast<std::size_t>(
            tree.slots[static_cast<std::size_t>(tree.widthSlot)].parameter)];
        firstWidth = spec.min;
        lastWidth = spec.max - spec.min < 64 ? spec.max : spec.min + 63;
    }
    std::optional<Values> best;
    double least = 0;
    Reached reached;
    for (std::int64_t width = firstWidth; width <= lastWidth; ++width) {
        if (width > firstWidth && !reached.width)
            break; // no reading came as far as the width mattering
        for (const int reading : {0, 1, 2, 3}) {
            if (reading > 0 && tree.markSpaceSymbols)
                break; // nothing joins: every reading is the first
            // A reading whose choices met nothing they decide walks as an earlier one did.
            if (((reading & 1) != 0 && !reached.unseen) || (reading >= 2 && !reached.split))
                continue;
            double error = 0;
            double worst = 0;
            std::optional<Values> values =
                decodeOnce(tree, signal, press, tolerance, (reading & 1) == 0, reading >= 2, width,
                           reached, error, worst);
            if (values && (!best || error < least)) {
                best = std::move(values);
                least = error;
            }
            if (values && worst <= 0.1)
                break;
        }
    }
    if (best)
        found.push_back(std::move(*best));
    return found;
}

} // namespace tavrel::irp
