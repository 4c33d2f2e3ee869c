// A protocol remote is a list of LIRC parameters (header, one, zero, ptrail, repeat, gap ...)
// and a number for each code. Which lines a protocol needs, and where each code's bits stand,
// come from its IRP (lirc/LircShape.h); each code's bits are read from the protocol's own
// rendering of its decode. The timings come from the codes: each is laid side by side with
// the frames LIRC would send for its number, duration by duration, and every timing is given
// the value that sends back the durations it makes, where one value does.
#include "lirc/LircCompact.h"

#include "lirc/LircShape.h"
#include "protocols/Decode.h"
#include "signal/Durations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tavrel {

namespace {

// One duration LIRC sends: the sum of up to three timings, each `count` times (a run of half
// bits, a plead and the pulse of the bit after it).
struct Term {
    LircTiming timing;
    std::uint32_t count;
};
struct Run {
    bool mark = false;
    std::array<Term, 3> terms{};
    std::uint8_t size = 0;
};
using Model = std::vector<Run>;

// The runs LIRC sends for a sequence of timings: alike levels joined, a space before the first
// pulse left out (LIRC leaves it out too).
class Builder {
public:
    explicit Builder(std::size_t runs) { model_.reserve(runs); }
    void add(bool mark, LircTiming timing, std::uint32_t count = 1)
    {
        if (model_.empty() && !mark)
            return;
        if (model_.empty() || model_.back().mark != mark)
            model_.push_back({mark, {}, 0});
        Run& run = model_.back();
        for (std::uint8_t i = 0; i < run.size; ++i)
            if (run.terms[i].timing == timing) {
                run.terms[i].count += count;
                return;
            }
        if (run.size == run.terms.size()) {
            ok_ = false;
            return;
        }
        run.terms[run.size++] = {timing, count};
    }
    std::optional<Model> take()
    {
        if (!ok_ || model_.empty())
            return std::nullopt;
        return std::move(model_);
    }

private:
    Model model_;
    bool ok_ = true;
};

void addBits(Builder& b, const LircShape& shape, const std::vector<bool>& bits, std::size_t from,
             std::size_t to)
{
    switch (shape.coding) {
    case LircCoding::SpaceEnc:
        for (std::size_t i = from; i < to; ++i) {
            b.add(true, bits[i] ? kOnePulse : kZeroPulse);
            b.add(false, bits[i] ? kOneSpace : kZeroSpace);
        }
        break;
    case LircCoding::Rcmm:
        for (std::size_t i = from; i + 1 < to; i += 2) {
            constexpr LircTiming pulses[] = {kZeroPulse, kOnePulse, kTwoPulse, kThreePulse};
            constexpr LircTiming spaces[] = {kZeroSpace, kOneSpace, kTwoSpace, kThreeSpace};
            const std::size_t symbol = (bits[i] ? 2u : 0u) + (bits[i + 1] ? 1u : 0u);
            b.add(true, pulses[symbol]);
            b.add(false, spaces[symbol]);
        }
        break;
    case LircCoding::Biphase:
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t halves = shape.doubleWidth[i] ? 2 : 1;
            b.add(!bits[i], bits[i] ? kHalfSpace : kHalfPulse, halves); // a 1: a space first
            b.add(bits[i], bits[i] ? kHalfPulse : kHalfSpace, halves);
        }
        break;
    }
}

// A frame as LIRC sends it for a code of `bits`, with or without its header.
std::optional<Model> frameModel(const LircShape& shape, const std::vector<bool>& bits,
                                bool withHeader)
{
    Builder b(2 * bits.size() + 8);
    if (shape.header && withHeader) {
        b.add(true, kHeadPulse);
        b.add(false, kHeadSpace);
    }
    if (shape.plead)
        b.add(true, kLead);
    const auto pre = static_cast<std::size_t>(shape.preBits);
    const auto data = pre + static_cast<std::size_t>(shape.dataBits);
    addBits(b, shape, bits, 0, pre);
    if (shape.pre) {
        b.add(true, kPrePulse);
        b.add(false, kPreSpace);
    }
    addBits(b, shape, bits, pre, data);
    if (shape.post) {
        b.add(true, kPostPulse);
        b.add(false, kPostSpace);
    }
    addBits(b, shape, bits, data, bits.size());
    if (shape.ptrail)
        b.add(true, kTrail);
    if (shape.foot) {
        b.add(false, kFootSpace);
        b.add(true, kFootPulse);
    }
    return b.take();
}

// LIRC's repeat line as sent: [the header] [the plead] the repeat pulse and space [ptrail].
std::optional<Model> dittoModel(const LircShape& shape)
{
    Builder b(6);
    if (shape.repeatHeader) {
        b.add(true, kHeadPulse);
        b.add(false, kHeadSpace);
    }
    if (shape.plead)
        b.add(true, kLead);
    b.add(true, kRepeatPulse);
    b.add(false, kRepeatSpace);
    if (shape.ptrail)
        b.add(true, kTrail);
    return b.take();
}

// The durations a timing makes, each `count` times the timing: what a value for it must
// meet, gathered as they are seen.
class Seen {
public:
    void emplace_back(std::uint32_t count, std::uint32_t d)
    {
        if (count == 0)
            return;
        micros_ += d;
        counts_ += count;
        if (count == 1) { // most are: their least and most bound the value alone
            least_ = std::min(least_, d);
            most_ = std::max(most_, d);
            return;
        }
        add(count, d);
    }
    bool empty() const { return counts_ == 0; }
    void merge(const Seen& other)
    {
        micros_ += other.micros_;
        counts_ += other.counts_;
        least_ = std::min(least_, other.least_);
        most_ = std::max(most_, other.most_);
        if (!other.any_)
            return;
        any_ = true;
        high_ = std::min(high_, other.high_);
        low_ = std::max(low_, other.low_);
        nearHigh_ = std::min(nearHigh_, other.nearHigh_);
        nearLow_ = std::max(nearLow_, other.nearLow_);
    }
    // Whether one value is within 40 us of every duration it made.
    bool withinAUnit() const
    {
        const Seen all = folded();
        return !all.any_ || all.nearLow_ <= all.nearHigh_;
    }

