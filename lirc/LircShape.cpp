// A protocol's IRP laid out as LIRC sends a remote's code: the IR stream is walked into its
// frame (and the ditto or repeated frame after it), its durations and bit fields in order, and
// each part is given the line that sends it: the lead-in a header (and a plead), the fields the
// bits of pre_data, the code and post_data, a pulse and space between them pre or post, the
// last pulse ptrail (a space and a pulse after it the foot), the gap or the extent gap with
// CONST_LENGTH. Whatever has no line (a duration worked out from the parameters, a variation,
// a repeat that is neither the frame nor a ditto, a field of symbols that are no pulse and
// space) makes the protocol one no remote describes, and says so.
#include "lirc/LircShape.h"

#include "protocols/Table.h"
#include "protocols/irp/IrpTree.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace tavrel {

namespace {

using irp::Expr;
using irp::Item;
using irp::ItemKind;
using irp::Op;
using irp::Stream;
using irp::Tree;

// LIRC's codes are numbers of 64 bits.
constexpr int kMostBits = 64;
// How far a duration may be from the sum of the IRP's: each is rounded once.
constexpr double kSlackMicros = 2.5;
// How far a measured one may be at least, as the decoder takes it.
constexpr double kMeasuredSlackMicros = 100;

struct Piece {
    enum Kind : std::uint8_t { Fixed, Field, Extent } kind = Fixed;
    LircPart part;   // Fixed, Extent (its part.micros)
    int spec = -1;   // Field: its bit spec
    int expr = -1;   // Field: its BitField expression
    int symbols = 0; // Field: the symbols it sends
};

bool near(double a, double b)
{
    return std::abs(a - b) <= 0.5;
}

class Analysis {
public:
    explicit Analysis(const Tree& tree)
        : t_(tree)
    {
    }

    std::optional<LircShape> shape(const std::string& name)
    {
        LircShape s;
        s.protocol = name;
        if (!structure() || !symbolSets(s) || !frame(s) || !repeats(s))
            return std::nullopt;
        for (std::size_t t = 0; t < kLircTimings; ++t)
            s.rounded[t] = static_cast<std::uint32_t>(std::lround(s.nominal[t]));
        return s;
    }

    std::string why;

private:
    const Tree& t_;
    std::vector<Piece> first_;   // the first frame's pieces
    std::vector<Piece> again_;   // what a held key sends, where not the frame itself
    bool leadInOnce_ = false;    // again_ is the frame without the lead-in that first_ begins with
    bool dittoed_ = false;       // again_ is a ditto
    int toggleSlot_ = -1;        // a parameter each press toggles (T=1-T)
    std::vector<int> setOfSpec_; // each bit spec's symbol set, -1 where not made yet

    bool fail(std::string reason)
    {
        if (why.empty())
            why = std::move(reason);
        return false;
    }

    // --- The IR stream as a frame, and what follows it ---------------------------------------

    bool flatten(const Stream& s, int spec, std::vector<Piece>& out, int depth)
    {
        if (depth > 8)
            return fail("streams nested deeper than a remote's lines go");
        for (const Item& item : s.items) {
            switch (item.kind) {
            case ItemKind::Flash:
            case ItemKind::Gap:
            case ItemKind::Extent: {
                if (item.expr >= 0)
                    return fail("a duration worked out from its parameters");
                const double micros = t_.micros(item.literal, item.unit);
                if (!(micros > 0))
                    break;
                Piece piece;
                piece.kind = item.kind == ItemKind::Extent ? Piece::Extent : Piece::Fixed;
                piece.part = {item.kind == ItemKind::Flash, micros};
                out.push_back(piece);
                break;
            }
            case ItemKind::Field: {
                const Expr& e = t_.exprs[static_cast<std::size_t>(item.expr)];
                if (e.op != Op::BitField || e.infinite || e.b < 0 ||
                    t_.exprs[static_cast<std::size_t>(e.b)].op != Op::Number)
                    return fail("a bit field whose width is worked out");
                const std::int64_t width = t_.exprs[static_cast<std::size_t>(e.b)].number;
                if (spec < 0)
                    return fail("a bit field without a bit spec");
                const int per = t_.bitspecs[static_cast<std::size_t>(spec)].bitsPerSymbol;
                if (width <= 0 || width > kMostBits || width % per != 0)
                    return fail("a bit field of a width its symbols do not divide");
                Piece piece;
                piece.kind = Piece::Field;
                piece.spec = spec;
                piece.expr = item.expr;
                piece.symbols = static_cast<int>(width / per);
                out.push_back(piece);
                break;
            }
            case ItemKind::Stream: {
                const Stream& sub = t_.streams[static_cast<std::size_t>(item.stream)];
                if (sub.repeating || sub.holdsRepeat || sub.count != 1)
                    return fail("a part sent more than once within its frame");
                if (!flatten(sub, sub.bitspec >= 0 ? sub.bitspec : spec, out, depth + 1))
                    return false;
                break;
            }
            case ItemKind::Assign:
                return fail("values it changes from one frame to the next");
            case ItemKind::Variation:
                return fail("first, repeated and last frames that differ");
            }
        }
        return true;
    }

