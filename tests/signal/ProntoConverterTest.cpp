#include "signal/ProntoConverter.h"

#include "signal/BlockMatchers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

using test::blockOf;

struct TokenCase {
    std::string text;
    std::vector<std::string> tokens;
};

TEST(SplitTokens, splitsOnBlanksAndDoubleQuotesOnly)
{
    const std::vector<TokenCase> cases = {
        {"", {}},
        {"   ", {}},
        {"0000 006D", {"0000", "006D"}},
        {"  0000   006D  ", {"0000", "006D"}},
        {"\"0000 006D\"", {"0000", "006D"}},
        {"a\"b\" \"c", {"a", "b", "c"}},
        {"a\tb", {"a\tb"}},
        {"a,b", {"a,b"}},
        {"0002\n0155", {"0002\n0155"}},
        {"0002\r\n0155 7", {"0002\r\n0155", "7"}},
    };
    for (const TokenCase& c : cases) {
        const auto tokens = splitTokens(c.text);
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.tokens)
            << "text: " << c.text;
    }
}

TEST(SplitTokens, readsOnlyTheFirst999Characters)
{
    const std::string cutInsideToken = std::string(997, ' ') + "abcd";
    EXPECT_EQ(splitTokens(cutInsideToken), std::vector<std::string_view>{"ab"});

    const std::string cutBeforeToken = std::string(998, 'a') + " bc";
    const auto tokens = splitTokens(cutBeforeToken);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 998u);
}

struct NumberCase {
    std::string token;
    std::uint32_t value;
};

