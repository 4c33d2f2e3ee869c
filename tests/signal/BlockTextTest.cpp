#include "signal/BlockText.h"

#include "TestCodes.h"
#include "signal/BlockMatchers.h"
#include "signal/ProntoConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using test::blockOf;

CellTexts cellsWith(std::initializer_list<std::string> leading, const std::string& rest = "")
{
    CellTexts cells;
    cells.fill(rest);
    std::size_t i = 0;
    for (const std::string& text : leading)
        cells[i++] = text;
    return cells;
}

TEST(ToClipboardText, writesEachCellUnchangedWithOneBlankAfterIt)
{
    const auto example = convertPronto(test::kExampleCode);
    ASSERT_TRUE(example);
    const std::string shown = toClipboardText(showBlock(*example));
    EXPECT_EQ(shown.size(), 768u);
    EXPECT_EQ(shown.rfind("78 c1 13 8d 7e 27 00 00 ", 0), 0u);
    EXPECT_EQ(shown.back(), ' ');
    EXPECT_EQ(shown.find('\n'), std::string::npos);

    EXPECT_EQ(toClipboardText(cellsWith({}, "00")), [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s += "00 ";
        return s;
    }());
    EXPECT_EQ(toClipboardText(CellTexts{}), std::string(256, ' '));
    EXPECT_EQ(toClipboardText(cellsWith({"7", "hello"})).substr(0, 9), "7 hello  ");
}

std::string repeated(const std::string& word, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += word;
    return text;
}

TEST(CellsFromClipboardText, writesTheWordsAsBareHexAndZeroForTheRest)
{
    struct Case {
        std::string text;
        std::vector<std::string> leading; // the first cells; every later one is "0"
    };
    const std::vector<Case> cases = {
        {"1 2 3", {"1", "2", "3"}},
        {"\"0000 006D 0002 0000 0060\"", {"0", "6d", "2", "0", "60"}},
        {"0a 1ff 12345 -1", {"a", "1ff", "2345", "ffff"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CellTexts want;
        want.fill("0");
        std::copy(c.leading.begin(), c.leading.end(), want.begin());
        EXPECT_EQ(cellsFromClipboardText(c.text), want) << c.text;
    }
    // Words after the 256th have no cell to go to.
    CellTexts ones;
    ones.fill("1");
    EXPECT_EQ(cellsFromClipboardText(repeated("1 ", 300)), ones);
}

TEST(CellsFromClipboardText, copyThenPasteKeepsEveryByteOfAShownBlock)
{
    SignalBlock block{};
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(255 - i);
    const CellTexts pasted = cellsFromClipboardText(toClipboardText(showBlock(block)));
    EXPECT_EQ(pasted[cellIndex(5, 15)], "a"); // 0a comes back without its leading zero
    EXPECT_EQ(readBytes(pasted), block);
    EXPECT_EQ(readRecordBytes(pasted), readRecordBytes(showBlock(block)));
}

TEST(ReadBytes, readsEachWholeCellAndKeepsItsLowByte)
{
    std::string longDigits(100000, '1');
    const CellTexts cells =
        cellsWith({"1ff", "", "hello", " 7", "0x10", longDigits, "-1", "7f", "ff", "fe05"});
    EXPECT_EQ(readBytes(cells),
              blockOf({0xFF, 0x00, 0x00, 0x07, 0x10, 0xFF, 0xFF, 0x7F, 0xFF, 0x05}));
    EXPECT_EQ(readBytes(CellTexts{}), SignalBlock{});
}

struct ClampCase {
    const char* cell;
    std::uint8_t asCarrier;
    std::uint8_t asElement;
};

TEST(ReadRecordBytes, clampsMarksSpacesAndTheCarrier)
{
    const std::vector<ClampCase> cases = {
        {"ff", 250, 0xFE}, {"1ff", 250, 0xFE}, {"7f", 0x7E, 0x7E}, {"05", 8, 0x05},
        {"", 8, 0x00},     {"08", 8, 0x08},    {"fa", 250, 0xFA},  {"fb", 250, 0xFB},
        {"fe", 250, 0xFE}, {"7e", 0x7E, 0x7E}, {"80", 0x80, 0x80}, {"17f", 0x7E, 0x7E},
    };
    for (const ClampCase& c : cases) {
        const SignalBlock carrier = readRecordBytes(cellsWith({c.cell}));
        EXPECT_EQ(carrier[0], c.asCarrier) << "carrier cell " << c.cell;
        const SignalBlock element = readRecordBytes(cellsWith({"78", c.cell}));
        EXPECT_EQ(element[1], c.asElement) << "element cell " << c.cell;
        const SignalBlock nameField = readRecordBytes(cellsWith({}, c.cell));
        EXPECT_EQ(nameField[255], c.asElement) << "last cell " << c.cell;
    }
}

TEST(ReadRecordBytes, convertedExtremeCarriersAreStoredWithinRange)
{
    const auto lowByte = convertPronto("0000 0074 0000 0000");
    const auto highByte = convertPronto("0000 00E7 0000 0000");
    ASSERT_TRUE(lowByte && highByte);
    EXPECT_EQ(readRecordBytes(showBlock(*lowByte))[0], 0x7E);
    EXPECT_EQ(readRecordBytes(showBlock(*highByte))[0], 250);
    EXPECT_EQ(readRecordBytes(CellTexts{}), blockOf({8}));
}

} // namespace
} // namespace tavrel
