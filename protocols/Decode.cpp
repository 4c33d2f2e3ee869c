#include "protocols/Decode.h"

#include "protocols/Registry.h"
#include "signal/Durations.h"

namespace tavrel {

namespace {

constexpr std::uint32_t kRca38BelowHz = 48000;

} // namespace

std::string Decode::text() const
{
    std::string out = protocol;
    for (const auto& [name, value] : params)
        out += "  " + name + "=" + std::to_string(value);
    return out;
}

std::vector<Decode> decodeDurations(const DurationList& durations)
{
    const protocols::FrameList frames = protocols::splitFrames(durations);
    // The tolerances of two families overlap (a 9000/4500 lead-in suits JVC's 8400/4200 as
    // well as NEC's 9024/4512): a frame decides for one family at most, so a code never
    // decodes as two protocols at once.
    std::vector<const protocols::Family*> deciding;
    for (const protocols::Frame& frame : frames)
        deciding.push_back(protocols::decidingFamily(frame, protocols::families()));
    std::vector<Decode> decodes;
    for (const protocols::Family& family : protocols::families()) {
        protocols::FrameList mine = frames;
        for (std::size_t i = 0; i < mine.size(); ++i)
            mine[i].decides = mine[i].decides && deciding[i] == &family;
        for (Decode& decode : family.decode(mine))
            decodes.push_back(std::move(decode));
    }
    return decodes;
}

std::vector<Decode> decodeBlock(std::span<const std::uint8_t> block)
{
    DurationList durations;
    for (const Stretch& run : blockRuns(block)) {
        if (durations.empty() && !run.mark)
            continue; // silence before the first pulse
        durations.push_back(run.micros);
    }
    std::vector<Decode> decodes = decodeDurations(durations);
    // RCA's frame is also sent on a carrier near 38 kHz instead of 58: that is RCA-38.
    if (!block.empty())
        for (Decode& decode : decodes)
            if (decode.protocol == "RCA" && carrierHzOfByte(block[0]) < kRca38BelowHz)
                decode.protocol = "RCA-38";
    return decodes;
}

std::vector<Decode> decodeSignal(const IrSignal& signal)
{
    DurationList durations = joinedDurations(signal.press(1));
    if (!durations.empty() && durations.back() == 0)
        durations.pop_back(); // no gap given: the last frame runs into the end, as in a block
    std::vector<Decode> decodes = decodeDurations(durations);
    for (Decode& decode : decodes)
        if (decode.protocol == "RCA" && signal.carrierOr(kUnstatedCarrierHz) < kRca38BelowHz)
            decode.protocol = "RCA-38";
    return decodes;
}

std::string decodeText(std::span<const std::uint8_t> block)
{
    const std::vector<Decode> decodes = decodeBlock(block);
    if (decodes.empty())
        return "no known protocol";
    std::string text;
    for (const Decode& decode : decodes)
        text += (text.empty() ? "" : "; ") + decode.text();
    return text;
}

} // namespace tavrel
