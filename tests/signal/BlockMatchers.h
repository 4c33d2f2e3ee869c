// Helpers for comparing blocks against their expected leading bytes and zero tail, and the
// runs read back from them.
#pragma once

#include "BlockRuns.h"
#include "signal/Durations.h"
#include "signal/SignalBlock.h"

#include <initializer_list>
#include <ostream>
#include <vector>

namespace tavrel {

// A run as a failure message shows it, "pulse 560". Every test that compares runs includes
// this header, so that all of them print runs alike.
inline void PrintTo(const Stretch& run, std::ostream* out)
{
    *out << (run.mark ? "pulse " : "space ") << run.micros;
}

} // namespace tavrel

namespace tavrel::test {

inline SignalBlock blockOf(std::initializer_list<std::uint8_t> leading)
{
    SignalBlock block{};
    std::size_t i = 0;
    for (std::uint8_t b : leading)
        block[i++] = b;
    return block;
}

inline SignalBlock blockOf(const std::vector<std::uint8_t>& leading)
{
    SignalBlock block{};
    for (std::size_t i = 0; i < leading.size() && i < block.size(); ++i)
        block[i] = leading[i];
    return block;
}

} // namespace tavrel::test