    // The value LIRC is to send for the timing: the largest v with d - 40 < count * v <= d
    // for every duration d it made, so that each encodes back to exactly d; where no value
    // does, the middle of those within 40 us of every d (count * v); where none is, the
    // mean; `nominal` where the timing made none.
    std::uint32_t fitted(std::uint32_t nominal) const
    {
        const Seen all = folded();
        if (!all.any_)
            return nominal;
        if (all.low_ <= all.high_)
            return static_cast<std::uint32_t>(all.high_);
        if (all.nearLow_ <= all.nearHigh_)
            return static_cast<std::uint32_t>((all.nearLow_ + all.nearHigh_) / 2);
        return static_cast<std::uint32_t>((micros_ + counts_ / 2) / counts_);
    }

private:
    void add(std::uint32_t count, std::uint32_t d)
    {
        any_ = true;
        high_ = std::min<std::uint64_t>(high_, d / count);
        if (d >= kUnitMicros)
            low_ = std::max<std::uint64_t>(low_, (d - kUnitMicros) / count + 1);
        nearHigh_ = std::min<std::uint64_t>(nearHigh_, (std::uint64_t{d} + kUnitMicros) / count);
        if (d > kUnitMicros)
            nearLow_ = std::max<std::uint64_t>(nearLow_, (d - kUnitMicros + count - 1) / count);
    }
    // The bounds with the single durations' least and most among them.
    Seen folded() const
    {
        Seen all = *this;
        if (least_ <= most_) {
            all.add(1, least_);
            all.add(1, most_);
        }
        return all;
    }

    bool any_ = false; // of those made `count` times, count above 1
    std::uint64_t high_ = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t low_ = 1;
    std::uint64_t nearHigh_ = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t nearLow_ = 1;
    std::uint32_t least_ = std::numeric_limits<std::uint32_t>::max(); // of those made once
    std::uint32_t most_ = 0;
    std::uint64_t micros_ = 0;
    std::uint64_t counts_ = 0;
};

// A frame as sent, for the gap: how many times each timing is sent in its runs (but a last
// space that runs into the gap), that space, what the code has there (the gap, or that space
// and the gap together), and whether it is a ditto.
struct SentFrame {
    std::array<std::uint16_t, kLircTimings> counts{};
    Run last; // of no terms where the frame ends in a pulse
    std::uint32_t gapRun = 0;
    bool ditto = false;
};

struct CodeNumber {
    std::string name;
    std::uint64_t value = 0;
    bool toggled = false; // its toggle bit is not the one LIRC sends at a first press
};

std::uint64_t numberOf(const std::vector<bool>& bits, std::size_t from, std::size_t to)
{
    std::uint64_t value = 0;
    for (std::size_t i = from; i < to; ++i)
        value = value << 1 | (bits[i] ? 1u : 0u);
    return value;
}

std::string hex(std::uint64_t value, int bits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", std::max(1, (bits + 3) / 4),
                  static_cast<unsigned long long>(value));
    return text;
}

std::string line(std::string_view key, std::uint64_t a)
{
    char text[64];
    std::snprintf(text, sizeof text, "  %-12.*s%5llu\n", static_cast<int>(key.size()), key.data(),
                  static_cast<unsigned long long>(a));
    return text;
}

std::string line(std::string_view key, std::uint32_t a, std::uint32_t b)
{
    char text[64];
    std::snprintf(text, sizeof text, "  %-12.*s%5u %5u\n", static_cast<int>(key.size()), key.data(),
                  a, b);
    return text;
}

std::string hexLine(std::string_view key, std::uint64_t value, int bits)
{
    std::string text = "  " + std::string(key);
    text.resize(std::max<std::size_t>(text.size() + 1, 17), ' ');
    return text + hex(value, bits) + "\n";
}

// Everything a remote's text needs once its timings are known.
struct Remote {
    const LircShape* shape = nullptr;
    std::array<std::uint32_t, kLircTimings> value{};
    std::vector<CodeNumber> codes;
    std::uint64_t pre = 0;
    std::uint64_t post = 0;
    std::uint32_t minRepeat = 0;
    bool toggles = false; // every toggle bit as LIRC sends it at a first press: LIRC toggles it
};

std::string remoteText(const Remote& remote, const std::string& name, std::uint32_t hz,
                       bool constLength, std::uint32_t gap, std::uint32_t repeatGap)
{
    const LircShape& shape = *remote.shape;
    const auto& v = remote.value;
    const bool rc6 = std::find(shape.doubleWidth.begin(), shape.doubleWidth.end(), true) !=
                     shape.doubleWidth.end();
    std::string flags = shape.coding == LircCoding::SpaceEnc ? "SPACE_ENC"
                        : shape.coding == LircCoding::Rcmm   ? "RCMM"
                        : rc6                                ? "RC6"
                                                             : "RC5";
    if (constLength)
        flags += "|CONST_LENGTH";
    if (shape.repeat == LircRepeat::FrameWithoutHeader)
        flags += "|NO_HEAD_REP";
    if (shape.repeatHeader)
        flags += "|REPEAT_HEADER";

    std::string text = "\nbegin remote\n\n  name  " + name + "\n";
    text += line("bits", static_cast<std::uint64_t>(shape.dataBits));
    text += "  flags " + flags + "\n";
    text += line("eps", 30) + line("aeps", 100) + "\n";
    if (shape.header)
        text += line("header", v[kHeadPulse], v[kHeadSpace]);
    if (shape.coding == LircCoding::Biphase) {
        text += line("one", v[kHalfPulse], v[kHalfSpace]);
        text += line("zero", v[kHalfPulse], v[kHalfSpace]);
    } else {
        text += line("one", v[kOnePulse], v[kOneSpace]);
        text += line("zero", v[kZeroPulse], v[kZeroSpace]);
    }
    if (shape.coding == LircCoding::Rcmm) {
        text += line("two", v[kTwoPulse], v[kTwoSpace]);
        text += line("three", v[kThreePulse], v[kThreeSpace]);
    }
    if (shape.ptrail)
        text += line("ptrail", v[kTrail]);
    if (shape.plead)
        text += line("plead", v[kLead]);
    if (shape.foot)
        text += line("foot", v[kFootPulse], v[kFootSpace]);
    if (shape.pre)
        text += line("pre", v[kPrePulse], v[kPreSpace]);
    if (shape.post)
        text += line("post", v[kPostPulse], v[kPostSpace]);
    if (shape.repeat == LircRepeat::Ditto)
        text += line("repeat", v[kRepeatPulse], v[kRepeatSpace]);
    if (shape.preBits > 0) {
        text += line("pre_data_bits", static_cast<std::uint64_t>(shape.preBits));
        text += hexLine("pre_data", remote.pre, shape.preBits);
    }
    if (shape.postBits > 0) {
        text += line("post_data_bits", static_cast<std::uint64_t>(shape.postBits));
        text += hexLine("post_data", remote.post, shape.postBits);
    }
    text += line("gap", gap);
    if (repeatGap != 0)
        text += line("repeat_gap", repeatGap);
    if (remote.minRepeat > 0)
        text += line("min_repeat", remote.minRepeat);
    const int allBits = shape.allBits();
    text += hexLine("toggle_bit_mask",
                    remote.toggles ? std::uint64_t{1} << (allBits - 1 - shape.toggleBit) : 0, 1);
    if (rc6) {
        std::uint64_t mask = 0;
        for (int i = 0; i < allBits; ++i)
            if (shape.doubleWidth[static_cast<std::size_t>(i)])
                mask |= std::uint64_t{1} << (allBits - 1 - i);
        text += hexLine("rc6_mask", mask, 1);
    }
    text += line("frequency", hz);
    text += "\n      begin codes\n";
    const int digits = std::max(1, (shape.dataBits + 3) / 4);
    for (const CodeNumber& code : remote.codes) {
        const std::size_t start = text.size();
        text.append(10, ' ').append(code.name);
        text.append(std::max<std::size_t>(start + 35, text.size() + 1) - text.size(), ' ');
        text += "0x";
        for (int d = digits - 1; d >= 0; --d) // as hex() writes it, without printf
            text += "0123456789ABCDEF"[(code.value >> (4 * d)) & 0xFu];
        text += '\n';
    }
    return text + "      end codes\n\nend remote\n";
}

