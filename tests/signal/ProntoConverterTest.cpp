#include "signal/ProntoConverter.h"

#include "TestCodes.h"
#include "signal/BlockMatchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using test::blockOf;

struct TokenCase {
    std::string text;
    std::vector<std::string> tokens;
};

TEST(SplitTokens, splitsOnWhiteSpaceAndDoubleQuotes)
{
    const std::vector<TokenCase> cases = {
        {"", {}},
        {"   ", {}},
        {"0000 006D", {"0000", "006D"}},
        {"  0000   006D  ", {"0000", "006D"}},
        {"\"0000 006D\"", {"0000", "006D"}},
        {"a\"b\" \"c", {"a", "b", "c"}},
        {"a\tb", {"a", "b"}},
        {"a,b", {"a,b"}},
        {"0002\n0155", {"0002", "0155"}},
        {"0002\r\n0155 7", {"0002", "0155", "7"}},
        {"\v0002\f\f0155\r", {"0002", "0155"}},
    };
    for (const TokenCase& c : cases) {
        const auto tokens = splitTokens(c.text);
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.tokens)
            << "text: " << c.text;
    }
}

TEST(SplitTokens, stopsAtThe1000thTokenAndReadsAnyLength)
{
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "w" + std::to_string(i) + " ";
    const auto tokens = splitTokens(text);
    ASSERT_EQ(tokens.size(), 1000u);
    EXPECT_EQ(tokens.back(), "w999");

    // Nothing after the 1000th token matters, however long or strange.
    const std::string head = text.substr(0, text.find("w1000"));
    EXPECT_EQ(splitTokens(head + std::string(100000, 'z') + "\"\n"), tokens);

    const std::string longToken(5000, 'a');
    EXPECT_EQ(splitTokens("1 " + longToken), (std::vector<std::string_view>{"1", longToken}));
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
        {"first worked example", test::kExampleCode, {0x78, 0xC1, 0x13, 0x8D, 0x7E, 0x27}},
        {"second worked example", "0000 0073 0000 0001 0020 0020", {0x7E, 0x98, 0x14}},
        {"quoted code",
         "\"" + std::string(test::kExampleCode) + "\"",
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
        {"line breaks separate words", "0000 006D 0001\n0000 0060 0020", {0x78, 0xC1, 0x13}},
    };
    for (const ConvertCase& c : cases) {
        const auto block = convertPronto(c.text);
        ASSERT_TRUE(block.has_value()) << c.name;
        EXPECT_EQ(*block, blockOf(c.leading)) << c.name;
    }
}

TEST(ConvertPronto, wrappedOrTabbedCodeGivesTheSameBlockAsOneLine)
{
    const std::string oneLine = test::kExampleCode;
    const auto want = convertPronto(oneLine);
    ASSERT_TRUE(want.has_value());
    for (const std::string& text : {
             std::string("0000 006D 0002 0000\n0060 0020 0010 0100"),
             std::string("0000 006D 0002 0000\r\n0060 0020\r\n0010 0100\r\n"),
             std::string("0000\t006D\t0002\t0000\t0060\t0020\t0010\t0100"),
             std::string("  \"0000 006D\n 0002 0000 \n\n0060\t 0020 0010 0100\"\n"),
         }) {
        EXPECT_EQ(convertPronto(text), want) << text;
    }
}

TEST(ConvertPronto, takesOnlyTheLearnedFormAndSaysWhyNot)
{
    struct Case {
        std::string text;
        std::optional<NotLearned> why; // none: the text converts
    };
    const std::vector<Case> cases = {
        {"", NotLearned::NoWords},
        {"   ", NotLearned::NoWords},
        {"\"\"", NotLearned::NoWords},
        {" \" \"\n\t\r", NotLearned::NoWords},
        {"0100 006D 0000 0001 0010 0010", NotLearned::FirstWordNotZero},
        {"5000 0073 0000 0001 0001 0001", NotLearned::FirstWordNotZero},
        {"1", NotLearned::FirstWordNotZero},
        {"0000 0000 0001 0000 0010 0010", NotLearned::CarrierWordZero},
        {"0000", NotLearned::CarrierWordZero},        // a word the text lacks is 0
        {"hello world", NotLearned::CarrierWordZero}, // so is a word without digits
        {"\"" + std::string(test::kExampleCode) + "\"", std::nullopt},
        {test::kExampleCode, std::nullopt},
    };
    for (const Case& c : cases) {
        const ProntoConversion conversion = convertProntoCode(c.text);
        EXPECT_EQ(convertPronto(c.text).has_value(), !c.why) << "text: " << c.text;
        ASSERT_EQ(static_cast<bool>(conversion), !c.why) << "text: " << c.text;
        if (c.why) {
            EXPECT_EQ(conversion.why(), *c.why) << "text: " << c.text;
        }
    }
    EXPECT_EQ(notLearnedText(NotLearned::NoWords), "it holds no words");
    EXPECT_EQ(notLearnedText(NotLearned::FirstWordNotZero), "its first word is not 0000");
    EXPECT_EQ(notLearnedText(NotLearned::CarrierWordZero), "its carrier word is 0");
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

TEST(ConvertPronto, manyPairsStopAtTheBlocksEndAndSaySo)
{
    // 240 pairs of two bytes each need 480 element bytes; the block holds 255 of them.
    std::string text = "0000 006D 00F0 0000";
    for (int i = 0; i < 240; ++i)
        text += " 3 3";
    const auto code = convertProntoCode(text);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->block[253], 0x84);
    EXPECT_EQ(code->block[254], 0x02);
    EXPECT_EQ(code->block[255], 0x84);
    EXPECT_TRUE(code->cut());
    EXPECT_EQ(code->pairs, 240u);
    EXPECT_EQ(code->pairsKept, 127u); // the 128th pair lost its space
}