TEST(ParseHexWord, readsLikeStrtoulInBase16On32Bits)
{
    const std::vector<NumberCase> cases = {
        {"0", 0},
        {"6D", 0x6D},
        {"6d", 0x6D},
        {"0x6D", 0x6D},
        {"0X6d", 0x6D},
        {"zz", 0},
        {"", 0},
        {"0x", 0},
        {"0xg", 0},
        {"12zz", 0x12},
        {"+1f", 0x1F},
        {"-1", 0xFFFFFFFF},
        {"-0x10", 0xFFFFFFF0},
        {"--1", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"FFFFFFFF", 0xFFFFFFFF},
        {"100000000", 0xFFFFFFFF},
        {"-100000000", 0xFFFFFFFF},
        {"123456789abcdef0123", 0xFFFFFFFF},
        {"00000000000000000000001", 1},
        {" \t\v\f\r12", 0x12},
        {"\n0155", 0x155},
        {"0002\n0155", 2},
        {"\xE9", 0},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(parseHexWord(c.token), c.value) << "token: " << c.token;
}

TEST(ParseWords, keepsLow16BitsAndZeroFillsMissingWords)
{
    const WordArray words = parseWords("1 12345 -1 zz");
    EXPECT_EQ(words[0], 0x1);
    EXPECT_EQ(words[1], 0x2345);
    EXPECT_EQ(words[2], 0xFFFF);
    EXPECT_EQ(words[3], 0);
    EXPECT_EQ(words[4], 0);
    EXPECT_EQ(words[999], 0);
}

struct ConvertCase {
    const char* name;
    std::string text;
    std::vector<std::uint8_t> leading; // all later bytes are zero
};

TEST(ConvertPronto, encodesWorkedExamplesAndUnitRules)
{
    const std::vector<ConvertCase> cases = {
        {"first worked example",
         "0000 006D 0002 0000 0060 0020 0010 0100",
         {0x78, 0xC1, 0x13, 0x8D, 0x7E, 0x27}},
        {"second worked example", "0000 0073 0000 0001 0020 0020", {0x7E, 0x98, 0x14}},
        {"quoted code",
         "\"0000 006D 0002 0000 0060 0020 0010 0100\"",
         {0x78, 0xC1, 0x13, 0x8D, 0x7E, 0x27}},
        {"no pairs gives the carrier alone", "0000 006D 0000 0000", {0x78}},
        {"0x prefixes read as hex", "0x0000 0x006D 0 0", {0x78}},
        // w1 = 0x53: 49941 Hz, a 20 us period.
        {"40 us on is 1 unit plus 2, 80 us off kept",
         "0000 0053 0001 0000 0002 0004",
         {0x5B, 0x83, 0x02}},
        {"120 us off is 3 units minus 2", "0000 0053 0001 0000 0002 0006", {0x5B, 0x83, 0x01}},
        {"126 units of mark is one long byte", "0000 0053 0001 0000 00F8 0000", {0x5B, 0xFE}},
        {"127 units of mark", "0000 0053 0001 0000 00FA 0000", {0x5B, 0xFE, 0x81}},
        {"zero on-time writes a space first", "0000 0053 0001 0000 0000 01FC", {0x5B, 0x7E, 0x7E}},
        {"zero pair adds nothing", "0000 0053 0002 0000 0000 0000 0002 0004", {0x5B, 0x83, 0x02}},
        {"once pairs then repeat pairs",
         "0000 0053 0001 0001 0002 0004 0004 0002",
         {0x5B, 0x83, 0x02, 0x84, 0x01}},
        {"pairs beyond the words are zero", "0000 006D 0005 0000 0060 0020", {0x78, 0xC1, 0x13}},
        {"missing off-time is zero", "0000 006D 0001 0000 0060", {0x78, 0xC1}},
        {"carrier word 1", "0000 0001 0001 0000 0010 0010", {0x00}},
        {"carrier word 2", "0000 0002 0001 0000 0010 0010", {0x01}},
        {"carrier word 3", "0000 0003 0001 0000 0010 0010", {0x02}},
        {"carrier word 4", "0000 0004 0001 0000 0010 0010", {0x03}},
        {"carrier word 0x74", "0000 0074 0000 0000", {0x7F}},
        {"carrier word 0xE7", "0000 00E7 0000 0000", {0xFF}},
        {"lowest carrier", "0000 FFFF 0000 0000", {static_cast<std::uint8_t>(73142 - 1)}},
        {"line break inside a token", "0000 006D 0001\n0155 0000 0060 0020", {0x78, 0xC1, 0x13}},
    };
    for (const ConvertCase& c : cases) {
        const auto block = convertPronto(c.text);
        ASSERT_TRUE(block.has_value()) << c.name;
        EXPECT_EQ(*block, blockOf(c.leading)) << c.name;
    }
}

TEST(ConvertPronto, rejectsAnythingButTheLearnedForm)
{
    for (const char* text :
         {"", "   ", "\"\"", "0000", "0000 0000 0001 0000 0010 0010",
          "0100 006D 0000 0001 0010 0010", "5000 0073 0000 0001 0001 0001", "hello world", "1"}) {
        EXPECT_FALSE(convertPronto(text).has_value()) << "text: " << text;
    }
}

TEST(ConvertPronto, overlongDurationsFillTheBlockAndStopAtItsEnd)
{
    // A minus in front still overflows to 0xFFFF: 65535 periods of 26 us is 42600 units.
    const auto longMark = convertPronto("0000 006D 0001 0000 -123456789 0000");
    ASSERT_TRUE(longMark.has_value());
    EXPECT_EQ((*longMark)[0], 0x78);
    for (std::size_t i = 1; i < kBlockSize; ++i)
        ASSERT_EQ((*longMark)[i], 0xFE) << i;

    const auto longSpace = convertPronto("0000 006D 0001 0001 0000 FFFF 0010 0010");
    ASSERT_TRUE(longSpace.has_value());
    for (std::size_t i = 1; i < kBlockSize; ++i)
        ASSERT_EQ((*longSpace)[i], 0x7E) << i;
}

TEST(ConvertPronto, manyPairsStopAtTheBlocksEnd)
{
    std::string text = "0000 006D 00F0 0000";
    for (int i = 0; i < 240; ++i)
        text += " 3 3";
    // 240 pairs of two bytes each need 480 element bytes; the block holds 255 of them.
    const auto block = convertPronto(text);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ((*block)[253], 0x84);
    EXPECT_EQ((*block)[254], 0x02);
    EXPECT_EQ((*block)[255], 0x84);
}

} // namespace
} // namespace tavrel