// The timings of a model's runs as far as they are known: the microseconds it sends.
std::uint64_t predicted(const Run& run, const std::array<std::uint32_t, kLircTimings>& value)
{
    std::uint64_t micros = 0;
    for (std::uint8_t i = 0; i < run.size; ++i)
        micros += std::uint64_t{run.terms[i].count} * value[run.terms[i].timing];
    return micros;
}

// Each protocol of the table, in its order, as the build wrote it (lirc/LircLeads.cpp): its
// name, IRP, prefer-over and hide-default (comma-separated), decode-as, why no remote
// describes it, carrier, least and most first mark and space of a frame (all 0: any), the
// durations of its first frame with its gap (0: they vary) and whether a remote describes it.
struct Lead {
    std::string_view protocol;
    std::string_view irp;
    std::string_view preferOver;
    std::string_view hideDefault;
    std::string_view decodeAs;
    std::string_view whyNot;
    std::uint32_t hz;
    std::uint32_t least;
    std::uint32_t most;
    std::uint32_t leastSpace;
    std::uint32_t mostSpace;
    std::size_t frameLength;
    bool described;
};
constexpr Lead kLeads[] = {
#include "LircLeads.inc"
};

// Whether `name` is one of the comma-separated `names`.
bool listed(std::string_view names, std::string_view name)
{
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t end = std::min(names.find(',', at), names.size());
        if (names.substr(at, end - at) == name)
            return true;
        at = end + 1;
    }
    return false;
}

// The protocols' IRPs, each parsed the first time it is needed, and their shapes, each made
// from what the build wrote the first time it is needed.
class Known {
public:
    Known()
        : parsed_(std::make_unique<std::once_flag[]>(std::size(kLeads)))
        , made_(std::make_unique<std::once_flag[]>(std::size(kLeads)))
        , protocols_(std::size(kLeads))
        , shapes_(std::size(kLeads))
    {
    }
    const irp::Protocol* protocol(std::size_t place)
    {
        std::call_once(parsed_[place], [&] {
            protocols_[place] = std::move(irp::Protocol::parse(kLeads[place].irp).protocol);
        });
        return protocols_[place] ? &*protocols_[place] : nullptr;
    }
    const LircShape* shape(std::size_t place)
    {
        std::call_once(made_[place], [&] { shapes_[place] = builtShape(place); });
        return shapes_[place] ? &*shapes_[place] : nullptr;
    }

private:
    // The shapes the build wrote.
    static std::optional<LircShape> builtShape(std::size_t place)
    {
        switch (place) {
#include "LircShapes.inc"
        default:
            return std::nullopt;
        }
    }
    std::unique_ptr<std::once_flag[]> parsed_;
    std::unique_ptr<std::once_flag[]> made_;
    std::vector<std::optional<irp::Protocol>> protocols_;
    std::vector<std::optional<LircShape>> shapes_;
};

Known& knownProtocols()
{
    static Known all;
    return all;
}

// The place in the table of the protocol named, or kLeads' size.
std::size_t placeOf(std::string_view protocol)
{
    std::size_t place = 0;
    while (place < std::size(kLeads) && kLeads[place].protocol != protocol)
        ++place;
    return place;
}

// A space this long ends a frame, as in the decoder.
constexpr std::uint32_t kFrameGapMicros = 6000;

// Whether `micros` is near the range, more widely than the decoder's own tolerance.
bool within(double micros, double least, double most)
{
    return micros >= std::min(least - 200, least * 0.6) &&
           micros <= std::max(most + 200, most * 1.4);
}