    // A toggle after the press, T=1-T with T@:0..1: LIRC's toggle bit.
    bool toggle(const Item& item)
    {
        if (item.kind != ItemKind::Assign)
            return fail("an ending sent when the key is let go");
        const irp::Slot& slot = t_.slots[static_cast<std::size_t>(item.slot)];
        const Expr& e = t_.exprs[static_cast<std::size_t>(item.expr)];
        const bool oneMinus = e.op == Op::Minus &&
                              t_.exprs[static_cast<std::size_t>(e.a)].op == Op::Number &&
                              t_.exprs[static_cast<std::size_t>(e.a)].number == 1 &&
                              t_.exprs[static_cast<std::size_t>(e.b)].op == Op::Name &&
                              t_.exprs[static_cast<std::size_t>(e.b)].number == item.slot;
        if (slot.kind != irp::SlotKind::Parameter || !oneMinus ||
            !t_.parameters[static_cast<std::size_t>(slot.parameter)].memory ||
            t_.parameters[static_cast<std::size_t>(slot.parameter)].max != 1 || toggleSlot_ >= 0)
            return fail("a value that changes from press to press otherwise than one toggle bit");
        toggleSlot_ = item.slot;
        return true;
    }

    bool structure()
    {
        const Stream& root = t_.streams[static_cast<std::size_t>(t_.root)];
        const int spec = t_.bitspec;
        if (root.repeating) {
            if (root.count > 1)
                return fail("frames sent a number of times before the repeat");
            return flatten(root, spec, first_, 0);
        }
        if (!root.holdsRepeat) {
            if (root.count != 1)
                return fail("frames sent a number of times");
            return flatten(root, spec, first_, 0);
        }
        if (root.count != 1)
            return fail("frames sent a number of times");
        // The items before the repeating stream, the stream, the toggles after it.
        std::size_t at = 0;
        while (at < root.items.size() &&
               !(root.items[at].kind == ItemKind::Stream &&
                 t_.streams[static_cast<std::size_t>(root.items[at].stream)].holdsRepeat))
            ++at;
        if (at == root.items.size())
            return fail("a repeat nested inside another stream");
        const Stream& held = t_.streams[static_cast<std::size_t>(root.items[at].stream)];
        if (!held.repeating)
            return fail("a repeat nested inside another stream");
        if (held.count > 1)
            return fail("frames sent a number of times before the repeat");
        for (std::size_t k = at + 1; k < root.items.size(); ++k)
            if (!toggle(root.items[k]))
                return false;
        Stream before;
        before.items.assign(root.items.begin(), root.items.begin() + static_cast<long>(at));
        if (!flatten(before, spec, first_, 0))
            return false;
        const int heldSpec = held.bitspec >= 0 ? held.bitspec : spec;
        if (first_.empty())
            return flatten(held, heldSpec, first_, 0);
        if (!flatten(held, heldSpec, again_, 0))
            return false;
        const bool fields = std::any_of(first_.begin(), first_.end(),
                                        [](const Piece& p) { return p.kind == Piece::Field; });
        if (fields) {
            dittoed_ = true; // checked in repeats()
            return true;
        }
        // A lead-in before the first frame only: the header, left out of the repeats.
        leadInOnce_ = true;
        std::vector<Piece> whole = first_;
        whole.insert(whole.end(), again_.begin(), again_.end());
        first_ = std::move(whole);
        return true;
    }

    // --- Symbols ------------------------------------------------------------------------------

    std::optional<LircSymbol> symbol(int stream)
    {
        LircSymbol parts;
        for (const Item& item : t_.streams[static_cast<std::size_t>(stream)].items) {
            if ((item.kind != ItemKind::Flash && item.kind != ItemKind::Gap) || item.expr >= 0)
                return std::nullopt;
            const double micros = t_.micros(item.literal, item.unit);
            const bool mark = item.kind == ItemKind::Flash;
            if (!parts.empty() && parts.back().mark == mark)
                parts.back().micros += micros;
            else
                parts.push_back({mark, micros});
        }
        return parts;
    }

