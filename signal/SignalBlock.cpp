#include "signal/SignalBlock.h"

namespace tavrel {

CellTexts showBlock(std::span<const std::uint8_t, kBlockSize> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    CellTexts cells;
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        const std::uint8_t b = bytes[i];
        cells[i] = {kDigits[b >> 4], kDigits[b & 0x0F]};
    }
    return cells;
}

} // namespace tavrel