// The protocols a code may be, as places in the table, in its order: those whose first mark and
// space suit those of one of its frames, more widely than the decoder's own tolerance, and
// whose first frame is as long (the decoder may pass over a first frame cut short). (The
// carrier only tells apart protocols a code follows alike.)
void candidatesOf(std::span<const std::uint32_t> runs, std::vector<std::size_t>& out)
{
    out.clear();
    struct Start {
        std::uint32_t mark;
        std::uint32_t space;
        std::size_t length; // to the frame's gap, that included
    };
    std::array<Start, 4> starts{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < runs.size() && count < starts.size(); ++i) {
        if (i % 2 == 1 || (i > 0 && runs[i - 1] < kFrameGapMicros))
            continue;
        std::size_t end = i + 1;
        while (end < runs.size() && (end % 2 == 0 || runs[end] < kFrameGapMicros))
            ++end;
        starts[count++] = {runs[i], i + 1 < runs.size() ? runs[i + 1] : 0,
                           std::min(end + 1, runs.size()) - i};
    }
    const std::span<const Lead> leads = kLeads;
    for (std::size_t p = 0; p < leads.size(); ++p) {
        const Lead& lead = leads[p];
        const auto suits = [&](const Start& start) {
            return (lead.frameLength == 0 || lead.frameLength == start.length) &&
                   (lead.most == 0 ||
                    (within(start.mark, lead.least, lead.most) &&
                     (lead.mostSpace == 0 || within(start.space, lead.leastSpace, lead.mostSpace) ||
                      (start.space > lead.leastSpace && lead.leastSpace < 2000))));
        };
        if (std::any_of(starts.begin(), starts.begin() + static_cast<long>(count), suits))
            out.push_back(p);
    }
}

// Why the codes have no remote, naming the first code that stands apart.
std::string apart(const CompactCode& code, const std::string& what)
{
    return code.name + " " + what;
}

// A code laid out as a shape sends it: its bits, LIRC's frames for them and the code's runs
// beside them, frame by frame.
struct Laid {
    std::vector<bool> bits;
    std::vector<std::pair<Run, std::uint32_t>> shared; // the runs of several, what each measured
    std::vector<SentFrame> frames;
};
// The same while it is tried: with what the runs of one timing alone measured (folded into
// every code's once the code is kept) and how near the IRP's durations they are.
struct Trial {
    Laid laid;
    std::array<Seen, kLircTimings> single;
    double error = 0; // the runs' relative errors from the IRP's durations, gaps between frames too
};

// A run of a frame as measured: with the runs of its one timing where it is one line's alone,
// else with the runs of several; and its timings counted in the frame.
void takeRun(Trial& trial, SentFrame& frame, const Run& run, std::uint32_t micros)
{
    if (run.size == 1)
        trial.single[run.terms[0].timing].emplace_back(run.terms[0].count, micros);
    else
        trial.laid.shared.emplace_back(run, micros);
    for (std::uint8_t k = 0; k < run.size; ++k)
        frame.counts[run.terms[k].timing] =
            static_cast<std::uint16_t>(frame.counts[run.terms[k].timing] + run.terms[k].count);
}

// Whether every duration of the shape's frames is one line's alone: pulse and space codes
// without a plead, each fixed duration a line of its own.
bool oneLineEach(const LircShape& shape)
{
    if (shape.coding == LircCoding::Biphase || shape.plead)
        return false;
    bool started = false;
    for (const LircElement& e : shape.frame) {
        if (e.fixed && e.timing == kLircTimings && (started || e.part.mark))
            return false;
        started = started || !e.fixed || e.part.mark;
    }
    return true;
}

// laidOut for a shape whose every duration is one line's alone: each duration beside its line
// as the frame's elements come, without a model of LIRC's frame.
std::optional<Trial> laidOutByLines(const LircShape& shape, std::span<const std::uint32_t> runs,
                                    bool scored)
{
    Trial trial;
    Laid& laid = trial.laid;
    const std::array<std::uint32_t, kLircTimings>& nominal = shape.rounded;
    const std::vector<LircSymbol>& symbols = shape.sets[0];
    constexpr LircTiming pulses[] = {kZeroPulse, kOnePulse, kTwoPulse, kThreePulse};
    constexpr LircTiming spaces[] = {kZeroSpace, kOneSpace, kTwoSpace, kThreeSpace};
    const auto near = [&](std::uint32_t micros, double want) {
        if (scored)
            trial.error += std::abs(micros - want) / std::max(want, 1.0);
        return std::abs(micros - want) <= std::max(100.0, 0.3 * want);
    };
    std::size_t at = 0;
    // One frame from `at`, with its header or not; its bits those of the first frame.
    const auto frame = [&](bool withHeader) {
        SentFrame sent;
        std::uint64_t length = 0;
        const auto take = [&](LircTiming timing, std::uint32_t micros) {
            trial.single[timing].emplace_back(1, micros);
            ++sent.counts[timing];
            length += nominal[timing];
        };
        std::size_t bit = 0;
        for (std::size_t e = 0; e < shape.frame.size(); ++e) {
            const LircElement& element = shape.frame[e];
            if (element.fixed) {
                if (element.timing == kLircTimings ||
                    (!withHeader && (element.timing == kHeadPulse || element.timing == kHeadSpace)))
                    continue;
                if (at >= runs.size() || (at % 2 == 0) != element.part.mark ||
                    !near(runs[at], nominal[element.timing]))
                    return false;
                take(element.timing, runs[at++]);
                continue;
            }
            if (at + 1 >= runs.size() || at % 2 != 0)
                return false;
            const bool last = e + 1 == shape.frame.size();
            // The symbol nearest the pulse and the space (the pulse alone where the space runs
            // into the gap).
            std::size_t chosen = symbols.size();
            double least = 0;
            for (std::size_t k = 0; k < symbols.size(); ++k) {
                const double pulse = symbols[k][0].micros;
                const double space = symbols[k][1].micros;
                const double slack = std::max(100.0, 0.3 * space);
                if (std::abs(runs[at] - pulse) > std::max(100.0, 0.3 * pulse) ||
                    (last ? runs[at + 1] + slack < space : std::abs(runs[at + 1] - space) > slack))
                    continue;
                const double off =
                    std::abs(runs[at] - pulse) + (last ? 0 : std::abs(runs[at + 1] - space));
                if (chosen == symbols.size() || off < least) {
                    chosen = k;
                    least = off;
                }
            }
            if (chosen == symbols.size())
                return false;
            const std::vector<bool>& value = shape.setBits[0][chosen];
            if (withHeader && laid.frames.empty()) {
                laid.bits.insert(laid.bits.end(), value.begin(), value.end());
            } else {
                for (std::size_t i = 0; i < value.size(); ++i)
                    if (bit + i >= laid.bits.size() || laid.bits[bit + i] != value[i])
                        return false; // a repeat of other bits
            }
            bit += value.size();
            near(runs[at], nominal[pulses[chosen]]);
            take(pulses[chosen], runs[at++]);
            if (last) {
                sent.last.mark = false;
                sent.last.terms[0] = {spaces[chosen], 1};
                sent.last.size = 1;
                break;
            }
            near(runs[at], nominal[spaces[chosen]]);
            take(spaces[chosen], runs[at++]);
        }
        if (at >= runs.size() || at % 2 != 1)
            return false;
        const double ownGap =
            shape.constLength ? shape.gapMicros - static_cast<double>(length) : shape.gapMicros;
        const double gapRun = runs[at];
        if (gapRun < 0.5 * std::min(ownGap, double{kFrameGapMicros}))
            return false;
        if (at + 1 < runs.size() && ownGap > 0 && scored)
            trial.error += std::abs(gapRun - ownGap) / ownGap;
        sent.gapRun = runs[at++];
        laid.frames.push_back(sent);
        return true;
    };
    if (!frame(true) || static_cast<int>(laid.bits.size()) != shape.allBits())
        return std::nullopt;
    // The repeats: the frame again (without its header), or LIRC's ditto.
    const std::optional<Model> ditto =
        shape.repeat == LircRepeat::Ditto ? dittoModel(shape) : std::nullopt;
    while (at < runs.size()) {
        if (shape.repeat != LircRepeat::Ditto) {
            if (!frame(shape.repeat == LircRepeat::Frame))
                return std::nullopt;
            continue;
        }
        const Model& model = *ditto;
        const bool endsInSpace = !model.back().mark;
        const std::size_t size = model.size() + (endsInSpace ? 0 : 1);
        if (runs.size() - at < size || (at + size - 1) % 2 == 0)
            return std::nullopt;
        SentFrame sent;
        std::uint64_t length = 0;
        for (std::size_t i = 0; i < model.size(); ++i) {
            const Run& run = model[i];
            if (((at + i) % 2 == 0) != run.mark)
                return std::nullopt;
            if (endsInSpace && i + 1 == model.size())
                break;
            bool ownBit = false; // a ditto's bit, the codes' own
            for (std::uint8_t k = 0; k < run.size; ++k)
                ownBit = ownBit || nominal[run.terms[k].timing] == 0;
            const double want = static_cast<double>(predicted(run, nominal));
            if (!ownBit && !near(runs[at + i], want))
                return std::nullopt;
            takeRun(trial, sent, run, runs[at + i]);
            length += predicted(run, nominal);
        }
        if (endsInSpace)
            sent.last = model.back();
        const double ownGap = shape.dittoConstLength
                                  ? shape.dittoGapMicros - static_cast<double>(length)
                                  : shape.dittoGapMicros;
        const double gapRun = runs[at + size - 1];
        if (gapRun < 0.5 * std::min(ownGap, double{kFrameGapMicros}))
            return std::nullopt;
        if (at + size < runs.size() && ownGap > 0 && scored)
            trial.error += std::abs(gapRun - ownGap) / ownGap;
        sent.gapRun = runs[at + size - 1];
        sent.ditto = true;
        laid.frames.push_back(sent);
        at += size;
    }
    return trial;
}