    // The symbol sets of the bit specs the frame uses, the first the top one.
    bool symbolSets(LircShape& s)
    {
        setOfSpec_.assign(t_.bitspecs.size(), -1);
        std::vector<int> specs;
        for (const auto* pieces : {&first_, &again_})
            for (const Piece& p : *pieces)
                if (p.kind == Piece::Field &&
                    std::find(specs.begin(), specs.end(), p.spec) == specs.end())
                    specs.push_back(p.spec);
        if (specs.empty())
            return fail("no bit fields");
        std::stable_sort(specs.begin(), specs.end(),
                         [&](int a, int b) { return (a == t_.bitspec) > (b == t_.bitspec); });
        for (const int spec : specs) {
            std::vector<LircSymbol> set;
            for (const int stream : t_.bitspecs[static_cast<std::size_t>(spec)].symbols) {
                std::optional<LircSymbol> symbol = this->symbol(stream);
                if (!symbol)
                    return fail("symbols that hold more than durations");
                set.push_back(std::move(*symbol));
            }
            setOfSpec_[static_cast<std::size_t>(spec)] = static_cast<int>(s.sets.size());
            s.sets.push_back(std::move(set));
        }
        const std::vector<LircSymbol> top = s.sets[0];
        const auto pulseSpace = [](const LircSymbol& sym) {
            return sym.size() == 2 && sym[0].mark && !sym[1].mark;
        };
        const bool allPulseSpace = std::all_of(top.begin(), top.end(), pulseSpace);
        const auto halves = [](const LircSymbol& sym) {
            return sym.size() == 2 && sym[0].mark != sym[1].mark &&
                   near(sym[0].micros, sym[1].micros);
        };
        if (top.size() == 2 && allPulseSpace) {
            s.coding = LircCoding::SpaceEnc;
            s.nominal[kZeroPulse] = top[0][0].micros;
            s.nominal[kZeroSpace] = top[0][1].micros;
            s.nominal[kOnePulse] = top[1][0].micros;
            s.nominal[kOneSpace] = top[1][1].micros;
            if (near(top[0][0].micros, top[1][0].micros) &&
                near(top[0][1].micros, top[1][1].micros))
                return fail("two symbols alike");
            s.setBits.push_back({{false}, {true}});
        } else if (top.size() == 4 && allPulseSpace) {
            s.coding = LircCoding::Rcmm;
            constexpr LircTiming pulses[] = {kZeroPulse, kOnePulse, kTwoPulse, kThreePulse};
            constexpr LircTiming spaces[] = {kZeroSpace, kOneSpace, kTwoSpace, kThreeSpace};
            for (std::size_t k = 0; k < 4; ++k) {
                s.nominal[pulses[k]] = top[k][0].micros;
                s.nominal[spaces[k]] = top[k][1].micros;
            }
            s.setBits.push_back({{false, false}, {false, true}, {true, false}, {true, true}});
        } else if (top.size() == 2 && halves(top[0]) && halves(top[1]) &&
                   top[0][0].mark != top[1][0].mark && near(top[0][0].micros, top[1][0].micros)) {
            s.coding = LircCoding::Biphase;
            s.nominal[kHalfPulse] = s.nominal[kHalfSpace] = top[0][0].micros;
            // LIRC's 1 is a space then a pulse.
            s.setBits.push_back({{!top[0][0].mark}, {!top[1][0].mark}});
        } else {
            return fail(top.size() == 2 || top.size() == 4
                            ? "symbols that are not a pulse and a space each, nor bi-phase"
                            : "symbols of more than two bits each");
        }
        // Bi-phase bits of twice the width (RC6's trailer bit), which MCE writes as fixed
        // durations: a set of them where no bit spec within the frame makes one.
        if (s.coding == LircCoding::Biphase && s.sets.size() == 1) {
            std::vector<LircSymbol> doubled = top;
            for (LircSymbol& sym : doubled)
                for (LircPart& part : sym)
                    part.micros *= 2;
            s.sets.push_back(std::move(doubled));
        }
        // A bit spec within the frame: bi-phase bits of twice the width.
        for (std::size_t k = 1; k < s.sets.size(); ++k) {
            const std::vector<LircSymbol>& set = s.sets[k];
            bool doubled = s.coding == LircCoding::Biphase && set.size() == 2;
            for (std::size_t i = 0; doubled && i < 2; ++i)
                doubled = set[i].size() == 2 && set[i][0].mark == top[i][0].mark &&
                          set[i][1].mark == top[i][1].mark &&
                          near(set[i][0].micros, 2 * top[i][0].micros) &&
                          near(set[i][1].micros, 2 * top[i][1].micros);
            if (!doubled)
                return fail("bit fields of two timings");
            s.setBits.push_back(s.setBits[0]);
        }
        return true;
    }

