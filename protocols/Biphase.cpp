// RC5 and RC5x ({36k,msb,889}<1,-1|-1,1>), RC6 mode 0 and RC6-6-32 / MCE
// ({36k,444,msb}<-1,1|1,-1>): bits as half-bit levels. Decoded and rendered:
//   RC5      (1,~F:1:6,T:1,D:5,F:6,^114m)*
//   RC5x     (1,~S:1:6,T:1,D:5,-4,S:6,F:6,^114m)*
//   RC6      (6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m)*
//   RC6-6-32 (6,-2,1:1,6:3,<-2,2|2,-2>(T:1),D:8,S:8,F:16,^107m)*
//   MCE      (6,-2,1:1,6:3,-2,2,128:8,S:8,T:1,D:7,F:8,^107m)*
// The frame repeats as it is while a key is held; the toggle T changes between presses.
#include "protocols/FrameWriter.h"
#include "protocols/Frames.h"
#include "protocols/Registry.h"

namespace tavrel::protocols {

namespace {

constexpr std::uint32_t kRc5Unit = 889;
constexpr std::uint32_t kRc6Unit = 444;
constexpr Timing kRc6{6 * kRc6Unit, 2 * kRc6Unit, kRc6Unit}; // the leader
constexpr std::uint32_t kCarrierHz = 36000;
constexpr BitForms kRc5Bits{{1, -1}, {-1, 1}};
constexpr BitForms kRc6Bits{{-1, 1}, {1, -1}};
constexpr BitForms kRc6Trailer{{-2, 2}, {2, -2}}; // the toggle, at twice the length

// Bits from half-bit pairs: (pulse, space) reads as `pulseFirst`, (space, pulse) as its
// opposite; any other pair is no bit.
std::optional<std::vector<bool>> bitsOf(const std::vector<bool>& halves, std::size_t from,
                                        std::size_t count, bool pulseFirst)
{
    std::vector<bool> bits;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = from + 2 * i;
        if (at + 1 >= halves.size() || halves[at] == halves[at + 1])
            return std::nullopt;
        bits.push_back(halves[at] == pulseFirst);
    }
    return bits;
}

std::uint32_t field(const std::vector<bool>& bits, std::size_t from, std::size_t count)
{
    return bitField(bits, from, count, false); // most significant bit first
}

// RC5: 14 bits. RC5x: 8 bits, a space of four half-bits, 12 bits.
std::optional<Decode> rc5Frame(const Frame& frame)
{
    auto halves = halfBits(frame, 0, kRc5Unit, 6);
    if (!halves)
        return std::nullopt;
    // The start bit's first half is a space nobody sees: put it back.
    halves->insert(halves->begin(), false);
    if (halves->size() % 2 == 1)
        halves->push_back(false);
    if (halves->size() == 28) {
        const auto bits = bitsOf(*halves, 0, 14, false);
        if (!bits || !(*bits)[0])
            return std::nullopt;
        const std::uint32_t f = field(*bits, 8, 6) | ((*bits)[1] ? 0u : 64u);
        return Decode{"RC5", {{"D", field(*bits, 3, 5)}, {"F", f}, {"T", (*bits)[2] ? 1u : 0u}}};
    }
    if (halves->size() == 44 && !(*halves)[16] && !(*halves)[17] && !(*halves)[18] &&
        !(*halves)[19]) {
        const auto first = bitsOf(*halves, 0, 8, false);
        const auto second = bitsOf(*halves, 20, 12, false);
        if (!first || !second || !(*first)[0])
            return std::nullopt;
        const std::uint32_t s = field(*second, 0, 6) | ((*first)[1] ? 0u : 64u);
        return Decode{"RC5x",
                      {{"D", field(*first, 3, 5)},
                       {"S", s},
                       {"F", field(*second, 6, 6)},
                       {"T", (*first)[2] ? 1u : 0u}}};
    }
    return std::nullopt;
}

std::optional<Decode> rc6Frame(const Frame& frame)
{
    Reader reader(frame);
    // The leader; the start bit's leading pulse follows its space.
    if (!reader.take(kRc6.leadPulse) || !reader.take(kRc6.leadSpace))
        return std::nullopt;
    auto halves = halfBits(frame, 2, kRc6Unit, 3);
    if (!halves)
        return std::nullopt;
    if (halves->size() % 2 == 1)
        halves->push_back(false); // the last half-bit's space is the gap
    // Start bit 1, three mode bits, the trailer bit at twice the length, then the data.
    const auto head = bitsOf(*halves, 0, 4, true);
    if (!head || !(*head)[0] || halves->size() < 12)
        return std::nullopt;
    const std::vector<bool> trailer(halves->begin() + 8, halves->begin() + 12);
    bool t = false;
    if (trailer == std::vector<bool>{true, true, false, false})
        t = true;
    else if (trailer != std::vector<bool>{false, false, true, true})
        return std::nullopt;
    const std::uint32_t mode = field(*head, 1, 3);
    const std::size_t dataBits = (halves->size() - 12) / 2;
    const auto data = bitsOf(*halves, 12, dataBits, true);
    if (!data || (halves->size() - 12) % 2 != 0)
        return std::nullopt;
    const std::uint32_t tf = t ? 1u : 0u;
    if (mode == 0 && dataBits == 16)
        return Decode{"RC6", {{"D", field(*data, 0, 8)}, {"F", field(*data, 8, 8)}, {"T", tf}}};
    if (mode == 6 && dataBits == 32) {
        if (field(*data, 0, 8) == 128) // MCE: OEM 128, OEM2, a toggle, then D:7 and F:8
            return Decode{"MCE",
                          {{"D", field(*data, 17, 7)},
                           {"S", field(*data, 8, 8)},
                           {"F", field(*data, 24, 8)},
                           {"T", (*data)[16] ? 1u : 0u}}};
        return Decode{"RC6-6-32",
                      {{"D", field(*data, 0, 8)},
                       {"S", field(*data, 8, 8)},
                       {"F", field(*data, 16, 16)},
                       {"T", tf}}};
    }
    return std::nullopt;
}

} // namespace