// The code's runs as the shape lays them out, each within the decoder's tolerance; none where
// they do not follow it.
std::optional<Trial> laidOut(const LircShape& shape, std::span<const std::uint32_t> runs,
                             bool scored)
{
    if (runs.empty())
        return std::nullopt;
    if (oneLineEach(shape))
        return laidOutByLines(shape, runs, scored);
    Trial trial;
    Laid& laid = trial.laid;
    std::optional<std::vector<bool>> bits = lircFrameBits(shape, runs, 0.3);
    if (!bits)
        return std::nullopt;
    laid.bits = std::move(*bits);
    std::optional<Model> first = frameModel(shape, laid.bits, true);
    std::optional<Model> again = shape.repeat == LircRepeat::FrameWithoutHeader
                                     ? frameModel(shape, laid.bits, false)
                                 : shape.repeat == LircRepeat::Ditto ? dittoModel(shape)
                                                                     : std::nullopt;
    if (!first || (!again && shape.repeat != LircRepeat::Frame))
        return std::nullopt;
    laid.frames.reserve(4);
    // Each run within the decoder's tolerance of what the IRP gives (where it gives it), and
    // each frame's gap longer than half its own.
    const std::array<std::uint32_t, kLircTimings>& nominal = shape.rounded;
    const auto near = [&](const Run& run, std::uint32_t micros) {
        for (std::uint8_t i = 0; i < run.size; ++i)
            if (nominal[run.terms[i].timing] == 0)
                return true; // a ditto's bit, the codes' own
        const double want = static_cast<double>(predicted(run, nominal));
        if (scored)
            trial.error += std::abs(micros - want) / std::max(want, 1.0);
        return std::abs(micros - want) <= std::max(100.0, 0.3 * want);
    };
    std::size_t at = 0;
    while (at < runs.size()) {
        const bool repeated = !laid.frames.empty();
        const Model& model = repeated && again ? *again : *first;
        const bool endsInSpace = !model.back().mark;
        const std::size_t size = model.size() + (endsInSpace ? 0 : 1);
        if (runs.size() - at < size || (at + size - 1) % 2 == 0)
            return std::nullopt;
        for (std::size_t i = 0; i < model.size(); ++i)
            if (((at + i) % 2 == 0) != model[i].mark)
                return std::nullopt;
        std::uint64_t length = 0;
        SentFrame frame;
        for (std::size_t i = 0; i + (endsInSpace ? 1 : 0) < model.size(); ++i) {
            const Run& run = model[i];
            if (!near(run, runs[at + i]))
                return std::nullopt;
            takeRun(trial, frame, run, runs[at + i]);
            length += predicted(run, nominal);
        }
        if (endsInSpace)
            frame.last = model.back();
        const bool ditto = repeated && shape.repeat == LircRepeat::Ditto;
        const double gap = ditto ? shape.dittoGapMicros : shape.gapMicros;
        const bool constant = ditto ? shape.dittoConstLength : shape.constLength;
        const double ownGap = constant ? gap - static_cast<double>(length) : gap;
        const double gapRun = runs[at + size - 1];
        if (gapRun < 0.5 * std::min(ownGap, double{kFrameGapMicros}))
            return std::nullopt;
        if (at + size < runs.size() && ownGap > 0) // the last gap is silence of any length
            trial.error += std::abs(gapRun - ownGap) / ownGap;
        frame.gapRun = runs[at + size - 1];
        frame.ditto = ditto;
        laid.frames.push_back(frame);
        at += size;
    }
    return trial;
}