    // --- The frame ----------------------------------------------------------------------------

    // Whether a field's value differs from code to code of one device: whether it holds the
    // function (F), a toggled or assigned value, or a definition of them.
    bool varies(int index, int depth) const
    {
        if (index < 0 || depth > 64)
            return index >= 0;
        const Expr& e = t_.exprs[static_cast<std::size_t>(index)];
        if (e.op == Op::Name) {
            const irp::Slot& slot = t_.slots[static_cast<std::size_t>(e.number)];
            if (slot.kind == irp::SlotKind::Definition)
                return varies(slot.definition, depth + 1);
            if (slot.kind == irp::SlotKind::Variable)
                return true;
            const irp::ParameterSpec& p = t_.parameters[static_cast<std::size_t>(slot.parameter)];
            return p.name == "F" || p.memory;
        }
        return varies(e.a, depth + 1) || varies(e.b, depth + 1) || varies(e.c, depth + 1);
    }

    // Whether the field is the toggle alone: T:1.
    bool isToggle(const Piece& p) const
    {
        const Expr& e = t_.exprs[static_cast<std::size_t>(p.expr)];
        const Expr& value = t_.exprs[static_cast<std::size_t>(e.a)];
        return toggleSlot_ >= 0 && !e.complement && !e.reversed && e.c < 0 &&
               value.op == Op::Name && value.number == toggleSlot_ && p.symbols == 1;
    }

    bool mentions(int index, int slot, int depth) const
    {
        if (index < 0 || depth > 64)
            return false;
        const Expr& e = t_.exprs[static_cast<std::size_t>(index)];
        if (e.op == Op::Name) {
            const irp::Slot& s = t_.slots[static_cast<std::size_t>(e.number)];
            return e.number == slot ||
                   (s.kind == irp::SlotKind::Definition && mentions(s.definition, slot, depth + 1));
        }
        return mentions(e.a, slot, depth + 1) || mentions(e.b, slot, depth + 1) ||
               mentions(e.c, slot, depth + 1);
    }

    struct Bit {
        int set = 0;
        int constant = -1; // a fixed duration read as this symbol
        bool varies = false;
        bool toggle = false;
        int bits = 1;
    };
    // A run of fixed durations, merged where alike, between the frame's fields.
    using Run = std::vector<LircPart>;

    static void addPart(Run& run, LircPart part)
    {
        if (!run.empty() && run.back().mark == part.mark)
            run.back().micros += part.micros;
        else
            run.push_back(part);
    }

