// NEC1, NEC2 ({38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,...)) and the NECx
// family with its 8,-8 lead-in (Samsung and others): decoded and rendered.
//   NEC1  (16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)   S = 255-D unless given
//   NEC2  (16,-8,D:8,S:8,F:8,~F:8,1,^108m)+
//   NECx1 (8,-8,D:8,S:8,F:8,~F:8,1,^108m,(8,-8,D:1,1,^108m)*) S = D unless given
//   NECx2 (8,-8,D:8,S:8,F:8,~F:8,1,^108m)+; Samsung32 D F is NECx2 with S = D
#include "protocols/FrameWriter.h"
#include "protocols/Frames.h"
#include "protocols/Registry.h"

namespace tavrel::protocols {

namespace {

constexpr std::uint32_t kUnit = 564;
constexpr std::uint32_t kCarrierHz = 38400;
constexpr std::uint32_t kFrameMicros = 108000; // every frame, dittos too, from pulse to pulse
constexpr BitForms kBits{{1, -1}, {1, -3}};
constexpr Timing kNec{16 * kUnit, 8 * kUnit, kUnit};
constexpr Timing kNecx{8 * kUnit, 8 * kUnit, kUnit};

struct NecFrame {
    bool extended; // 8,-8 lead-in
    std::uint32_t device, subdevice, function;
    friend bool operator==(const NecFrame&, const NecFrame&) = default;
};

std::optional<NecFrame> readFrame(const Frame& frame)
{
    for (const bool extended : {false, true}) {
        const Timing& lead = extended ? kNecx : kNec;
        Reader reader(frame);
        if (!reader.take(lead.leadPulse) || !reader.take(lead.leadSpace))
            continue;
        const auto bits = reader.pulseDistance(32, kUnit, kUnit, 3 * kUnit, true);
        if (!bits || !reader.endsWith(kUnit))
            continue;
        const auto f = static_cast<std::uint32_t>((*bits >> 16) & 0xFF);
        if (((*bits >> 24) & 0xFF) != (~f & 0xFFu))
            continue;
        return NecFrame{extended, static_cast<std::uint32_t>(*bits & 0xFF),
                        static_cast<std::uint32_t>((*bits >> 8) & 0xFF), f};
    }
    return std::nullopt;
}

// NEC1's repeat: 16,-4,1; NECx1's: 8,-8, one bit, 1.
bool isDitto(const Frame& frame, bool extended)
{
    Reader reader(frame);
    if (!extended)
        return reader.take(kNec.leadPulse) && reader.take(4 * kUnit) && reader.endsWith(kUnit);
    return reader.take(kNecx.leadPulse) && reader.take(kNecx.leadSpace) &&
           reader.pulseDistance(1, kUnit, kUnit, 3 * kUnit, true) && reader.endsWith(kUnit);
}

} // namespace

std::vector<Timing> necTimings()
{
    return {kNec, kNecx};
}

std::vector<RenderProtocol> necRenders()
{
    const RenderParamRange d{"D", 0, 255};
    const RenderParamRange s{"S", 0, 255, true};
    const RenderParamRange f{"F", 0, 255};
    return {{"NEC1", {d, s, f}},
            {"NEC2", {d, s, f}},
            {"NECx1", {d, s, f}},
            {"NECx2", {d, s, f}},
            {"Samsung32", {d, f}}};
}

RenderedCode renderNec(std::string_view protocol, const RenderValues& values)
{
    const bool extended = protocol != "NEC1" && protocol != "NEC2";
    const bool dittos = protocol == "NEC1" || protocol == "NECx1";
    const std::uint32_t d = values("D");
    const std::uint32_t s = values("S", extended ? d : 255 - d);
    const std::uint32_t f = values("F");
    const std::uint32_t lead = extended ? 8 : 16;
    FrameWriter frame(kUnit);
    frame.pulse(lead).space(8);
    frame.bits(d | s << 8 | f << 16 | (~f & 0xFFu) << 24, 32, true, kBits);
    frame.pulse(1).extent(kFrameMicros);
    RenderedCode code{kCarrierHz, frame.durations(), frame.durations()};
    if (dittos) {
        FrameWriter ditto(kUnit);
        if (extended)
            ditto.pulse(8).space(8).bits(d, 1, true, kBits);
        else
            ditto.pulse(16).space(4);
        code.repeat = ditto.pulse(1).extent(kFrameMicros).durations();
    }
    return code;
}

std::vector<Decode> decodeNec(const FrameList& frames)
{
    if (frames.empty() || !frames[0].decides)
        return {};
    const auto first = readFrame(frames[0]);
    if (!first)
        return {};
    // The repeats say which of the pair it is: dittos for NEC1, whole frames for NEC2. A
    // frame cut short by the block's end says nothing.
    bool dittos = false;
    bool whole = false;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const auto again = readFrame(frames[i]);
        if (again == first)
            whole = true;
        else if (isDitto(frames[i], first->extended))
            dittos = true;
        else if (again || i + 1 < frames.size() || !frames.lastOpen)
            return {}; // another code, or something else between the frames
    }
    Decode decode;
    decode.protocol =
        std::string(first->extended ? "NECx" : "NEC") + (whole && !dittos ? "2" : "1");
    decode.params.emplace_back("D", first->device);
    if (first->extended || first->subdevice != 255 - first->device)
        decode.params.emplace_back("S", first->subdevice);
    decode.params.emplace_back("F", first->function);
    return {decode};
}

} // namespace tavrel::protocols
