#include "protocols/Frames.h"

#include <algorithm>
#include <cstdlib>

namespace tavrel::protocols {

namespace {

constexpr std::uint32_t kFrameGapMicros = 6000;
constexpr std::uint32_t kSlackMicros = 100;
constexpr std::uint32_t kMaxUnits = 4; // after a lead-in, as RCA's longest space

} // namespace

FrameList splitFrames(const DurationList& durations)
{
    FrameList frames;
    frames.emplace_back();
    for (std::size_t i = 0; i < durations.size(); ++i) {
        const bool space = i % 2 == 1;
        if (space && durations[i] >= kFrameGapMicros) {
            frames.emplace_back();
            continue;
        }
        // A frame starts with a pulse: the index parity of the whole is kept per frame.
        frames.back().push_back(durations[i]);
    }
    // A frame that ends in a (short) space ran into the block's end: that space is no part.
    if (!frames.back().empty() && frames.back().size() % 2 == 0)
        frames.back().pop_back();
    frames.lastOpen = !frames.back().empty();
    // Only a gap shows where a frame ends: one without it may be a longer frame cut short.
    frames.back().decides = !frames.lastOpen;
    while (!frames.empty() && frames.back().empty())
        frames.pop_back();
    return frames;
}

bool near(std::uint32_t actual, std::uint32_t expected)
{
    const std::uint32_t slack = std::max(expected / 4, kSlackMicros);
    return actual + slack >= expected && actual <= expected + slack;
}

std::optional<double> timingError(const Frame& frame, const Timing& timing)
{
    auto relative = [](double actual, double nominal) {
        return std::abs(actual - nominal) / nominal;
    };
    if (frame.size() < 2 || !near(frame[0], timing.leadPulse) || !near(frame[1], timing.leadSpace))
        return std::nullopt;
    double error = relative(frame[0], timing.leadPulse) + relative(frame[1], timing.leadSpace);
    std::uint64_t micros = 0;
    std::uint64_t units = 0;
    for (std::size_t at = 2; at < frame.size(); ++at) {
        const std::uint32_t count = (frame[at] + timing.unit / 2) / timing.unit;
        if (count == 0 || count > kMaxUnits || !near(frame[at], count * timing.unit))
            return std::nullopt;
        micros += frame[at];
        units += count;
    }
    if (units != 0)
        error += relative(static_cast<double>(micros) / static_cast<double>(units), timing.unit);
    return error;
}

bool Reader::take(std::uint32_t expected)
{
    if (at_ >= frame_.size() || !near(frame_[at_], expected))
        return false;
    ++at_;
    return true;
}

std::optional<std::uint64_t> Reader::pulseDistance(int bits, std::uint32_t pulse,
                                                   std::uint32_t zero, std::uint32_t one,
                                                   bool lsbFirst)
{
    std::vector<bool> flags;
    for (int b = 0; b < bits; ++b) {
        if (!take(pulse) || at_ >= frame_.size())
            return std::nullopt;
        const std::uint32_t space = frame_[at_++];
        if (near(space, zero))
            flags.push_back(false);
        else if (near(space, one))
            flags.push_back(true);
        else
            return std::nullopt;
    }
    return valueOf(flags, lsbFirst);
}

namespace {

// The frame from `at` as half bits, pulses of `pulseUnit` and spaces of `spaceUnit`, each
// duration within its slack of a whole number of them from 1 to `maxUnits`.
std::optional<std::vector<bool>> halfBitsOf(const Frame& frame, std::size_t at,
                                            std::uint32_t pulseUnit, std::uint32_t spaceUnit,
                                            int maxUnits)
{
    std::vector<bool> halves;
    for (std::size_t i = at; i < frame.size(); ++i) {
        const std::uint32_t unit = i % 2 == 0 ? pulseUnit : spaceUnit;
        const std::uint32_t units = (frame[i] + unit / 2) / unit;
        if (units == 0 || units > static_cast<std::uint32_t>(maxUnits))
            return std::nullopt;
        const std::uint32_t slack =
            std::min(std::max(units * unit / 4, kSlackMicros), unit * 2 / 5);
        if (frame[i] + slack < units * unit || frame[i] > units * unit + slack)
            return std::nullopt;
        halves.insert(halves.end(), units, i % 2 == 0);
    }
    return halves;
}

} // namespace

std::optional<std::vector<bool>> halfBits(const Frame& frame, std::size_t at, std::uint32_t unit,
                                          int maxUnits)
{
    if (auto halves = halfBitsOf(frame, at, unit, unit, maxUnits))
        return halves;
    // A receiver that lengthens pulses and shortens spaces (and LIRC, which sends a remote's
    // measured half bits, 496 and 401 us say, several times over for a longer run) makes
    // half bits of two lengths: each is measured from the frame, the pulses' and the spaces'
    // time over the half bits they hold, and the frame read with them, each within a third
    // of the unit and the two on average within a tenth.
    const auto near = [unit](std::uint64_t micros, std::uint64_t part) {
        return micros * part >= unit * (part - 1) && micros * part <= unit * (part + 1);
    };
    std::uint32_t pulseUnit = unit;
    std::uint32_t spaceUnit = unit;
    for (int round = 0; round < 3; ++round) {
        std::uint64_t micros[2] = {0, 0};
        std::uint64_t units[2] = {0, 0};
        for (std::size_t i = at; i < frame.size(); ++i) {
            const std::uint32_t u = i % 2 == 0 ? pulseUnit : spaceUnit;
            const std::uint32_t rounded = (frame[i] + u / 2) / u;
            if (rounded > static_cast<std::uint32_t>(maxUnits) + 1)
                return std::nullopt; // no run of half bits is so long
            const std::uint32_t n =
                std::clamp<std::uint32_t>(rounded, 1, static_cast<std::uint32_t>(maxUnits));
            micros[i % 2] += frame[i];
            units[i % 2] += n;
        }
        if (units[0] == 0 || units[1] == 0)
            return std::nullopt;
        pulseUnit = static_cast<std::uint32_t>((micros[0] + units[0] / 2) / units[0]);
        spaceUnit = static_cast<std::uint32_t>((micros[1] + units[1] / 2) / units[1]);
        if (!near(pulseUnit, 3) || !near(spaceUnit, 3))
            return std::nullopt;
    }
    if (!near((pulseUnit + spaceUnit + 1) / 2, 10))
        return std::nullopt;
    return halfBitsOf(frame, at, pulseUnit, spaceUnit, maxUnits);
}

std::vector<Decode>
agreeingFrames(const FrameList& frames,
               const std::function<std::optional<Decode>(const Frame&, bool)>& read)
{
    std::size_t at = 0;
    std::optional<Decode> first;
    for (; at < frames.size() && at < 2 && !first; ++at)
        if (frames[at].decides)
            first = read(frames[at], true);
    if (!first)
        return {};
    for (; at < frames.size(); ++at) {
        const auto again = read(frames[at], false);
        const bool mayBeCut = at + 1 == frames.size() && frames.lastOpen;
        if (again ? *again != *first : !mayBeCut)
            return {};
    }
    return {*first};
}

std::uint64_t valueOf(const std::vector<bool>& bits, bool lsbFirst)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::size_t bit = lsbFirst ? i : bits.size() - 1 - i;
        if (bits[i])
            value |= std::uint64_t{1} << bit;
    }
    return value;
}

std::uint32_t bitField(const std::vector<bool>& bits, std::size_t from, std::size_t count,
                       bool lsbFirst)
{
    const auto first = bits.begin() + static_cast<std::ptrdiff_t>(from);
    return static_cast<std::uint32_t>(
        valueOf(std::vector<bool>(first, first + static_cast<std::ptrdiff_t>(count)), lsbFirst));
}

} // namespace tavrel::protocols