    bool frame(LircShape& s)
    {
        // Runs of fixed durations and groups of bits between them, in order; then the gap.
        std::vector<Run> runs(1);
        std::vector<std::vector<Bit>> groups;
        std::vector<Piece> pieces = first_;
        double extent = 0;
        while (!pieces.empty() && pieces.back().kind != Piece::Field) {
            if (pieces.back().kind == Piece::Extent && extent == 0)
                extent = pieces.back().part.micros;
            else if (pieces.back().kind == Piece::Extent)
                return fail("two extents in a frame");
            else if (pieces.back().part.mark)
                break;
            else if (extent == 0)
                s.gapMicros += pieces.back().part.micros;
            pieces.pop_back();
        }
        if (extent > 0) {
            s.constLength = true;
            s.gapMicros = extent;
        }
        if (s.gapMicros <= 0)
            return fail("no gap after its frame");
        // runs[0] is the lead-in, runs[i] follows groups[i - 1]: fields with nothing between
        // them are one group.
        int toggles = 0;
        for (const Piece& p : pieces) {
            if (p.kind == Piece::Extent)
                return fail("an extent within its frame");
            if (p.kind == Piece::Fixed) {
                addPart(runs.back(), p.part);
                continue;
            }
            if (groups.empty() || !runs.back().empty()) {
                groups.emplace_back();
                runs.emplace_back();
            }
            const int set = setOfSpec_[static_cast<std::size_t>(p.spec)];
            const bool varies = this->varies(p.expr, 0);
            const bool toggle = isToggle(p);
            toggles += toggleSlot_ >= 0 && mentions(p.expr, toggleSlot_, 0) ? 1 : 0;
            for (int k = 0; k < p.symbols; ++k)
                groups.back().push_back(
                    {set, -1, varies, toggle, s.coding == LircCoding::Rcmm ? 2 : 1});
        }
        std::vector<Run>& between = runs;

        // Bi-phase: a fixed pair of halves between or after the fields is a bit of its own
        // (MCE's trailer bit, sent as -2,2).
        if (s.coding == LircCoding::Biphase) {
            for (std::size_t r = 1; r < between.size(); ++r) {
                const Run& run = between[r];
                const int constant = constantSymbol(s, run);
                if (constant < 0)
                    continue;
                const int set = constant >> 8;
                groups[r - 1].push_back({set, constant & 0xFF, false, false, 1});
                between[r].clear();
                if (r + 1 < between.size()) { // the next group joins this one
                    groups[r - 1].insert(groups[r - 1].end(), groups[r].begin(), groups[r].end());
                    groups.erase(groups.begin() + static_cast<long>(r));
                    between.erase(between.begin() + static_cast<long>(r));
                    --r;
                }
            }
        }

        // The lead-in: a header, a plead, or both.
        Run lead = between.front();
        while (!lead.empty() && !lead.front().mark)
            lead.erase(lead.begin()); // silence before the first pulse
        if (lead.size() >= 2) {
            s.header = true;
            s.nominal[kHeadPulse] = lead[0].micros;
            s.nominal[kHeadSpace] = lead[1].micros;
            lead.erase(lead.begin(), lead.begin() + 2);
        }
        if (lead.size() == 1) {
            s.plead = true;
            s.nominal[kLead] = lead[0].micros;
        } else if (!lead.empty()) {
            return fail("a lead-in of more than a header and a pulse");
        }
        // The end: a trailing pulse, and a space and pulse after it (the foot).
        Run tail = between.back();
        if (tail.size() == 1 && tail[0].mark) {
            s.ptrail = true;
            s.nominal[kTrail] = tail[0].micros;
        } else if (tail.size() == 3 && tail[0].mark) {
            s.ptrail = s.foot = true;
            s.nominal[kTrail] = tail[0].micros;
            s.nominal[kFootSpace] = tail[1].micros;
            s.nominal[kFootPulse] = tail[2].micros;
        } else if (!tail.empty()) {
            return fail("durations after its fields other than a pulse, a space and a pulse");
        }
        if (!s.ptrail && s.coding == LircCoding::SpaceEnc) {
            const std::vector<LircSymbol> top = s.sets[0];
            if (near(top[0][0].micros, top[1][0].micros))
                return fail("a last bit whose space runs into the gap");
        }

        // Between groups: a pulse and a space, pre (after pre_data) or post (before post_data).
        const auto constantGroup = [](const std::vector<Bit>& group) {
            return std::none_of(group.begin(), group.end(), [](const Bit& b) { return b.varies; });
        };
        const auto count = [](const std::vector<Bit>& group) {
            int n = 0;
            for (const Bit& b : group)
                n += b.bits;
            return n;
        };
        const auto pair = [](const Run& run) {
            return run.size() == 2 && run[0].mark && !run[1].mark;
        };
        std::vector<Bit> bits;
        if (groups.size() > 3)
            return fail("more pulses between its fields than pre and post");
        std::size_t g = 0;
        if (groups.size() >= 2) {
            if (!pair(between[1]))
                return fail("durations between its fields other than a pulse and a space");
            if (constantGroup(groups[0])) {
                s.pre = true;
                s.preBits = count(groups[0]);
                s.nominal[kPrePulse] = between[1][0].micros;
                s.nominal[kPreSpace] = between[1][1].micros;
                bits = groups[0];
                g = 1;
            }
        }
        if (groups.size() == 3 && !s.pre)
            return fail("a pulse and a space between fields that vary");
        const std::size_t last = groups.size() - 1;
        if (groups.size() - g == 2) {
            if (!pair(between[last]))
                return fail("durations between its fields other than a pulse and a space");
            if (!constantGroup(groups[last]))
                return fail("a pulse and a space between fields that vary");
            s.post = true;
            s.nominal[kPostPulse] = between[last][0].micros;
            s.nominal[kPostSpace] = between[last][1].micros;
        }
        std::vector<Bit> data = groups[g];
        std::vector<Bit> post = s.post ? groups[last] : std::vector<Bit>{};
        if (s.coding != LircCoding::Biphase && !s.pre && !s.post) {
            // The device's fields at either end are pre_data and post_data.
            std::size_t from = 0;
            while (from < data.size() && !data[from].varies)
                ++from;
            std::size_t to = data.size();
            while (to > from && !data[to - 1].varies)
                --to;
            if (from < to) {
                bits.assign(data.begin(), data.begin() + static_cast<long>(from));
                s.preBits = count(bits);
                post.assign(data.begin() + static_cast<long>(to), data.end());
                data = std::vector<Bit>(data.begin() + static_cast<long>(from),
                                        data.begin() + static_cast<long>(to));
            }
        }
        s.postBits = count(post);
        s.dataBits = count(data);
        if (s.dataBits == 0)
            return fail("no bits of its own in a code");
        bits.insert(bits.end(), data.begin(), data.end());
        bits.insert(bits.end(), post.begin(), post.end());
        if (s.allBits() > kMostBits)
            return fail("more than 64 bits, a LIRC code's most");

        // The elements to read a frame's bits by, and each bit's width and toggle.
        for (std::size_t r = 0; r < between.size(); ++r) {
            // Which line sends each fixed duration: the lead-in's header and plead (after any
            // silence), pre or post between fields, ptrail and foot at the end.
            std::vector<LircTiming> lines;
            if (r == 0) {
                std::size_t silent = 0;
                while (silent < between[0].size() && !between[0][silent].mark)
                    ++silent;
                lines.assign(silent, kLircTimings);
                if (s.header)
                    lines.insert(lines.end(), {kHeadPulse, kHeadSpace});
                if (s.plead)
                    lines.push_back(kLead);
            } else if (r + 1 == between.size()) {
                lines = {kTrail, kFootSpace, kFootPulse};
            } else if (s.pre && r == 1) {
                lines = {kPrePulse, kPreSpace};
            } else {
                lines = {kPostPulse, kPostSpace};
            }
            for (std::size_t i = 0; i < between[r].size(); ++i)
                s.frame.push_back(
                    {true, between[r][i], -1, -1, i < lines.size() ? lines[i] : kLircTimings});
            if (r < groups.size())
                for (const Bit& b : groups[r])
                    s.frame.push_back({false, {}, b.set, b.constant, kLircTimings});
        }
        int at = 0;
        for (const Bit& b : bits) {
            s.doubleWidth.push_back(b.set != 0);
            if (b.toggle && toggles == 1)
                s.toggleBit = at;
            at += b.bits;
        }
        if (s.coding == LircCoding::Rcmm)
            s.doubleWidth.assign(static_cast<std::size_t>(s.allBits()), false);
        return true;
    }

