// Sony12, Sony15 and Sony20 ({40k,600}<1,-1|2,-1>(4,-1,F:7,D:5|8,[S:8],^45m)+): bits in the
// length of the pulses; the whole frame repeats while a key is held. Decoded and rendered.
#include "protocols/FrameWriter.h"
#include "protocols/Frames.h"
#include "protocols/Registry.h"

namespace tavrel::protocols {

namespace {

constexpr std::uint32_t kUnit = 600;
constexpr Timing kSony{4 * kUnit, kUnit, kUnit};
constexpr std::uint32_t kCarrierHz = 40000;
constexpr std::uint32_t kFrameMicros = 45000;

std::optional<Decode> sonyFrame(const Frame& frame)
{
    Reader reader(frame);
    if (!reader.take(kSony.leadPulse) || !reader.take(kSony.leadSpace))
        return std::nullopt;
    std::vector<bool> bits;
    for (std::size_t i = 2; i < frame.size(); i += 2) {
        if (near(frame[i], kUnit) && !near(frame[i], 2 * kUnit))
            bits.push_back(false);
        else if (near(frame[i], 2 * kUnit))
            bits.push_back(true);
        else
            return std::nullopt;
        if (i + 1 < frame.size() && !near(frame[i + 1], kUnit))
            return std::nullopt;
    }
    auto part = [&bits](std::size_t from, std::size_t count) {
        return bitField(bits, from, count, true); // least significant bit first
    };
    switch (bits.size()) {
    case 12:
        return Decode{"Sony12", {{"D", part(7, 5)}, {"F", part(0, 7)}}};
    case 15:
        return Decode{"Sony15", {{"D", part(7, 8)}, {"F", part(0, 7)}}};
    case 20:
        return Decode{"Sony20", {{"D", part(7, 5)}, {"S", part(12, 8)}, {"F", part(0, 7)}}};
    default:
        return std::nullopt;
    }
}

} // namespace

std::vector<Timing> sonyTimings()
{
    return {kSony};
}

std::vector<RenderProtocol> sonyRenders()
{
    const RenderParamRange f{"F", 0, 127};
    return {{"Sony12", {{"D", 0, 31}, f}},
            {"Sony15", {{"D", 0, 255}, f}},
            {"Sony20", {{"D", 0, 31}, {"S", 0, 255}, f}}};
}

RenderedCode renderSony(std::string_view protocol, const RenderValues& values)
{
    constexpr BitForms kBits{{1, -1}, {2, -1}};
    FrameWriter frame(kUnit);
    frame.pulse(4).space(1).bits(values("F"), 7, true, kBits);
    frame.bits(values("D"), protocol == "Sony15" ? 8 : 5, true, kBits);
    if (protocol == "Sony20")
        frame.bits(values("S"), 8, true, kBits);
    frame.extent(kFrameMicros);
    return {kCarrierHz, frame.durations(), frame.durations()};
}

std::vector<Decode> decodeSony(const FrameList& frames)
{
    return agreeingFrames(frames, [](const Frame& frame, bool) { return sonyFrame(frame); });
}

} // namespace tavrel::protocols