TEST(ConvertPronto, cutIsReportedExactlyWhenElementsDoNotFit)
{
    struct Case {
        int pairs;        // pairs of "3 3": two element bytes each
        std::string tail; // words after them
        bool cut;
    };
    const std::vector<Case> cases = {
        {127, "", false},         // 254 bytes
        {127, " 3", false},       // 255 bytes: full to the last byte, nothing lost
        {127, " 3 3", true},      // one byte more than fits
        {127, " 3 0 0 0", false}, // a zero pair after a full block writes nothing
        {128, "", true},
    };
    for (const Case& c : cases) {
        const int declared = c.pairs + (c.tail.empty() ? 0 : c.tail == " 3 0 0 0" ? 2 : 1);
        char header[32];
        std::snprintf(header, sizeof header, "0000 006D %04X 0000", declared);
        std::string text = header;
        for (int i = 0; i < c.pairs; ++i)
            text += " 3 3";
        text += c.tail;
        const auto code = convertProntoCode(text);
        ASSERT_TRUE(code.has_value()) << text;
        EXPECT_EQ(code->cut(), c.cut) << c.pairs << " pairs and \"" << c.tail << "\"";
    }
}

// A code whose words are not what its header declares converts to the bytes the converter's
// rules give (missing words read as 0, extra ones are not read), and says so. The bytes are
// those of the same words under a header that declares what is there.
TEST(ConvertPronto, aHeaderThatDoesNotMatchItsWordsIsNoted)
{
    const std::string nec = test::kNecCode;
    struct Case {
        std::string text;
        std::string honest; // the same words with a header that matches them
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {nec.substr(0, 200),
         "0000 006D 0012 0000" + nec.substr(19, 181),
         {"declares 34 + 2 pairs, holds 18: cut short?"}},
        {"0000 006D 0022 0002 0155 00AA",
         "0000 006D 0001 0000 0155 00AA",
         {"declares 34 + 2 pairs, holds 1: cut short?"}},
        {"0000 006D 0001 0000 0155 00AA 0010 0010",
         "0000 006D 0001 0000 0155 00AA",
         {"declares 1 + 0 pairs, holds 2: the words after them are not read"}},
        {"0000 006D 0000 0000", "0000 006D 0000 0000", {}},
        {nec, nec, {}},
    };
    for (const Case& c : cases) {
        const auto code = convertProntoCode(c.text);
        ASSERT_TRUE(code.has_value()) << c.text;
        EXPECT_EQ(code->block, *convertPronto(c.honest)) << c.text;
        EXPECT_EQ(code->notes, c.notes) << c.text;
    }
    // The bytes as the converter's rules work them out by hand: 0x155 x 26 us is 8866 us, 222
    // units and 2, a long run and 98; 0xAA x 26 us is 4420 us, 111 units less 2.
    EXPECT_EQ(convertProntoCode("0000 006D 0022 0002 0155 00AA")->block,
              blockOf({0x78, 0xFE, 0xE2, 0x6D}));
}

// The converter's carrier byte wraps round below 18 kHz and the data area keeps it; the note
// says what the byte stands for. For a library record the nearest carrier is stored instead.
TEST(ConvertPronto, aCarrierTheBlockCannotHoldIsNoted)
{
    const std::string low = "0000 0100 0001 0000 0010 0010"; // 16191 Hz
    const auto dataArea = convertProntoCode(low);
    ASSERT_TRUE(dataArea.has_value());
    EXPECT_EQ(dataArea->block[0], 27); // 4608000 / 16191 - 1 = 283, low 8 bits
    EXPECT_EQ(dataArea->notes, std::vector<std::string>{
                                   "carrier 16191 Hz is below 18000 Hz, the lowest a block holds: "
                                   "its carrier byte 27 stands for 164571 Hz"});
    const auto record = convertProntoCode(low, Destination::Record);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->block[0], 255);
    EXPECT_EQ(record->notes,
              std::vector<std::string>{"carrier 16191 Hz is beyond what a block holds (18000 to "
                                       "4608000 Hz): stored as 18000 Hz"});
    EXPECT_TRUE(convertProntoCode("0000 00E7 0001 0000 0010 0010")->notes.empty()); // byte 0xFF
}

// A library record holds 223 element bytes: the same code that fills the data area to byte
// 255 is cut there for a record, and the note counts the pairs kept in each.
TEST(ConvertPronto, theCutIsMeasuredAgainstTheDestination)
{
    std::string text = "0000 006D 00F0 0000"; // 240 pairs of two bytes each
    for (int i = 0; i < 240; ++i)
        text += " 3 3";
    const auto dataArea = convertProntoCode(text);
    const auto record = convertProntoCode(text, Destination::Record);
    ASSERT_TRUE(dataArea.has_value() && record.has_value());
    EXPECT_EQ(dataArea->notes.back(), "too long for one block, 127 of its 240 pairs kept");
    EXPECT_EQ(record->notes.back(),
              "too long for a library record (223 bytes), 111 of its 240 pairs kept");
    EXPECT_TRUE(std::equal(record->block.begin(), record->block.begin() + kNameOffset,
                           dataArea->block.begin()));
    EXPECT_TRUE(std::all_of(record->block.begin() + kNameOffset, record->block.end(),
                            [](std::uint8_t b) { return b == 0; }));

    // 111 pairs and one more byte fit a record exactly: no cut.
    std::string fits = "0000 006D 0070 0000";
    for (int i = 0; i < 111; ++i)
        fits += " 3 3";
    fits += " 3 0";
    EXPECT_TRUE(convertProntoCode(fits, Destination::Record)->notes.empty());
}

} // namespace
} // namespace tavrel