    // The symbol (set << 8 | index) of the bi-phase sets that a run of fixed durations is.
    static int constantSymbol(const LircShape& s, const Run& run)
    {
        for (std::size_t set = 0; set < s.sets.size(); ++set)
            for (std::size_t k = 0; k < s.sets[set].size(); ++k) {
                const LircSymbol& sym = s.sets[set][k];
                if (sym.size() == run.size() && std::equal(sym.begin(), sym.end(), run.begin(),
                                                           [](const auto& a, const auto& b) {
                                                               return a.mark == b.mark &&
                                                                      near(a.micros, b.micros);
                                                           }))
                    return static_cast<int>(set << 8 | k);
            }
        return -1;
    }

    // --- Repeats ------------------------------------------------------------------------------

    bool repeats(LircShape& s)
    {
        if (leadInOnce_) {
            // The repeated frame is the first without its lead-in, which must be the header.
            Run lead;
            for (const Piece& p : first_) {
                if (p.kind != Piece::Fixed)
                    break;
                addPart(lead, p.part);
            }
            const std::size_t leadPieces = static_cast<std::size_t>(
                std::find_if(first_.begin(), first_.end(),
                             [](const Piece& p) { return p.kind != Piece::Fixed; }) -
                first_.begin());
            std::vector<Piece> ownLead;
            for (const Piece& p : again_) {
                if (p.kind != Piece::Fixed)
                    break;
                ownLead.push_back(p);
            }
            if (!s.header || s.plead || lead.size() != 2 || !ownLead.empty() || leadPieces == 0)
                return fail("a lead-in before its first frame other than a header");
            s.repeat = LircRepeat::FrameWithoutHeader;
            return true;
        }
        if (!dittoed_)
            return true;
        // A ditto: [the header] a pulse and a space (or one bit of the device), [ptrail], gap.
        std::vector<Piece> pieces = again_;
        double extent = 0;
        double gap = 0;
        while (!pieces.empty() && pieces.back().kind != Piece::Field &&
               !(pieces.back().kind == Piece::Fixed && pieces.back().part.mark)) {
            if (pieces.back().kind == Piece::Extent)
                extent = pieces.back().part.micros;
            else if (extent == 0)
                gap += pieces.back().part.micros;
            pieces.pop_back();
        }
        s.dittoConstLength = extent > 0;
        s.dittoGapMicros = extent > 0 ? extent : gap;
        if (s.dittoGapMicros <= 0)
            return fail("no gap after its repeat frame");
        if (s.ptrail) {
            if (pieces.empty() || pieces.back().kind != Piece::Fixed ||
                !near(pieces.back().part.micros, s.nominal[kTrail]))
                return fail("a repeat frame that ends otherwise than its frame");
            pieces.pop_back();
        }
        for (const Piece& p : pieces)
            if (p.kind == Piece::Field && (varies(p.expr, 0) || p.symbols != 1))
                return fail("a repeat frame that is neither its frame nor a ditto");
        // What is left: [header] pair, the pair two fixed durations or one bit.
        std::vector<Piece> rest = pieces;
        const auto isHeader = [&](std::size_t at) {
            return s.header && rest.size() >= at + 2 && rest[at].kind == Piece::Fixed &&
                   rest[at + 1].kind == Piece::Fixed && rest[at].part.mark &&
                   !rest[at + 1].part.mark && near(rest[at].part.micros, s.nominal[kHeadPulse]) &&
                   near(rest[at + 1].part.micros, s.nominal[kHeadSpace]);
        };
        const auto isPair = [&](std::size_t at) {
            if (rest.size() == at + 1 && rest[at].kind == Piece::Field)
                return s.coding == LircCoding::SpaceEnc;
            return rest.size() == at + 2 && rest[at].kind == Piece::Fixed &&
                   rest[at + 1].kind == Piece::Fixed && rest[at].part.mark &&
                   !rest[at + 1].part.mark;
        };
        if (isHeader(0) && rest.size() > 2 && isPair(2)) {
            s.repeatHeader = true;
            rest.erase(rest.begin(), rest.begin() + 2);
        } else if (!isPair(0)) {
            return fail("a repeat frame that is neither its frame nor a ditto LIRC sends");
        }
        if (rest[0].kind == Piece::Fixed) {
            s.nominal[kRepeatPulse] = rest[0].part.micros - (s.plead ? s.nominal[kLead] : 0);
            s.nominal[kRepeatSpace] = rest[1].part.micros;
            if (s.nominal[kRepeatPulse] <= 0)
                return fail("a repeat frame shorter than its plead");
        }
        // (A ditto of one bit of the device takes its durations from the codes.)
        s.repeat = LircRepeat::Ditto;
        return true;
    }
};

// Each entry's description, worked out the first time it is asked for: a conversion lays out
// only the protocols its codes are.
class Descriptions {
public:
    explicit Descriptions(std::span<const protocols::TableEntry> table)
        : table_(table)
        , made_(std::make_unique<std::once_flag[]>(table.size()))
        , shapes_(table.size())
        , whyNot_(table.size())
    {
    }

