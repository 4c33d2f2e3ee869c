#include "signal/ProntoText.h"

#include "signal/ProntoConverter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrel {

namespace {

constexpr double kMicrosPerClockTick = 0.241246; // one tick of the Pronto clock, 4145146 Hz
constexpr std::uint32_t kMaxWord = 0xFFFF;
constexpr std::uint32_t kLowestHz = kProntoClockHz / kMaxWord + 1; // 64: word FFFF at most

} // namespace

std::string prontoTextOfDurations(std::span<const std::uint32_t> durations, std::uint32_t hz)
{
    hz = std::max(hz, kLowestHz);
    const auto carrierWord = std::clamp<std::uint32_t>(
        static_cast<std::uint32_t>(std::lround(static_cast<double>(kProntoClockHz) / hz)), 1,
        kMaxWord);
    const double period = carrierWord * kMicrosPerClockTick;
    auto wordOf = [&](std::uint32_t micros) -> std::uint32_t {
        if (micros == 0)
            return 0;
        const double periods = std::round(micros / period);
        return periods < 1          ? 1
               : periods > kMaxWord ? kMaxWord
                                    : static_cast<std::uint32_t>(periods);
    };

    const std::size_t pairs = (durations.size() + 1) / 2;
    std::string text;
    text.reserve(5 * (4 + 2 * pairs));
    char word[8];
    auto append = [&](std::uint32_t value) {
        std::snprintf(word, sizeof word, text.empty() ? "%04X" : " %04X",
                      static_cast<unsigned>(value));
        text += word;
    };
    append(0);
    append(carrierWord);
    append(static_cast<std::uint32_t>(std::min<std::size_t>(pairs, kMaxWord)));
    append(0);
    for (std::size_t i = 0; i < 2 * std::min<std::size_t>(pairs, kMaxWord); ++i)
        append(i < durations.size() ? wordOf(durations[i]) : 0);
    return text;
}

} // namespace tavrel
