#include "signal/SignalBlock.h"

#include "signal/BlockMatchers.h"

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(ShowBlock, writesEveryCellAsTwoLowerCaseDigitsInRowMajorOrder)
{
    SignalBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i);
    const CellTexts cells = showBlock(block);

    EXPECT_EQ(cells[cellIndex(0, 0)], "00");
    EXPECT_EQ(cells[cellIndex(5, 0)], "05");
    EXPECT_EQ(cells[cellIndex(11, 10)], "ab");
    EXPECT_EQ(cells[cellIndex(15, 15)], "ff");
    EXPECT_EQ(cells[cellIndex(0, 1)], "10"); // row 1 starts at byte 16
}

TEST(ShowBlock, allZeroBlockShowsZeroInEveryCell)
{
    const CellTexts cells = showBlock(SignalBlock{});
    for (const std::string& cell : cells)
        EXPECT_EQ(cell, "00");
}

} // namespace
} // namespace tavrel
