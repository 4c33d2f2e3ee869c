// The other pulse-distance families: JVC, Kaseikyo and Panasonic, Sharp and Denon, RCA.
#include "protocols/Frames.h"

namespace tavrel::protocols {

namespace {

constexpr Timing kJvc{16 * 525, 8 * 525, 525};
constexpr Timing kKaseikyo{8 * 432, 4 * 432, 432};
constexpr Timing kRca{8 * 460, 8 * 460, 460};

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

// RCA {58k,460,msb}<1,-2|1,-4>(8,-8,D:4,F:8,~D:4,~F:8,1,-16)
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