    LircDescription at(std::size_t i)
    {
        std::call_once(made_[i], [&] { describe(i); });
        if (shapes_[i])
            return {&*shapes_[i], {}};
        return {nullptr, whyNot_[i]};
    }

private:
    void describe(std::size_t i)
    {
        const protocols::TableEntry& entry = table_[i];
        if (const irp::Protocol* protocol = entry.protocol(); protocol == nullptr) {
            whyNot_[i] = "its IRP does not parse";
        } else if (!entry.decodeAs.empty()) {
            whyNot_[i] = "its codes are named as " + entry.decodeAs + "'s";
        } else if (protocol->carrierHz() <= 0) {
            whyNot_[i] = "it is sent without a carrier";
        } else {
            shapes_[i] = lircShapeOf(*protocol, entry.name, whyNot_[i]);
        }
    }

    std::span<const protocols::TableEntry> table_;
    std::unique_ptr<std::once_flag[]> made_;
    std::vector<std::optional<LircShape>> shapes_;
    std::vector<std::string> whyNot_;
};

} // namespace

std::optional<LircShape> lircShapeOf(const irp::Protocol& protocol, const std::string& name,
                                     std::string& whyNot)
{
    Analysis analysis(protocol.tree());
    std::optional<LircShape> shape = analysis.shape(name);
    whyNot = std::move(analysis.why);
    return shape;
}

LircDescription lircDescriptionAt(std::size_t place)
{
    static Descriptions descriptions(protocols::protocolTable());
    if (place >= protocols::protocolTable().size())
        return {nullptr, "it is not in the protocol table"};
    return descriptions.at(place);
}

LircDescription lircDescription(std::string_view protocol)
{
    const protocols::TableEntry* entry = protocols::findTableProtocol(protocol);
    if (entry == nullptr)
        return {nullptr, "it is not in the protocol table"};
    return lircDescriptionAt(static_cast<std::size_t>(entry - protocols::protocolTable().data()));
}