// The code as the protocol's IRP reads it (the engine's own decode, which every decode of the
// table rests on: its fields, constants and check bits), named as the decoder names it.
std::optional<Decode> decodedAs(const CompactCode& code, std::size_t place, double* error = nullptr)
{
    const irp::Protocol* protocol = knownProtocols().protocol(place);
    if (protocol == nullptr)
        return std::nullopt;
    const Lead& lead = kLeads[place];
    IrSignal capture;
    capture.intro = joinedDurations(code.signal.press(1));
    if (!capture.intro.empty() && capture.intro.back() == 0)
        capture.intro.pop_back(); // without a gap, the last frame runs into the end
    const std::vector<irp::Values> found = protocol->decode(capture);
    if (found.empty())
        return std::nullopt;
    if (error != nullptr) {
        // How far the code's durations lie from the decode's rendering: the relative errors of
        // those they share, but the last, over their count (as the decoder weighs them).
        *error = std::numeric_limits<double>::infinity();
        if (const irp::RenderOutcome outcome = protocol->render(found[0]); outcome.signal) {
            Durations rendered = outcome.signal->intro;
            rendered.insert(rendered.end(), outcome.signal->repeat.begin(),
                            outcome.signal->repeat.end());
            const std::size_t n = std::min(rendered.size(), capture.intro.size());
            double sum = 0;
            for (std::size_t i = 0; i + 1 < n; ++i)
                sum += std::abs(static_cast<double>(capture.intro[i]) - rendered[i]) /
                       std::max<double>(rendered[i], 1);
            if (n >= 2)
                *error = sum / static_cast<double>(n - 1);
        }
    }
    Decode decode{std::string(lead.decodeAs.empty() ? lead.protocol : lead.decodeAs), {}};
    for (const auto& [key, value] : found[0]) {
        if (listed(lead.hideDefault, key) && protocol->defaultValue(key, found[0]) == value)
            continue;
        decode.params.emplace_back(key, static_cast<std::uint32_t>(value));
    }
    return decode;
}

// Of the protocols (places in the table) that `accepts`, the one the decoder would name: of
// those no other is preferred over, the one on the closest carrier (Audiovox's 40 kHz, not
// Proton's 38 kHz), then the least `error`, then the first in the table; `places.size()` for
// none.
template <class Accepts, class Error>
std::size_t chosenOf(std::span<const std::size_t> places, double carrierHz, Accepts accepts,
                     Error error)
{
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (accepts(i))
            left.push_back(i);
    std::size_t best = places.size();
    for (const std::size_t i : left) {
        const bool beaten = std::any_of(left.begin(), left.end(), [&](std::size_t j) {
            return listed(kLeads[places[j]].preferOver, kLeads[places[i]].protocol);
        });
        const auto off = [&](std::size_t j) {
            return std::abs(static_cast<double>(kLeads[places[j]].hz) - carrierHz);
        };
        if (!beaten && (best == places.size() || off(i) < off(best) - 500 ||
                        (off(i) <= off(best) + 500 && error(i) < error(best) - 1e-9)))
            best = i;
    }
    if (best == places.size() && !left.empty())
        best = left.front(); // preferred over one another: the table's order
    return best;
}

// Why no remote describes the protocol named.
std::string_view whyNotOf(std::string_view protocol)
{
    const std::size_t place = placeOf(protocol);
    return place < std::size(kLeads) ? kLeads[place].whyNot : std::string_view();
}

// What a code no remote of `shape` (or none at all) lays out is, among the protocols no remote
// describes that it may be: to say why it is raw.
std::string whatItIs(const CompactCode& code, std::span<const std::size_t> candidates,
                     const CompactCode& first, const LircShape* shape)
{
    std::vector<std::optional<Decode>> decodes(candidates.size());
    std::vector<double> errors(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!kLeads[candidates[i]].described)
            decodes[i] = decodedAs(code, candidates[i], &errors[i]);
    const std::size_t named = chosenOf(
        candidates, code.signal.carrierOr(kUnstatedCarrierHz),
        [&](std::size_t i) { return decodes[i].has_value(); },
        [&](std::size_t i) { return errors[i]; });
    if (named < candidates.size())
        return apart(code, "is " + decodes[named]->text() + ", which no LIRC remote describes: " +
                               std::string(whyNotOf(decodes[named]->protocol)));
    if (shape == nullptr)
        return {}; // a code of no protocol: nothing to say
    return apart(code, "is of no protocol a LIRC remote describes, unlike " + first.name + " (" +
                           shape->protocol + ")");
}

} // namespace

