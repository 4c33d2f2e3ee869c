// Durations worked out by hand from a protocol's published definition, as the protocol tests
// write them: pulse-distance bits in the order sent, and parts joined into one sequence.
#pragma once

#include "signal/IrSignal.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tavrel::test {

// Pulse-distance bits in the order sent ("0110"): each a mark and the space its bit gives.
inline Durations bits(const std::string& sent, std::uint32_t mark, std::uint32_t zero,
                      std::uint32_t one)
{
    Durations out;
    for (const char c : sent) {
        if (c == ' ')
            continue;
        out.push_back(mark);
        out.push_back(c == '1' ? one : zero);
    }
    return out;
}

inline Durations join(std::initializer_list<Durations> parts)
{
    Durations out;
    for (const Durations& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

} // namespace tavrel::test
