// The encoded signal ("LIR" data): carrier byte then duration elements in 40 us units,
// marks flagged by bit 7; and the 16 by 16 cell texts of the data area that show one block.
#pragma once

#include "signal/Sizes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace tavrel {

using SignalBlock = std::array<std::uint8_t, kBlockSize>;

// The data area's state: free 8-bit texts (Windows-1252), cell (c, r) at index 16 * r + c.
using CellTexts = std::array<std::string, kCellCount>;

inline constexpr std::size_t cellIndex(std::size_t column, std::size_t row)
{
    return kGridSide * row + column;
}

// All 256 cells as "%02x" texts, zero tail included.
CellTexts showBlock(std::span<const std::uint8_t, kBlockSize> bytes);

// Element bytes: bit 7 set is a mark, clear a space; bits 0..6 are the length in 40 us units.
inline constexpr std::uint32_t kUnitMicros = 40; // one unit of element length
inline constexpr std::uint8_t kMarkFlag = 0x80;
inline constexpr std::uint8_t kLongMarkByte = 0xFE;  // 126 units of carrier on
inline constexpr std::uint8_t kLongSpaceByte = 0x7E; // 126 units of carrier off
inline constexpr unsigned kLongRunUnits = 126;

inline constexpr bool isMark(std::uint8_t element)
{
    return (element & kMarkFlag) != 0;
}

} // namespace tavrel