CompactRemotes compactRemotes(std::span<const CompactCode> codes, const std::string& name,
                              std::uint32_t hz)
{
    CompactRemotes out;
    if (codes.empty())
        return out;
    // Each distinct signal is laid out once; codes that are the same signal share its number.
    std::vector<std::size_t> of(codes.size());
    {
        std::unordered_map<std::uint64_t, std::vector<std::size_t>> seen;
        seen.reserve(codes.size());
        for (std::size_t k = 0; k < codes.size(); ++k) {
            std::vector<std::size_t>& alike = seen[signalHash(codes[k].signal)];
            const auto same = std::find_if(alike.begin(), alike.end(), [&](std::size_t d) {
                return codes[out.distinct[d]].signal == codes[k].signal;
            });
            if (same != alike.end()) {
                of[k] = *same;
                continue;
            }
            of[k] = out.distinct.size();
            alike.push_back(out.distinct.size());
            out.distinct.push_back(k);
        }
    }
    const CompactCode& firstCode = codes[out.distinct[0]];

    // The shape: the first protocol of the table a remote describes whose frames the first
    // code follows; every other code must follow it as well.
    const LircShape* shape = nullptr;
    std::vector<Laid> laid;
    laid.reserve(out.distinct.size());
    // What the runs of one timing alone measured, over all codes; each code's own dropped.
    std::array<Seen, kLircTimings> single;
    const auto keep = [&](Trial&& trial) {
        for (std::size_t t = 0; t < kLircTimings; ++t)
            single[t].merge(trial.single[t]);
        laid.push_back(std::move(trial.laid));
    };
    std::vector<std::size_t> candidates;
    std::optional<Decode> decode; // the first code's
    struct Fit {
        std::size_t place;
        const LircShape* shape;
        Trial trial;
    };
    std::size_t shapePlace = 0;
    std::vector<Fit> fitting;
    for (const std::size_t k : out.distinct) {
        const CompactCode& code = codes[k];
        Durations runs = sentDurations(code.signal); // marks and spaces in turn, a mark first
        if (!runs.empty() && runs.back() == 0)
            runs.pop_back(); // no gap
        // The first code is what the decoder names it; the others follow its frames, each
        // duration within the decoder's tolerance: the remote sends each code's own bits.
        if (shape != nullptr)
            if (std::optional<Trial> l = laidOut(*shape, runs, false)) {
                keep(std::move(*l));
                continue;
            }
        // The protocols whose frames the code follows, each tried on the decoder, those others
        // are preferred over last, until one names the code: its constant fields and check
        // bits hold, and its toggle is its own (MCE's, not the bit RC6-6-32 toggles).
        candidatesOf(runs, candidates);
        fitting.clear();
        for (const std::size_t place : candidates) {
            if (!kLeads[place].described)
                continue; // not laid out here, so not parsed
            const LircShape* candidate = knownProtocols().shape(place);
            if (candidate == nullptr || candidate == shape)
                continue;
            if (std::optional<Trial> l = laidOut(*candidate, runs, true))
                fitting.push_back({place, candidate, std::move(*l)});
        }
        std::optional<Decode> named;
        std::vector<std::size_t> places(fitting.size());
        for (std::size_t i = 0; i < fitting.size(); ++i)
            places[i] = fitting[i].place;
        std::vector<bool> refused(fitting.size());
        while (true) {
            const std::size_t next = chosenOf(
                places, code.signal.carrierOr(kUnstatedCarrierHz),
                [&](std::size_t i) { return !refused[i]; },
                [&](std::size_t i) { return fitting[i].trial.error; });
            if (next == places.size())
                break;
            named = decodedAs(code, fitting[next].place);
            if (named) {
                if (next != 0)
                    fitting.front() = std::move(fitting[next]);
                break;
            }
            refused[next] = true;
        }
        if (named && shape == nullptr) {
            shape = fitting.front().shape;
            shapePlace = fitting.front().place;
            out.protocol = shape->protocol;
            keep(std::move(fitting.front().trial));
            decode = std::move(named);
            continue;
        }
        out.whyNot = named ? apart(code, "is " + named->text() + ", " + firstCode.name + " " +
                                             shape->protocol + ": a remote holds one protocol")
                           : whatItIs(code, candidates, firstCode, shape);
        return out;
    }

    // One device: the same pre_data and post_data, and the same number of frames.
    Remote remote;
    remote.shape = shape;
    const auto pre = static_cast<std::size_t>(shape->preBits);
    const std::size_t codeEnd = pre + static_cast<std::size_t>(shape->dataBits);
    remote.pre = numberOf(laid[0].bits, 0, pre);
    remote.post = numberOf(laid[0].bits, codeEnd, laid[0].bits.size());
    std::vector<CodeNumber> numbers(laid.size());
    for (std::size_t d = 0; d < laid.size(); ++d) {
        const CompactCode& code = codes[out.distinct[d]];
        const std::vector<bool>& bits = laid[d].bits;
        if (numberOf(bits, 0, pre) != remote.pre ||
            numberOf(bits, codeEnd, bits.size()) != remote.post) {
            const std::optional<Decode> other = decodedAs(code, shapePlace);
            out.whyNot = apart(code, (other ? "is " + other->text() + ", of" : "holds bits of") +
                                         std::string(" another device than ") + firstCode.name +
                                         ": a remote holds one device");
            return out;
        }
        if (laid[d].frames.size() != laid[0].frames.size()) {
            out.whyNot =
                apart(code, "sends " + std::to_string(laid[d].frames.size()) + " frames, " +
                                firstCode.name + " " + std::to_string(laid[0].frames.size()));
            return out;
        }
        // lircd sends a first press with the toggle bit set.
        const bool toggled =
            shape->toggleBit >= 0 && !bits[static_cast<std::size_t>(shape->toggleBit)];
        numbers[d] = {code.name, numberOf(bits, pre, codeEnd), toggled};
    }

    // The timings: first from the runs of one timing alone, then those left from the runs
    // they share with known ones; the IRP's where no run shows a timing.
    std::array<bool, kLircTimings> known{};
    for (std::size_t t = 0; t < kLircTimings; ++t)
        if (!single[t].empty()) {
            remote.value[t] = single[t].fitted(0);
            known[t] = true;
        }
    for (int pass = 0; pass < 3; ++pass) {
        std::array<Seen, kLircTimings> seen;
        for (const Laid& l : laid)
            for (const auto& [run, micros] : l.shared) {
                int unknown = -1;
                std::uint64_t rest = 0;
                for (std::uint8_t i = 0; i < run.size; ++i) {
                    const Term& term = run.terms[i];
                    if (known[term.timing])
                        rest += std::uint64_t{term.count} * remote.value[term.timing];
                    else
                        unknown = unknown == -1 ? i : -2;
                }
                if (unknown >= 0 && micros > rest)
                    seen[run.terms[static_cast<std::size_t>(unknown)].timing].emplace_back(
                        run.terms[static_cast<std::size_t>(unknown)].count,
                        static_cast<std::uint32_t>(micros - rest));
            }
        bool more = false;
        for (std::size_t t = 0; t < kLircTimings; ++t)
            if (!known[t] && !seen[t].empty()) {
                remote.value[t] = seen[t].fitted(0);
                known[t] = more = true;
            }
        if (!more)
            break;
    }
    for (std::size_t t = 0; t < kLircTimings; ++t)
        if (!known[t])
            remote.value[t] = shape->rounded[t];
    // A ditto of a bit of the device that no code shows (NECx1's D:1): the bit's timings, as
    // the protocol renders the first code's ditto.
    if (shape->repeat == LircRepeat::Ditto && !known[kRepeatPulse] &&
        shape->nominal[kRepeatPulse] == 0) {
        irp::Values values;
        for (const auto& [key, value] : decode->params)
            values.emplace_back(key, value);
        const irp::RenderOutcome rendered = knownProtocols().protocol(shapePlace)->render(values);
        const std::size_t at = shape->repeatHeader ? 2 : 0;
        if (!rendered.signal || rendered.signal->repeat.size() < at + 2)
            return out; // never so: the ditto has a pulse and a space
        const Durations& again = rendered.signal->repeat;
        const bool one = std::abs(again[at] - shape->nominal[kOnePulse]) +
                             std::abs(again[at + 1] - shape->nominal[kOneSpace]) <
                         std::abs(again[at] - shape->nominal[kZeroPulse]) +
                             std::abs(again[at + 1] - shape->nominal[kZeroSpace]);
        remote.value[kRepeatPulse] = remote.value[one ? kOnePulse : kZeroPulse];
        remote.value[kRepeatSpace] = remote.value[one ? kOneSpace : kZeroSpace];
    }
    remote.minRepeat = static_cast<std::uint32_t>(laid[0].frames.size() - 1);
    remote.toggles =
        shape->toggleBit >= 0 &&
        std::none_of(numbers.begin(), numbers.end(), [](const CodeNumber& c) { return c.toggled; });

    // The gap: one length after every frame; or, with CONST_LENGTH, one length of each frame
    // and its gap together; a ditto may have a gap of its own (repeat_gap).
    Seen gaps;
    Seen dittoGaps;
    Seen totals;
    Seen everyTotal; // of the dittos too
    for (const Laid& l : laid)
        for (const SentFrame& frame : l.frames) {
            std::uint64_t length = 0;
            for (std::size_t t = 0; t < kLircTimings; ++t)
                length += std::uint64_t{frame.counts[t]} * remote.value[t];
            const std::uint64_t last = predicted(frame.last, remote.value);
            const std::uint64_t total = length + frame.gapRun;
            const std::uint32_t gap =
                frame.gapRun > last ? static_cast<std::uint32_t>(frame.gapRun - last) : 0;
            const auto clamped =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX));
            if (!frame.ditto)
                totals.emplace_back(1, clamped);
            everyTotal.emplace_back(1, clamped);
            (frame.ditto ? dittoGaps : gaps).emplace_back(1, gap);
        }
    const std::uint32_t plainGap = gaps.fitted(0);
    const std::uint32_t dittoGap = dittoGaps.fitted(plainGap);
    const std::uint32_t constantGap = totals.fitted(0);
    // A ditto takes the frames' one length where the protocol gives it one and the codes'
    // dittos have it (a Pronto list's frames may be rounded apart from the dittos), else a
    // gap of its own.
    const bool dittoAlike = shape->dittoConstLength && everyTotal.withinAUnit();
    const std::uint32_t constantDittoGap = dittoAlike || dittoGaps.empty() ? 0 : dittoGap;
    const std::uint32_t plainDittoGap = dittoGap != plainGap ? dittoGap : 0;

    // Each remote with each distinct signal once, for LIRC to read back; with every code, for
    // the one that reads back.
    // The protocol's own first (CONST_LENGTH where its frames end at an extent), but the
    // other where only the other's gaps each come within 40 us of the codes' (a list whose
    // durations were rounded apart from the extent): LIRC reads that one back.
    const bool plainFits = gaps.withinAUnit() && dittoGaps.withinAUnit();
    const bool constantFits = totals.withinAUnit();
    const bool constantFirst =
        shape->constLength ? constantFits || !plainFits : constantFits && !plainFits;
    const std::array<bool, 2> constLength{constantFirst, !constantFirst};
    remote.codes = std::move(numbers);
    for (const bool constant : constLength)
        out.checks.push_back(remoteText(remote, name, hz, constant,
                                        constant ? constantGap : plainGap,
                                        constant ? constantDittoGap : plainDittoGap));
    out.remote = [remote = std::move(remote), of = std::move(of), codes, name, hz, constLength,
                  constantGap, plainGap, constantDittoGap, plainDittoGap](std::size_t i) mutable {
        const bool constant = constLength[i];
        std::vector<CodeNumber> distinct = std::move(remote.codes);
        remote.codes.resize(codes.size());
        for (std::size_t k = 0; k < codes.size(); ++k) {
            remote.codes[k] = distinct[of[k]];
            remote.codes[k].name = codes[k].name;
        }
        std::string text = remoteText(remote, name, hz, constant, constant ? constantGap : plainGap,
                                      constant ? constantDittoGap : plainDittoGap);
        remote.codes = std::move(distinct);
        return text;
    };
    return out;
}

