// Helpers for comparing blocks against their expected leading bytes and zero tail.
#pragma once

#include "signal/SignalBlock.h"

#include <initializer_list>
#include <vector>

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
