#include "protocols/Decode.h"

#include "protocols/Registry.h"
#include "signal/Durations.h"

namespace tavrel {

namespace {

constexpr std::uint32_t kRca38BelowHz = 48000;

// The family whose lead-in timing lies closest to a frame of all those whose tolerances take
// it (the first listed on a tie), or none.
const protocols::Family* closestFamily(const protocols::Frame& frame)
{
    const protocols::Family* closest = nullptr;
    double least = 0;
    for (const protocols::Family& family : protocols::families())
        for (const protocols::Timing& timing : family.timings) {
            const auto error = protocols::timingError(frame, timing);
            if (error && (closest == nullptr || *error < least)) {
                closest = &family;
                least = *error;
            }
        }
    return closest;
}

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
    std::vector<const protocols::Family*> closest;
    for (const protocols::Frame& frame : frames)
        closest.push_back(closestFamily(frame));
    std::vector<Decode> decodes;
    for (const protocols::Family& family : protocols::families()) {
        // The tolerances of two families overlap (a 9000/4500 lead-in suits JVC's 8400/4200
        // as well as NEC's 9024/4512): a family decides only on the frames closest to it.
        protocols::FrameList mine = frames;
        for (std::size_t i = 0; i < mine.size(); ++i)
            mine[i].decides = mine[i].decides && (closest[i] == nullptr || closest[i] == &family);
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