std::vector<Timing> rc6Timings()
{
    return {kRc6};
}

std::vector<RenderProtocol> rc5Renders()
{
    const RenderParamRange t{"T", 0, 1, true};
    return {{"RC5", {{"D", 0, 31}, {"F", 0, 127}, t}},
            {"RC5x", {{"D", 0, 31}, {"S", 0, 127}, {"F", 0, 63}, t}}};
}

RenderedCode renderRc5(std::string_view protocol, const RenderValues& values)
{
    constexpr std::uint32_t kFrameMicros = 114000;
    const bool extended = protocol == "RC5x";
    // RC5's 7-bit F and RC5x's S send their seventh bit inverted, after the start bit.
    const std::uint32_t seventh = extended ? values("S") : values("F");
    FrameWriter frame(kRc5Unit);
    frame.bits(1, 1, false, kRc5Bits).bits(~seventh >> 6, 1, false, kRc5Bits);
    frame.bits(values("T"), 1, false, kRc5Bits).bits(values("D"), 5, false, kRc5Bits);
    if (extended)
        frame.space(4).bits(values("S"), 6, false, kRc5Bits);
    frame.bits(values("F"), 6, false, kRc5Bits).extent(kFrameMicros);
    return {kCarrierHz, frame.durations(), frame.durations()};
}

std::vector<RenderProtocol> rc6Renders()
{
    const RenderParamRange t{"T", 0, 1, true};
    return {{"RC6", {{"D", 0, 255}, {"F", 0, 255}, t}},
            {"RC6-6-32", {{"D", 0, 255}, {"S", 0, 255}, {"F", 0, 65535}, t}},
            {"MCE", {{"D", 0, 127}, {"S", 0, 255}, {"F", 0, 255}, t}}};
}

RenderedCode renderRc6(std::string_view protocol, const RenderValues& values)
{
    constexpr std::uint32_t kFrameMicros = 107000;
    constexpr std::uint32_t kMceOem = 128;
    const bool mode6 = protocol != "RC6";
    FrameWriter frame(kRc6Unit);
    frame.pulse(6).space(2).bits(1, 1, false, kRc6Bits).bits(mode6 ? 6 : 0, 3, false, kRc6Bits);
    if (protocol == "MCE") {
        // The trailer bit stays 0; the toggle moves into the data, after OEM and S.
        frame.bits(0, 1, false, kRc6Trailer).bits(kMceOem, 8, false, kRc6Bits);
        frame.bits(values("S"), 8, false, kRc6Bits).bits(values("T"), 1, false, kRc6Bits);
        frame.bits(values("D"), 7, false, kRc6Bits).bits(values("F"), 8, false, kRc6Bits);
    } else {
        frame.bits(values("T"), 1, false, kRc6Trailer).bits(values("D"), 8, false, kRc6Bits);
        if (mode6)
            frame.bits(values("S"), 8, false, kRc6Bits);
        frame.bits(values("F"), mode6 ? 16 : 8, false, kRc6Bits);
    }
    frame.extent(kFrameMicros);
    return {kCarrierHz, frame.durations(), frame.durations()};
}

std::vector<Decode> decodeRc5(const FrameList& frames)
{
    return agreeingFrames(frames, [](const Frame& frame, bool) { return rc5Frame(frame); });
}

std::vector<Decode> decodeRc6(const FrameList& frames)
{
    return agreeingFrames(frames, [](const Frame& frame, bool) { return rc6Frame(frame); });
}

} // namespace tavrel::protocols
