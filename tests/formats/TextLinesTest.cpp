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

TEST(TextLines, lastOfFindsTheLastOccurrence)
{
    EXPECT_EQ(lastOf("a:b:c", ':'), 3u);
    EXPECT_EQ(lastOf(":", ':'), 0u);
    EXPECT_EQ(lastOf("abc", ':'), std::string_view::npos);
    EXPECT_EQ(lastOf("", ':'), std::string_view::npos);
}

} // namespace
} // namespace tavrel