std::uint64_t signalHash(const IrSignal& signal)
{
    std::uint64_t h = 1469598103934665603ull ^ signal.carrierHz.value_or(0);
    for (const Durations* part : {&signal.intro, &signal.repeat, &signal.ending}) {
        h = (h ^ part->size()) * 1099511628211ull;
        for (const std::uint32_t d : *part)
            h = (h ^ d) * 1099511628211ull;
    }
    return h;
}

bool sameWithinAUnit(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    // The runs as stored from the first mark on, each a level and its length.
    auto runs = [](std::span<const std::uint8_t> block) {
        std::vector<std::pair<bool, std::uint32_t>> out;
        forEachStoredRun(block, [&](bool mark, std::uint32_t micros) {
            if (mark || !out.empty())
                out.emplace_back(mark, micros);
            return true;
        });
        return out;
    };
    const std::vector<std::pair<bool, std::uint32_t>> x = runs(a);
    const std::vector<std::pair<bool, std::uint32_t>> y = runs(b);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint32_t off =
            x[i].second > y[i].second ? x[i].second - y[i].second : y[i].second - x[i].second;
        if (x[i].first != y[i].first || off > kUnitMicros)
            return false;
    }
    return true;
}

bool sameWithinAUnit(const IrSignal& a, const IrSignal& b)
{
    // Marks and spaces in turn, a mark first, both without a last gap of 0: alike in kind
    // where alike in place.
    Durations x = sentDurations(a);
    Durations y = sentDurations(b);
    for (Durations* sent : {&x, &y})
        if (!sent->empty() && sent->back() == 0)
            sent->pop_back();
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](std::uint32_t p, std::uint32_t q) {
               return std::max(p, q) - std::min(p, q) <= kUnitMicros;
           });
}

} // namespace tavrel
