// A protocol remote is a list of LIRC parameters (header, one, zero, ptrail, repeat, gap ...)
// and a number for each code. Which lines a protocol needs, and where each code's bits stand,
// come from its IRP (lirc/LircShape.h); each code's bits are read from the protocol's own
// rendering of its decode. The timings come from the codes: each is laid side by side with
// the frames LIRC would send for its number, duration by duration, and every timing is given
// the value that sends back the durations it makes, where one value does.
#include "lirc/LircCompact.h"

#include "lirc/LircShape.h"
#include "protocols/Decode.h"
#include "protocols/Table.h"
#include "signal/Durations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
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
    Builder b;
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
    Builder b;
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
        any_ = true;
        high_ = std::min<std::uint64_t>(high_, d / count);
        if (d >= kUnitMicros)
            low_ = std::max<std::uint64_t>(low_, (d - kUnitMicros) / count + 1);
        nearHigh_ = std::min<std::uint64_t>(nearHigh_, (std::uint64_t{d} + kUnitMicros) / count);
        if (d > kUnitMicros)
            nearLow_ = std::max<std::uint64_t>(nearLow_, (d - kUnitMicros + count - 1) / count);
        micros_ += d;
        counts_ += count;
    }
    bool empty() const { return !any_; }

    // The value LIRC is to send for the timing: the largest v with d - 40 < count * v <= d
    // for every duration d it made, so that each encodes back to exactly d; where no value
    // does, the middle of those within 40 us of every d (count * v); where none is, the
    // mean; `nominal` where the timing made none.
    std::uint32_t fitted(std::uint32_t nominal) const
    {
        if (!any_)
            return nominal;
        if (low_ <= high_)
            return static_cast<std::uint32_t>(high_);
        if (nearLow_ <= nearHigh_)
            return static_cast<std::uint32_t>((nearLow_ + nearHigh_) / 2);
        return static_cast<std::uint32_t>((micros_ + counts_ / 2) / counts_);
    }

private:
    bool any_ = false;
    std::uint64_t high_ = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t low_ = 1;
    std::uint64_t nearHigh_ = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t nearLow_ = 1;
    std::uint64_t micros_ = 0;
    std::uint64_t counts_ = 0;
};

// A frame as sent: its model, the last run (the gap, or the last space and the gap together
// where the model ends in a space) and whether it is a ditto.
struct SentFrame {
    const Model* model;
    std::uint32_t gapRun;
    bool ditto;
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

// What identifies the device: every parameter but the function and those a press toggles.
std::vector<std::pair<std::string, std::uint32_t>> deviceOf(const Decode& decode,
                                                            const irp::Protocol& protocol)
{
    auto params = decode.params;
    std::erase_if(params, [&](const auto& p) {
        if (p.first == "F")
            return true;
        const auto specs = protocol.parameters();
        return std::any_of(specs.begin(), specs.end(), [&](const irp::ParameterSpec& spec) {
            return spec.memory && spec.name == p.first;
        });
    });
    return params;
}

// The LIRC bits of a decode: its protocol's rendering read as the shape lays it out.
std::optional<std::vector<bool>> bitsOf(const LircShape& shape, const protocols::TableEntry& entry,
                                        const Decode& decode, IrSignal* rendered)
{
    irp::Values values;
    values.reserve(decode.params.size());
    for (const auto& [name, value] : decode.params)
        values.emplace_back(name, value);
    irp::RenderOutcome outcome = entry.protocol()->render(values);
    if (!outcome.signal)
        return std::nullopt;
    const Durations& first =
        outcome.signal->intro.empty() ? outcome.signal->repeat : outcome.signal->intro;
    std::optional<std::vector<bool>> bits = lircFrameBits(shape, first);
    if (rendered != nullptr)
        *rendered = std::move(*outcome.signal);
    return bits;
}

// The timings of a model's runs as far as they are known: the microseconds it sends.
std::uint64_t predicted(const Run& run, const std::array<std::uint32_t, kLircTimings>& value)
{
    std::uint64_t micros = 0;
    for (std::uint8_t i = 0; i < run.size; ++i)
        micros += std::uint64_t{run.terms[i].count} * value[run.terms[i].timing];
    return micros;
}

// Why the codes have no remote, naming the first code that stands apart.
std::string apart(const CompactCode& code, const std::string& what)
{
    return code.name + " " + what;
}

} // namespace

