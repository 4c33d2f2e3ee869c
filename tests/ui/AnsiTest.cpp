#include "ui/Ansi.h"

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

TEST(Ansi, convertsWindows1252BothWaysAndMarksTheRest)
{
    struct Case {
        QString unicode;
        std::string ansi;
    };
    const std::vector<Case> cases = {
        {"TV ON", "TV ON"},
        {QString::fromUtf8("é"), "\xE9"},
        {QString::fromUtf8("€"), "\x80"},
        {QString::fromUtf8("ß"), "\xDF"},
        {QString::fromUtf8("Ÿ"), "\x9F"},
        {QString::fromUtf8("‘’"), "\x91\x92"},
        {QString(QChar(0x81)), "\x81"}, // undefined in the code page: kept as its control
        {QString::fromUtf8("ÿ"), "\xFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toAnsi(c.unicode), c.ansi) << c.unicode.toStdString();
        EXPECT_EQ(fromAnsi(c.ansi), c.unicode) << c.unicode.toStdString();
    }
    EXPECT_EQ(toAnsi(QString::fromUtf8("日本")), "??");
    EXPECT_EQ(toAnsi(QString::fromUtf8("a😀b")), "a?b");
}

} // namespace
} // namespace tavrel::ui
