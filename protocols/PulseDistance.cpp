// The other pulse-distance families: JVC, Kaseikyo and Panasonic, Sharp and Denon, RCA and
// RCA-38. Decoded and rendered, each by the definition above its decoder; all but JVC repeat
// their whole frame while a key is held.
#include "protocols/FrameWriter.h"
#include "protocols/Frames.h"
#include "protocols/Registry.h"

namespace tavrel::protocols {

namespace {

constexpr Timing kJvc{16 * 525, 8 * 525, 525};
constexpr Timing kKaseikyo{8 * 432, 4 * 432, 432};
constexpr Timing kRca{8 * 460, 8 * 460, 460};
constexpr BitForms kOneThree{{1, -1}, {1, -3}}; // JVC's and Kaseikyo's bits

// JVC {38k,525}<1,-1|1,-3>(16,-8,(D:8,F:8,1,-45)+): the lead-in only before the first frame.
std::optional<Decode> jvcFrame(const Frame& frame, bool first)
{
    constexpr std::uint32_t kUnit = kJvc.unit;
    Reader probe(frame);
    const bool leadIn = probe.take(kJvc.leadPulse) && probe.take(kJvc.leadSpace);
    Reader reader(frame, leadIn ? 2 : 0);
    const auto bits = reader.pulseDistance(16, kUnit, kUnit, 3 * kUnit, true);
    if (!bits || !reader.endsWith(kUnit))
        return std::nullopt;
    if (first && !leadIn)
        return std::nullopt; // repeats alone are too little to go on
    return Decode{"JVC",
                  {{"D", static_cast<std::uint32_t>(*bits & 0xFF)},
                   {"F", static_cast<std::uint32_t>(*bits >> 8)}}};
}

// Kaseikyo {37k,432}<1,-1|1,-3>(8,-4,M:8,N:8,X:4,D:4,S:8,F:8,G:8,1,-173); Panasonic is
// the maker code M=2, N=32 with D:8 and G = D^S^F.
std::optional<Decode> kaseikyoFrame(const Frame& frame, bool)
{
    constexpr std::uint32_t kUnit = kKaseikyo.unit;
    Reader reader(frame);
    if (!reader.take(kKaseikyo.leadPulse) || !reader.take(kKaseikyo.leadSpace))
        return std::nullopt;
    const auto bits = reader.pulseDistance(48, kUnit, kUnit, 3 * kUnit, true);
    if (!bits || !reader.endsWith(kUnit))
        return std::nullopt;
    auto byte = [&bits](int n) { return static_cast<std::uint32_t>((*bits >> (8 * n)) & 0xFF); };
    const std::uint32_t m = byte(0), n = byte(1), s = byte(3), f = byte(4), g = byte(5);
    if (m == 2 && n == 32) {
        const std::uint32_t d = byte(2);
        if (g != (d ^ s ^ f))
            return std::nullopt;
        return Decode{"Panasonic", {{"D", d}, {"S", s}, {"F", f}}};
    }
    const std::uint32_t x = byte(2) & 0xF, d = byte(2) >> 4;
    if (x != ((m ^ (m >> 4) ^ n ^ (n >> 4)) & 0xF) || g != (byte(2) ^ s ^ f))
        return std::nullopt;
    return Decode{"Kaseikyo", {{"M", m}, {"N", n}, {"D", d}, {"S", s}, {"F", f}}};
}

// Sharp and Denon {38k,264}<1,-3|1,-7>(D:5,F:8,E:2,1,-165,D:5,~F:8,~E:2,1,-165): the two
// check bits E say which (Sharp 1, Denon 0) and which frame (the second inverts F and E).
std::optional<Decode> sharpDenonFrame(const Frame& frame, bool)
{
    constexpr std::uint32_t kUnit = 264;
    Reader reader(frame);
    const auto bits = reader.pulseDistance(15, kUnit, 3 * kUnit, 7 * kUnit, true);
    if (!bits || !reader.endsWith(kUnit))
        return std::nullopt;
    const auto d = static_cast<std::uint32_t>(*bits & 0x1F);
    auto f = static_cast<std::uint32_t>((*bits >> 5) & 0xFF);
    const auto e = static_cast<std::uint32_t>(*bits >> 13);
    if (e == 2 || e == 3)
        f = ~f & 0xFF; // the second frame
    const char* protocol = (e == 1 || e == 2) ? "Sharp" : "Denon";
    return Decode{protocol, {{"D", d}, {"F", f}}};
}

// RCA {58k,460,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)*; RCA-38 is the same frame on
// a 38.7 kHz carrier (Decode.cpp tells them apart by the block's carrier).
std::optional<Decode> rcaFrame(const Frame& frame, bool)
{
    constexpr std::uint32_t kUnit = kRca.unit;
    Reader reader(frame);
    if (!reader.take(kRca.leadPulse) || !reader.take(kRca.leadSpace))
        return std::nullopt;
    const auto bits = reader.pulseDistance(24, kUnit, 2 * kUnit, 4 * kUnit, false);
    if (!bits || !reader.endsWith(kUnit))
        return std::nullopt;
    const auto d = static_cast<std::uint32_t>(*bits >> 20);
    const auto f = static_cast<std::uint32_t>((*bits >> 12) & 0xFF);
    if (((*bits >> 8) & 0xF) != (~d & 0xFu) || (*bits & 0xFF) != (~f & 0xFFu))
        return std::nullopt;
    return Decode{"RCA", {{"D", d}, {"F", f}}};
}

} // namespace

std::vector<Timing> jvcTimings()
{
    return {kJvc};
}

std::vector<Timing> kaseikyoTimings()
{
    return {kKaseikyo};
}

std::vector<Timing> rcaTimings()
{
    return {kRca};
}

std::vector<RenderProtocol> jvcRenders()
{
    return {{"JVC", {{"D", 0, 255}, {"F", 0, 255}}}};
}

// The lead-in once, then the frame without it again and again.
RenderedCode renderJvc(std::string_view, const RenderValues& values)
{
    FrameWriter body(kJvc.unit);
    body.bits(values("D"), 8, true, kOneThree).bits(values("F"), 8, true, kOneThree);
    body.pulse(1).space(45);
    FrameWriter first(kJvc.unit);
    first.pulse(16).space(8);
    RenderedCode code{38000, first.durations(), body.durations()};
    code.once.insert(code.once.end(), code.repeat.begin(), code.repeat.end());
    return code;
}

std::vector<RenderProtocol> kaseikyoRenders()
{
    const RenderParamRange s{"S", 0, 255};
    const RenderParamRange f{"F", 0, 255};
    return {{"Kaseikyo", {{"M", 0, 255}, {"N", 0, 255}, {"D", 0, 15}, s, f}},
            {"Panasonic", {{"D", 0, 255}, s, f}}};
}

RenderedCode renderKaseikyo(std::string_view protocol, const RenderValues& values)
{
    std::uint32_t m = 2;
    std::uint32_t n = 32;
    std::uint32_t third = values("D"); // Panasonic's D:8, or Kaseikyo's X:4,D:4
    if (protocol == "Kaseikyo") {
        m = values("M");
        n = values("N");
        third = ((m ^ (m >> 4) ^ n ^ (n >> 4)) & 0xFu) | values("D") << 4;
    }
    const std::uint32_t s = values("S");
    const std::uint32_t f = values("F");
    FrameWriter frame(kKaseikyo.unit);
    frame.pulse(8).space(4);
    for (const std::uint32_t byte : {m, n, third, s, f, third ^ s ^ f})
        frame.bits(byte, 8, true, kOneThree);
    frame.pulse(1).space(173);
    return {37000, frame.durations(), frame.durations()};
}

std::vector<RenderProtocol> sharpDenonRenders()
{
    const std::vector<RenderParamRange> params = {{"D", 0, 31}, {"F", 0, 255}};
    return {{"Sharp", params}, {"Denon", params}};
}

// Both halves, the second with F and the check bits inverted, make one frame.
RenderedCode renderSharpDenon(std::string_view protocol, const RenderValues& values)
{
    constexpr BitForms kBits{{1, -3}, {1, -7}};
    const std::uint32_t e = protocol == "Sharp" ? 1 : 0;
    FrameWriter frame(264);
    for (const bool second : {false, true}) {
        frame.bits(values("D"), 5, true, kBits);
        frame.bits(second ? ~values("F") : values("F"), 8, true, kBits);
        frame.bits(second ? ~e : e, 2, true, kBits).pulse(1).space(165);
    }
    return {38000, frame.durations(), frame.durations()};
}

std::vector<RenderProtocol> rcaRenders()
{
    const std::vector<RenderParamRange> params = {{"D", 0, 15}, {"F", 0, 255}};
    return {{"RCA", params}, {"RCA-38", params}};
}

RenderedCode renderRca(std::string_view protocol, const RenderValues& values)
{
    constexpr BitForms kBits{{1, -2}, {1, -4}};
    const std::uint32_t d = values("D");
    const std::uint32_t f = values("F");
    FrameWriter frame(kRca.unit);
    frame.pulse(8).space(8).bits(d, 4, false, kBits).bits(f, 8, false, kBits);
    frame.bits(~d, 4, false, kBits).bits(~f, 8, false, kBits).pulse(1).space(16);
    return {protocol == "RCA" ? 58000u : 38700u, frame.durations(), frame.durations()};
}

std::vector<Decode> decodeJvc(const FrameList& frames)
{
    return agreeingFrames(frames, jvcFrame);
}

std::vector<Decode> decodeKaseikyo(const FrameList& frames)
{
    return agreeingFrames(frames, kaseikyoFrame);
}

std::vector<Decode> decodeSharpDenon(const FrameList& frames)
{
    return agreeingFrames(frames, sharpDenonFrame);
}

std::vector<Decode> decodeRca(const FrameList& frames)
{
    return agreeingFrames(frames, rcaFrame);
}

} // namespace tavrel::protocols