CompactRemotes compactRemotes(std::span<const CompactCode> codes, const std::string& name,
                              std::uint32_t hz)
{
    CompactRemotes out;
    if (codes.empty())
        return out;
    Remote remote;
    const protocols::TableEntry* entry = nullptr;
    std::optional<std::vector<std::pair<std::string, std::uint32_t>>> device;
    std::vector<std::pair<const Run*, std::uint32_t>> samples; // each run and what it measured
    std::vector<Model> models; // kept for the gaps; SentFrame points into them
    models.reserve(2 * codes.size());
    std::vector<SentFrame> sent;
    std::optional<std::size_t> frameCount;
    std::optional<Model> ditto;
    IrSignal rendered; // the first code's own rendering, for a ditto no code shows
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const CompactCode& code = codes[k];
        const std::vector<Decode> decodes = decodeSignal(code.signal);
        if (decodes.empty()) {
            if (k > 0)
                out.whyNot = apart(code, "is of no protocol, unlike ") + codes[0].name;
            return out;
        }
        const Decode& decode = decodes[0];
        const protocols::TableEntry* own = protocols::findTableProtocol(decode.protocol);
        if (own == nullptr)
            return out; // never so: a decode names a protocol of the table
        if (entry != nullptr && own != entry) {
            out.whyNot = apart(code, "is " + decode.protocol + ", " + codes[0].name + " " +
                                         entry->name + ": a remote holds one protocol");
            return out;
        }
        const LircDescription d = lircDescription(decode.protocol);
        if (d.shape == nullptr) {
            out.whyNot = apart(code, "is " + decode.text() +
                                         ", which no LIRC remote describes: " + d.whyNot);
            return out;
        }
        entry = own;
        out.protocol = entry->name;
        remote.shape = d.shape;
        const LircShape& shape = *d.shape;
        auto codeDevice = deviceOf(decode, *entry->protocol());
        if (device && *device != codeDevice) {
            out.whyNot = apart(code, "is " + decode.text() + ", of another device than " +
                                         codes[0].name + ": a remote holds one device");
            return out;
        }
        device = std::move(codeDevice);

        const std::optional<std::vector<bool>> bits =
            bitsOf(shape, *entry, decode, k == 0 ? &rendered : nullptr);
        const std::optional<Model> first = bits ? frameModel(shape, *bits, true) : std::nullopt;
        const std::string unlike = apart(code, "sends other durations than " + decode.text() +
                                                   " as its remote lays it out");
        if (!first) {
            out.whyNot = unlike;
            return out;
        }
        if (!ditto && shape.repeat == LircRepeat::Ditto)
            ditto = dittoModel(shape);
        models.push_back(*first);
        const Model* firstModel = &models.back();
        const Model* again = firstModel;
        if (shape.repeat == LircRepeat::FrameWithoutHeader) {
            std::optional<Model> bare = frameModel(shape, *bits, false);
            if (!bare) {
                out.whyNot = unlike;
                return out;
            }
            models.push_back(std::move(*bare));
            again = &models.back();
        } else if (shape.repeat == LircRepeat::Ditto) {
            if (!ditto) {
                out.whyNot = unlike;
                return out;
            }
            again = &*ditto;
        }

        // The code's runs, frame by frame as the models lay them out.
        const std::vector<Stretch> runs = sentRuns(code.signal);
        std::size_t at = 0;
        std::size_t frames = 0;
        while (at < runs.size()) {
            const Model& model = frames == 0 ? *firstModel : *again;
            const bool endsInSpace = !model.back().mark;
            const std::size_t size = model.size() + (endsInSpace ? 0 : 1);
            if (runs.size() - at < size || runs[at + size - 1].mark) {
                out.whyNot = unlike;
                return out;
            }
            for (std::size_t i = 0; i < model.size(); ++i)
                if (runs[at + i].mark != model[i].mark) {
                    out.whyNot = unlike;
                    return out;
                }
            for (std::size_t i = 0; i + (endsInSpace ? 1 : 0) < model.size(); ++i)
                samples.emplace_back(&model[i], runs[at + i].micros);
            sent.push_back({&model, runs[at + size - 1].micros,
                            frames > 0 && shape.repeat == LircRepeat::Ditto});
            at += size;
            ++frames;
        }
        if (frameCount && *frameCount != frames) {
            out.whyNot = apart(code, "sends " + std::to_string(frames) + " frames, " +
                                         codes[0].name + " " + std::to_string(*frameCount));
            return out;
        }
        frameCount = frames;

        const auto pre = static_cast<std::size_t>(shape.preBits);
        const std::size_t codeEnd = pre + static_cast<std::size_t>(shape.dataBits);
        const std::uint64_t preValue = numberOf(*bits, 0, pre);
        const std::uint64_t postValue = numberOf(*bits, codeEnd, bits->size());
        if (!remote.codes.empty() && (preValue != remote.pre || postValue != remote.post)) {
            out.whyNot = apart(code, "holds other device bits than " + codes[0].name);
            return out;
        }
        remote.pre = preValue;
        remote.post = postValue;
        // lircd sends a first press with the toggle bit set.
        const bool toggled =
            shape.toggleBit >= 0 && !(*bits)[static_cast<std::size_t>(shape.toggleBit)];
        remote.codes.push_back({code.name, numberOf(*bits, pre, codeEnd), toggled});
    }
    if (frameCount == 0)
        return out;

    const LircShape& shape = *remote.shape;
    // The timings: first from the runs of one timing alone, then those left from the runs
    // they share with known ones; the IRP's where no run shows a timing.
    std::array<bool, kLircTimings> known{};
    {
        std::array<Seen, kLircTimings> seen;
        for (const auto& [run, micros] : samples)
            if (run->size == 1)
                seen[run->terms[0].timing].emplace_back(run->terms[0].count, micros);
        for (std::size_t t = 0; t < kLircTimings; ++t)
            if (!seen[t].empty()) {
                remote.value[t] = seen[t].fitted(0);
                known[t] = true;
            }
    }
    for (int pass = 0; pass < 3; ++pass) {
        std::array<Seen, kLircTimings> seen;
        for (const auto& [run, micros] : samples) {
            int unknown = -1;
            std::uint64_t rest = 0;
            for (std::uint8_t i = 0; i < run->size; ++i) {
                const Term& term = run->terms[i];
                if (known[term.timing]) {
                    rest += std::uint64_t{term.count} * remote.value[term.timing];
                } else if (unknown < 0) {
                    unknown = i;
                } else {
                    unknown = -2;
                }
            }
            if (unknown >= 0 && micros > rest)
                seen[run->terms[static_cast<std::size_t>(unknown)].timing].emplace_back(
                    run->terms[static_cast<std::size_t>(unknown)].count,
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
            remote.value[t] = static_cast<std::uint32_t>(std::lround(shape.nominal[t]));
    // A ditto of a bit of the device that no code shows: the bit's timings, as rendered.
    if (shape.repeat == LircRepeat::Ditto && !known[kRepeatPulse] &&
        shape.nominal[kRepeatPulse] == 0) {
        const std::size_t at = shape.repeatHeader ? 2 : 0;
        const Durations& again = rendered.repeat;
        if (again.size() < at + 2)
            return out;
        const bool one = std::abs(again[at] - shape.nominal[kOnePulse]) +
                             std::abs(again[at + 1] - shape.nominal[kOneSpace]) <
                         std::abs(again[at] - shape.nominal[kZeroPulse]) +
                             std::abs(again[at + 1] - shape.nominal[kZeroSpace]);
        remote.value[kRepeatPulse] = remote.value[one ? kOnePulse : kZeroPulse];
        remote.value[kRepeatSpace] = remote.value[one ? kOneSpace : kZeroSpace];
    }
    remote.minRepeat = static_cast<std::uint32_t>(*frameCount - 1);
    remote.toggles =
        shape.toggleBit >= 0 && std::none_of(remote.codes.begin(), remote.codes.end(),
                                             [](const CodeNumber& c) { return c.toggled; });

    // The gap: one length after every frame; or, with CONST_LENGTH, one length of each frame
    // and its gap together; a ditto may have a gap of its own (repeat_gap).
    Seen gaps;
    Seen dittoGaps;
    Seen totals;
    for (const SentFrame& frame : sent) {
        const Model& model = *frame.model;
        const bool endsInSpace = !model.back().mark;
        std::uint64_t length = 0;
        for (std::size_t i = 0; i + (endsInSpace ? 1 : 0) < model.size(); ++i)
            length += predicted(model[i], remote.value);
        const std::uint64_t last = endsInSpace ? predicted(model.back(), remote.value) : 0;
        const std::uint64_t total = length + frame.gapRun;
        const std::uint32_t gap =
            frame.gapRun > last ? static_cast<std::uint32_t>(frame.gapRun - last) : 0;
        if (!frame.ditto)
            totals.emplace_back(
                1, static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX)));
        (frame.ditto ? dittoGaps : gaps).emplace_back(1, gap);
    }
    const std::uint32_t plainGap = gaps.fitted(0);
    const std::uint32_t dittoGap = dittoGaps.fitted(plainGap);
    std::string constant = remoteText(remote, name, hz, true, totals.fitted(0),
                                      shape.dittoConstLength || dittoGaps.empty() ? 0 : dittoGap);
    std::string plain =
        remoteText(remote, name, hz, false, plainGap, dittoGap != plainGap ? dittoGap : 0);
    if (shape.constLength)
        out.remotes = {std::move(constant), std::move(plain)};
    else
        out.remotes = {std::move(plain), std::move(constant)};
    return out;
}

bool sameWithinAUnit(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    auto runs = [](std::span<const std::uint8_t> block) {
        std::vector<Stretch> out = blockRuns(block);
        const auto pulse =
            std::find_if(out.begin(), out.end(), [](const Stretch& r) { return r.mark; });
        out.erase(out.begin(), pulse);
        return out;
    };
    const std::vector<Stretch> x = runs(a);
    const std::vector<Stretch> y = runs(b);
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint32_t off =
            x[i].micros > y[i].micros ? x[i].micros - y[i].micros : y[i].micros - x[i].micros;
        if (x[i].mark != y[i].mark || off > kUnitMicros)
            return false;
    }
    return true;
}

bool sameWithinAUnit(const IrSignal& a, const IrSignal& b)
{
    const std::vector<Stretch> x = sentRuns(a);
    const std::vector<Stretch> y = sentRuns(b);
    return x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](const Stretch& p, const Stretch& q) {
               const std::uint32_t off =
                   std::max(p.micros, q.micros) - std::min(p.micros, q.micros);
               return p.mark == q.mark && off <= kUnitMicros;
           });
}

} // namespace tavrel
