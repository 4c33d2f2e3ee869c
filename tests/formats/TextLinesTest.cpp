// Splitting a text into lines: LF, CR LF and a CR alone each end a line, and the reader that
// searches a text without CRs once per line gives the lines takeLine gives.
#include "formats/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

TEST(TextLines, everyLineEndEndsALine_andTheLineReaderAgreesWithTakeLine)
{
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"one", {"one"}},
        {"one\ntwo\n", {"one", "two"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"one\rtwo\r", {"one", "two"}},
        {"one\n\ntwo", {"one", "", "two"}},
        {"a\r\n\rb\n\r\nc", {"a", "", "b", "", "c"}},
        {"\n", {""}},
        {"x\r\r\n", {"x", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string_view> taken;
        for (std::string_view rest = c.text; !rest.empty();)
            taken.push_back(takeLine(rest));
        EXPECT_EQ(taken, c.lines) << ::testing::PrintToString(c.text);
        std::vector<std::string_view> read;
        for (LineReader reader(c.text); !reader.done();)
            read.push_back(reader.next());
        EXPECT_EQ(read, c.lines) << ::testing::PrintToString(c.text);
    }
}

// Lines of every length up to a few hundred bytes, with every line end, come out as written,
// however far the next LF is.
TEST(TextLines, linesOfAnyLengthEndWhereTheirLineEndIs)
{
    const std::vector<std::string_view> ends = {"\n", "\r\n", "\r"};
    for (const std::string_view end : ends) {
        std::string text;
        std::vector<std::string> lines;
        for (std::size_t length = 0; length < 600; length += 7) {
            lines.push_back(std::string(length, static_cast<char>('a' + length % 26)));
            text += lines.back();
            text += length % 3 == 0 ? end : ends[length % ends.size()];
        }
        text += std::string(300, 'z'); // a last line without a line end
        lines.push_back(std::string(300, 'z'));
        std::vector<std::string> taken;
        for (std::string_view rest = text; !rest.empty();)
            taken.emplace_back(takeLine(rest));
        EXPECT_EQ(taken, lines) << ::testing::PrintToString(end);
        std::vector<std::string> read;
        for (LineReader reader(text); !reader.done();)
            read.emplace_back(reader.next());
        EXPECT_EQ(read, lines) << ::testing::PrintToString(end);
    }
}

TEST(TextLines, firstLinesEndAtALineEndWithinTheBytesGiven)
{
    EXPECT_EQ(firstLines("", 4), "");
    EXPECT_EQ(firstLines("ab\ncd", 5), "ab\ncd");
    EXPECT_EQ(firstLines("ab\ncd\nef", 6), "ab\ncd\n");
    EXPECT_EQ(firstLines("ab\ncd\nef", 5), "ab\n");
    EXPECT_EQ(firstLines("ab\rcd\ref", 7), "ab\rcd\r");
    EXPECT_EQ(firstLines("ab\r\ncd", 3), "ab\r");
    EXPECT_EQ(firstLines("abcdefgh", 3), "abc"); // no line end within: the bytes themselves
}

TEST(TextLines, lastOfFindsTheLastOccurrence)
{
    EXPECT_EQ(lastOf("a:b:c", ':'), 3u);
    EXPECT_EQ(lastOf(":", ':'), 0u);
    EXPECT_EQ(lastOf("abc", ':'), std::string_view::npos);
    EXPECT_EQ(lastOf("", ':'), std::string_view::npos);
}

} // namespace
} // namespace tavrel