std::optional<std::vector<bool>>
lircFrameBits(const LircShape& shape, std::span<const std::uint32_t> durations, double relative)
{
    std::vector<bool> bits;
    std::size_t at = 0; // the duration being read
    double used = 0;    // how much of it is read
    double error = 0;   // how far the durations read whole are from the symbols' ends
    const auto level = [&](std::size_t i) { return i % 2 == 0; };
    // Takes `part` from the durations; false where it is not there.
    const auto take = [&](const LircPart& part, bool mustEnd) {
        if (at >= durations.size() || level(at) != part.mark)
            return false;
        const double slack =
            relative > 0 ? std::max(kMeasuredSlackMicros, relative * part.micros) : kSlackMicros;
        const double left = durations[at] - used;
        if (left + slack < part.micros)
            return false;
        used += part.micros;
        if (durations[at] - used <= slack) {
            error += std::abs(durations[at] - used);
            ++at;
            used = 0;
            return true;
        }
        return !mustEnd;
    };
    // A pulse and a space a symbol, nothing joined to them but the last bit's space to the
    // gap: each pair of durations is the symbol it is nearest.
    if (shape.coding != LircCoding::Biphase && !shape.plead) {
        const auto slackOf = [&](double micros) {
            return relative > 0 ? std::max(kMeasuredSlackMicros, relative * micros) : kSlackMicros;
        };
        const auto near = [&](std::size_t i, double micros) {
            return i < durations.size() && std::abs(durations[i] - micros) <= slackOf(micros);
        };
        const std::vector<LircSymbol>& set = shape.sets[0];
        for (std::size_t e = 0; e < shape.frame.size(); ++e) {
            const LircElement& element = shape.frame[e];
            if (element.fixed) {
                if (at == 0 && !element.part.mark)
                    continue; // silence before the first pulse
                if (level(at) != element.part.mark || !near(at, element.part.micros))
                    return std::nullopt;
                ++at;
                continue;
            }
            if (at + 1 >= durations.size() || !level(at))
                return std::nullopt;
            const bool last = e + 1 == shape.frame.size(); // its space runs into the gap
            std::size_t chosen = set.size();
            double least = 0;
            for (std::size_t k = 0; k < set.size(); ++k) {
                if (!near(at, set[k][0].micros) || (!last && !near(at + 1, set[k][1].micros)) ||
                    (last && durations[at + 1] + slackOf(set[k][1].micros) < set[k][1].micros))
                    continue;
                const double off = std::abs(durations[at] - set[k][0].micros) +
                                   (last ? 0 : std::abs(durations[at + 1] - set[k][1].micros));
                if (chosen == set.size() || off < least) {
                    chosen = k;
                    least = off;
                }
            }
            if (chosen == set.size())
                return std::nullopt;
            for (const bool bit : shape.setBits[0][chosen])
                bits.push_back(bit);
            at += last ? 1 : 2;
        }
        if (static_cast<int>(bits.size()) != shape.allBits())
            return std::nullopt;
        return bits;
    }
    for (const LircElement& element : shape.frame) {
        if (element.fixed) {
            // Silence before the first pulse is not rendered.
            if (at == 0 && used == 0 && !element.part.mark)
                continue;
            if (!take(element.part, false))
                return std::nullopt;
            continue;
        }
        const std::vector<LircSymbol>& set = shape.sets[static_cast<std::size_t>(element.set)];
        // Of the symbols that fit, the one that ends nearest where a duration ends.
        int chosen = -1;
        bool chosenEnds = false;
        double chosenError = 0;
        std::size_t chosenAt = 0;
        double chosenUsed = 0;
        for (std::size_t k = 0; k < set.size(); ++k) {
            if (element.constant >= 0 && static_cast<int>(k) != element.constant)
                continue;
            const std::size_t startAt = at;
            const double startUsed = used;
            error = 0;
            bool fits = true;
            for (std::size_t i = 0; fits && i < set[k].size(); ++i) {
                if (at == 0 && used == 0 && !set[k][i].mark && bits.empty() && i == 0)
                    continue; // a leading space, not rendered
                const bool next = i + 1 < set[k].size();
                fits = take(set[k][i], next && set[k][i + 1].mark != set[k][i].mark);
            }
            const bool ends = used == 0;
            if (fits && (chosen < 0 || (ends && (!chosenEnds || error < chosenError)))) {
                chosen = static_cast<int>(k);
                chosenEnds = ends;
                chosenError = error;
                chosenAt = at;
                chosenUsed = used;
            }
            at = startAt;
            used = startUsed;
        }
        if (chosen < 0)
            return std::nullopt;
        at = chosenAt;
        used = chosenUsed;
        for (const bool bit :
             shape.setBits[static_cast<std::size_t>(element.set)][static_cast<std::size_t>(chosen)])
            bits.push_back(bit);
    }
    if (static_cast<int>(bits.size()) != shape.allBits())
        return std::nullopt;
    return bits;
}

} // namespace tavrel
