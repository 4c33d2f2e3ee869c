// A protocol remote is a list of LIRC parameters (header, one, zero, ptrail, repeat, gap ...)
// and a number for each code. The numbers come from the decoder's parameters and the
// protocol's bit fields. The timings come from the blocks: each block is laid side by side
// with the frames LIRC would send for its number, duration by duration, and every timing is
// given the value that encodes back to the durations it makes, where one value does.
#include "lirc/LircCompact.h"

#include "protocols/Decode.h"
#include "signal/Durations.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace tavrel {

namespace {

// A space this long ends a frame, as in the decoder.
constexpr std::uint32_t kFrameGapMicros = 6000;

// The timings of a remote: each a pulse or a space LIRC sends. Biphase codes send every half
// bit as a pulse of kHalfPulse or a space of kHalfSpace (LIRC's one and zero, each a pulse
// and a space: a receiver lengthens one and shortens the other), RC5's first as its plead.
enum Timing : std::uint8_t {
    kHeadPulse,
    kHeadSpace,
    kOnePulse,
    kOneSpace,
    kZeroPulse,
    kZeroSpace,
    kTrail,
    kRepeatPulse,
    kRepeatSpace,
    kHalfPulse,
    kHalfSpace,
    kLead,
    kTimings
};

enum class Coding { PulseDistance, Rc5, Rc6 };

// What a held key sends: its whole frame again (with or without the lead-in), or the short
// frame LIRC's `repeat` line stands for: NEC1's lead-in pulse, a space and the trailing
// pulse; NECx1's lead-in, one bit and the trailing pulse.
enum class Repeat { Frame, FrameWithoutLeadIn, NecDitto, NecxDitto };

struct Protocol {
    std::string_view name;
    Coding coding;
    std::uint32_t unit;                       // microseconds
    std::array<std::uint8_t, kTimings> units; // each timing's nominal length in units
    int preBits;                              // leading bits that are the device: pre_data
    int postBits;                             // trailing bits that are the device: post_data
    bool trail;                               // a closing pulse after the bits
    Repeat repeat;
    bool constLength; // LIRC's CONST_LENGTH is tried before a plain gap
    int toggleBit;    // which sent bit is T; -1 for none
};

//                                  head   one   zero  trail repeat half  lead
constexpr std::array<std::uint8_t, kTimings> kNecUnits{16, 8, 1, 3, 1, 1, 1, 16, 4, 0, 0, 0};
constexpr std::array<std::uint8_t, kTimings> kNecxUnits{8, 8, 1, 3, 1, 1, 1, 1, 3, 0, 0, 0};
constexpr std::array<std::uint8_t, kTimings> kSonyUnits{4, 1, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, kTimings> kJvcUnits{16, 8, 1, 3, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, kTimings> kRc5Units{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
constexpr std::array<std::uint8_t, kTimings> kRc6Units{6, 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0};

constexpr Coding kPd = Coding::PulseDistance;

// The protocols a remote can be written for, with their definitions' bit fields in
// sentBits() below.
constexpr Protocol kProtocols[] = {
    {"NEC1", kPd, 564, kNecUnits, 16, 0, true, Repeat::NecDitto, true, -1},
    {"NEC2", kPd, 564, kNecUnits, 16, 0, true, Repeat::Frame, true, -1},
    {"NECx1", kPd, 564, kNecxUnits, 16, 0, true, Repeat::NecxDitto, true, -1},
    {"NECx2", kPd, 564, kNecxUnits, 16, 0, true, Repeat::Frame, true, -1},
    {"Sony12", kPd, 600, kSonyUnits, 0, 5, false, Repeat::Frame, true, -1},
    {"Sony15", kPd, 600, kSonyUnits, 0, 8, false, Repeat::Frame, true, -1},
    {"Sony20", kPd, 600, kSonyUnits, 0, 13, false, Repeat::Frame, true, -1},
    {"JVC", kPd, 525, kJvcUnits, 8, 0, true, Repeat::FrameWithoutLeadIn, false, -1},
    {"RC5", Coding::Rc5, 889, kRc5Units, 0, 0, false, Repeat::Frame, true, 1},
    {"RC6", Coding::Rc6, 444, kRc6Units, 0, 0, false, Repeat::Frame, true, 4},
    {"RC6-6-32", Coding::Rc6, 444, kRc6Units, 0, 0, false, Repeat::Frame, true, 4},
    {"MCE", Coding::Rc6, 444, kRc6Units, 0, 0, false, Repeat::Frame, true, 21},
};

// The names of kProtocols, which a code's decode is looked for among.
constexpr auto kProtocolNames = [] {
    std::array<std::string_view, std::size(kProtocols)> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = kProtocols[i].name;
    return names;
}();

const Protocol* protocolNamed(std::string_view name)
{
    for (const Protocol& protocol : kProtocols)
        if (protocol.name == name)
            return &protocol;
    return nullptr;
}

std::optional<std::uint32_t> param(const Decode& decode, std::string_view name)
{
    for (const auto& [key, value] : decode.params)
        if (key == name)
            return value;
    return std::nullopt;
}

void put(std::vector<bool>& bits, std::uint64_t value, int width, bool lsbFirst)
{
    for (int i = 0; i < width; ++i) {
        const int bit = lsbFirst ? i : width - 1 - i;
        bits.push_back(((value >> bit) & 1u) != 0);
    }
}

// The bits a code sends after its lead-in (RC5: after its start bit), in order, as the
// protocols' definitions give them: NEC D:8,S:8,F:8,~F:8; Sony F:7,D:5|8,[S:8]; JVC D:8,F:8
// (all least significant bit first); RC5 ~F:1:6,T:1,D:5,F:6; RC6 1:1,0:3,T:1,D:8,F:8;
// RC6-6-32 1:1,6:3,T:1,D:8,S:8,F:16; MCE 1:1,6:3,0:1,128:8,S:8,T:1,D:7,F:8 (most first).
std::vector<bool> sentBits(const Decode& decode)
{
    const std::string& name = decode.protocol;
    const std::uint32_t d = param(decode, "D").value_or(0);
    const std::uint32_t f = param(decode, "F").value_or(0);
    const std::uint32_t t = param(decode, "T").value_or(0);
    const auto s = param(decode, "S");
    std::vector<bool> bits;
    if (name.starts_with("NEC")) {
        put(bits, d, 8, true);
        put(bits, s.value_or(255 - d), 8, true);
        put(bits, f, 8, true);
        put(bits, ~f, 8, true);
    } else if (name.starts_with("Sony")) {
        put(bits, f, 7, true);
        put(bits, d, name == "Sony15" ? 8 : 5, true);
        if (name == "Sony20")
            put(bits, s.value_or(0), 8, true);
    } else if (name == "JVC") {
        put(bits, d, 8, true);
        put(bits, f, 8, true);
    } else if (name == "RC5") {
        put(bits, ~f >> 6, 1, false);
        put(bits, t, 1, false);
        put(bits, d, 5, false);
        put(bits, f, 6, false);
    } else if (name == "MCE") {
        for (const auto& [value, width] : std::initializer_list<std::pair<std::uint32_t, int>>{
                 {1, 1}, {6, 3}, {0, 1}, {128, 8}, {s.value_or(0), 8}, {t, 1}, {d, 7}, {f, 8}})
            put(bits, value, width, false);
    } else { // RC6, RC6-6-32
        const bool mode6 = name == "RC6-6-32";
        put(bits, 1, 1, false);
        put(bits, mode6 ? 6 : 0, 3, false);
        put(bits, t, 1, false);
        put(bits, d, 8, false);
        if (mode6)
            put(bits, s.value_or(0), 8, false);
        put(bits, f, mode6 ? 16 : 8, false);
    }
    return bits;
}

// What identifies the device: every parameter but the function and the toggle.
std::vector<std::pair<std::string, std::uint32_t>> deviceOf(const Decode& decode)
{
    auto params = decode.params;
    std::erase_if(params, [](const auto& p) { return p.first == "F" || p.first == "T"; });
    return params;
}

// One duration LIRC sends: `count` times a timing (a run of half bits is several), after
// RC5's plead where `lead` (its first pulse, which the half bits after the plead lengthen).
struct Term {
    Timing timing;
    std::uint32_t count = 1;
    bool lead = false;
};
using Model = std::vector<Term>;

Model pulseDistanceFrame(const Protocol& protocol, const std::vector<bool>& bits, bool leadIn)
{
    Model model;
    if (leadIn)
        model = {{kHeadPulse}, {kHeadSpace}};
    for (const bool bit : bits) {
        model.push_back({bit ? kOnePulse : kZeroPulse});
        model.push_back({bit ? kOneSpace : kZeroSpace});
    }
    if (protocol.trail)
        model.push_back({kTrail});
    else
        model.pop_back(); // the last bit's space runs into the gap
    return model;
}

// Half bits as levels (true a pulse), merged into the runs LIRC sends.
Model biphaseFrame(const Protocol& protocol, const std::vector<bool>& bits)
{
    Model model;
    std::vector<bool> levels;
    if (protocol.coding == Coding::Rc5) {
        levels = {false, true}; // the start bit, a 1: an unseen space, then LIRC's plead
        for (const bool bit : bits) {
            levels.push_back(!bit); // 1: a space then a pulse; 0: a pulse then a space
            levels.push_back(bit);
        }
    } else {
        model = {{kHeadPulse}, {kHeadSpace}};
        for (std::size_t i = 0; i < bits.size(); ++i) {
            const std::size_t halves = i == 4 ? 2 : 1;    // the trailer bit is twice as long
            levels.insert(levels.end(), halves, bits[i]); // 1: a pulse then a space
            levels.insert(levels.end(), halves, !bits[i]);
        }
    }
    std::size_t at = 0;
    std::size_t end = levels.size();
    while (at < end && !levels[at])
        ++at;
    while (end > at && !levels[end - 1])
        --end; // the last half bit's space runs into the gap
    const bool plead = protocol.coding == Coding::Rc5;
    for (bool first = true; at < end; first = false) {
        std::size_t next = at;
        while (next < end && levels[next] == levels[at])
            ++next;
        const auto count = static_cast<std::uint32_t>(next - at);
        if (first && plead)
            model.push_back({kHalfPulse, count - 1, true});
        else
            model.push_back({levels[at] ? kHalfPulse : kHalfSpace, count});
        at = next;
    }
    return model;
}

Model repeatFrame(const Protocol& protocol, const std::vector<bool>& bits)
{
    switch (protocol.repeat) {
    case Repeat::NecDitto:
        return {{kRepeatPulse}, {kRepeatSpace}, {kTrail}};
    case Repeat::NecxDitto:
        return {{kHeadPulse}, {kHeadSpace}, {kRepeatPulse}, {kRepeatSpace}, {kTrail}};
    case Repeat::FrameWithoutLeadIn:
        return pulseDistanceFrame(protocol, bits, false);
    case Repeat::Frame:
        break;
    }
    return protocol.coding == Coding::PulseDistance ? pulseDistanceFrame(protocol, bits, true)
                                                    : biphaseFrame(protocol, bits);
}

// A block's frames: durations from its first pulse to a frame's last, and the gap after.
struct Frame {
    std::vector<std::uint32_t> durations;
    std::uint32_t gap = 0;
};

// None when the block does not end in a gap (it may have been cut short).
std::optional<std::vector<Frame>> framesOf(const IrSignal& signal)
{
    std::vector<Frame> frames(1);
    for (const Stretch& run : sentRuns(signal)) {
        if (!run.mark && frames.back().durations.empty())
            continue; // silence before a frame's first pulse
        if (!run.mark && run.micros >= kFrameGapMicros) {
            frames.back().gap = run.micros;
            frames.emplace_back();
            continue;
        }
        frames.back().durations.push_back(run.micros);
    }
    if (!frames.back().durations.empty() || frames.size() < 2)
        return std::nullopt;
    frames.pop_back();
    return frames;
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

std::uint32_t fitted(const Seen& seen, std::uint32_t nominal)
{
    return seen.fitted(nominal);
}

// A frame as sent, for the gap: its model and the gap the block has after it.
struct SentFrame {
    const Model* model;
    std::uint32_t gap;
    bool short_; // a ditto: LIRC's `repeat` line
};

struct CodeNumber {
    std::string name;
    std::uint64_t value = 0;
    bool toggled = false; // its T is not the one LIRC sends at a first press
};

std::uint64_t numberOf(const std::vector<bool>& bits, std::size_t from, std::size_t to,
                       bool inverted)
{
    std::uint64_t value = 0;
    for (std::size_t i = from; i < to; ++i)
        value = value << 1 | ((bits[i] != inverted) ? 1u : 0u);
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
    const Protocol* protocol = nullptr;
    std::array<std::uint32_t, kTimings> value{};
    std::vector<CodeNumber> codes;
    int bits = 0; // in each code's number
    std::uint64_t pre = 0;
    std::uint64_t post = 0;
    std::uint32_t minRepeat = 0;
    bool toggles = false; // every T as LIRC sends it at a first press: LIRC may toggle it
    int toggleMaskBit = -1;
};

std::string remoteText(const Remote& remote, const std::string& name, std::uint32_t hz,
                       bool constLength, std::uint32_t gap, std::uint32_t repeatGap)
{
    const Protocol& protocol = *remote.protocol;
    const auto& v = remote.value;
    std::string flags = protocol.coding == Coding::Rc5   ? "RC5"
                        : protocol.coding == Coding::Rc6 ? "RC6"
                                                         : "SPACE_ENC";
    if (constLength)
        flags += "|CONST_LENGTH";
    if (protocol.repeat == Repeat::FrameWithoutLeadIn)
        flags += "|NO_HEAD_REP";
    if (protocol.repeat == Repeat::NecxDitto)
        flags += "|REPEAT_HEADER";

    std::string text = "\nbegin remote\n\n  name  " + name + "\n";
    text += line("bits", static_cast<std::uint64_t>(remote.bits));
    text += "  flags " + flags + "\n";
    text += line("eps", 30) + line("aeps", 100) + "\n";
    if (protocol.units[kHeadPulse] != 0)
        text += line("header", v[kHeadPulse], v[kHeadSpace]);
    if (protocol.coding == Coding::PulseDistance) {
        text += line("one", v[kOnePulse], v[kOneSpace]);
        text += line("zero", v[kZeroPulse], v[kZeroSpace]);
    } else {
        text += line("one", v[kHalfPulse], v[kHalfSpace]);
        text += line("zero", v[kHalfPulse], v[kHalfSpace]);
    }
    if (protocol.trail)
        text += line("ptrail", v[kTrail]);
    if (protocol.coding == Coding::Rc5)
        text += line("plead", v[kLead]);
    if (protocol.repeat == Repeat::NecDitto || protocol.repeat == Repeat::NecxDitto)
        text += line("repeat", v[kRepeatPulse], v[kRepeatSpace]);
    if (protocol.preBits > 0) {
        text += line("pre_data_bits", static_cast<std::uint64_t>(protocol.preBits));
        text += hexLine("pre_data", remote.pre, protocol.preBits);
    }
    if (protocol.postBits > 0) {
        text += line("post_data_bits", static_cast<std::uint64_t>(protocol.postBits));
        text += hexLine("post_data", remote.post, protocol.postBits);
    }
    text += line("gap", gap);
    if (repeatGap != 0)
        text += line("repeat_gap", repeatGap);
    if (remote.minRepeat > 0)
        text += line("min_repeat", remote.minRepeat);
    const int allBits = protocol.preBits + remote.bits + protocol.postBits;
    text += hexLine("toggle_bit_mask",
                    remote.toggles ? std::uint64_t{1} << (allBits - 1 - protocol.toggleBit) : 0, 1);
    if (protocol.coding == Coding::Rc6)
        text += hexLine("rc6_mask", std::uint64_t{1} << (allBits - 5), 1);
    text += line("frequency", hz);
    text += "\n      begin codes\n";
    const int digits = std::max(1, (remote.bits + 3) / 4);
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

} // namespace

std::vector<std::string> compactRemotes(std::span<const CompactCode> codes, const std::string& name,
                                        std::uint32_t hz)
{
    if (codes.empty())
        return {};
    Remote remote;
    std::optional<std::vector<std::pair<std::string, std::uint32_t>>> device;
    std::array<Seen, kTimings> seen;
    // RC5's first pulses: the half bits after the plead, and the pulse.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> leads;
    std::vector<Model> models; // kept for the gaps; SentFrame points into them
    models.reserve(2 * codes.size());
    std::vector<SentFrame> sent;
    std::optional<std::size_t> frameCount;
    std::optional<std::uint32_t> dittoBit;
    for (const CompactCode& code : codes) {
        const std::vector<Decode> decodes = decodeSignalAmong(code.signal, kProtocolNames);
        if (decodes.size() != 1)
            return {};
        const Decode& decode = decodes[0];
        const Protocol* protocol = protocolNamed(decode.protocol);
        if (protocol == nullptr || (remote.protocol != nullptr && protocol != remote.protocol))
            return {};
        remote.protocol = protocol;
        if (device && *device != deviceOf(decode))
            return {};
        device = deviceOf(decode);

        const auto frames = framesOf(code.signal);
        if (!frames || (frameCount && *frameCount != frames->size()))
            return {};
        frameCount = frames->size();
        const std::vector<bool> bits = sentBits(decode);
        const bool biphase = protocol->coding != Coding::PulseDistance;
        models.push_back(biphase ? biphaseFrame(*protocol, bits)
                                 : pulseDistanceFrame(*protocol, bits, true));
        const Model* first = &models.back();
        models.push_back(repeatFrame(*protocol, bits));
        const Model* again = &models.back();
        for (std::size_t k = 0; k < frames->size(); ++k) {
            const Model& model = k == 0 ? *first : *again;
            const Frame& frame = (*frames)[k];
            if (frame.durations.size() != model.size())
                return {};
            for (std::size_t i = 0; i < model.size(); ++i)
                if (model[i].lead)
                    leads.emplace_back(model[i].count, frame.durations[i]);
                else
                    seen[model[i].timing].emplace_back(model[i].count, frame.durations[i]);
            const bool ditto = k > 0 && (protocol->repeat == Repeat::NecDitto ||
                                         protocol->repeat == Repeat::NecxDitto);
            sent.push_back({&model, frame.gap, ditto});
        }

        const std::size_t codeEnd = bits.size() - static_cast<std::size_t>(protocol->postBits);
        const auto pre = static_cast<std::size_t>(protocol->preBits);
        const bool inverted = protocol->coding == Coding::Rc6; // LIRC's RC6 ones are 0s sent
        const std::uint64_t preValue = numberOf(bits, 0, pre, inverted);
        const std::uint64_t postValue = numberOf(bits, codeEnd, bits.size(), inverted);
        if (!remote.codes.empty() && (preValue != remote.pre || postValue != remote.post))
            return {};
        remote.pre = preValue;
        remote.post = postValue;
        remote.bits = static_cast<int>(codeEnd - pre);
        // lircd sends a first press with the toggle bit set (LIRC's 1, an RC6 0 sent).
        const bool toggled = protocol->toggleBit >= 0 &&
                             bits[static_cast<std::size_t>(protocol->toggleBit)] == inverted;
        remote.codes.push_back({code.name, numberOf(bits, pre, codeEnd, inverted), toggled});
        dittoBit = param(decode, "D").value_or(0) & 1u;
    }

    const Protocol& protocol = *remote.protocol;
    for (std::size_t t = 0; t < kTimings; ++t)
        remote.value[t] = fitted(seen[t], protocol.units[t] * protocol.unit);
    // The plead: each first pulse without the half bits that follow it.
    Seen pleads;
    for (const auto& [count, micros] : leads) {
        const std::uint32_t halves = count * remote.value[kHalfPulse];
        pleads.emplace_back(1, micros > halves ? micros - halves : 0);
    }
    remote.value[kLead] = fitted(pleads, remote.value[kHalfPulse]);
    // A ditto no block shows is the protocol's own: NEC1's from its lead-in, NECx1's bit D:1.
    if (seen[kRepeatPulse].empty() && protocol.repeat == Repeat::NecDitto) {
        remote.value[kRepeatPulse] = remote.value[kHeadPulse];
        remote.value[kRepeatSpace] = remote.value[kHeadSpace] / 2;
    } else if (seen[kRepeatPulse].empty() && protocol.repeat == Repeat::NecxDitto) {
        remote.value[kRepeatPulse] = remote.value[*dittoBit != 0 ? kOnePulse : kZeroPulse];
        remote.value[kRepeatSpace] = remote.value[*dittoBit != 0 ? kOneSpace : kZeroSpace];
    }
    remote.minRepeat = static_cast<std::uint32_t>(*frameCount - 1);
    remote.toggles =
        protocol.toggleBit >= 0 && std::none_of(remote.codes.begin(), remote.codes.end(),
                                                [](const CodeNumber& c) { return c.toggled; });

    // The gap: one length after every frame; or, with CONST_LENGTH, one length of each frame
    // and its gap together; a ditto may have a gap of its own (repeat_gap).
    Seen gaps;
    Seen dittoGaps;
    Seen totals;
    for (const SentFrame& frame : sent) {
        std::uint32_t length = 0;
        for (const Term& term : *frame.model)
            length +=
                term.count * remote.value[term.timing] + (term.lead ? remote.value[kLead] : 0);
        totals.emplace_back(1, length + frame.gap);
        (frame.short_ ? dittoGaps : gaps).emplace_back(1, frame.gap);
    }
    const std::uint32_t plainGap = fitted(gaps, 0);
    const std::uint32_t dittoGap = fitted(dittoGaps, plainGap);
    std::string constant = remoteText(remote, name, hz, true, fitted(totals, 0), 0);
    std::string plain =
        remoteText(remote, name, hz, false, plainGap, dittoGap != plainGap ? dittoGap : 0);
    if (protocol.constLength)
        return {std::move(constant), std::move(plain)};
    return {std::move(plain), std::move(constant)};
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
