#include "ui/Placement.h"

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

TEST(Placement, theFrameGetsItsOuterSizeCentredAndFittedToTheScreen)
{
    struct Case {
        const char* what;
        QSize outer;
        QMargins frame;
        QRect available;
        QRect client;
    };
    const QMargins openbox(1, 24, 1, 1);
    const std::vector<Case> cases = {
        {"no frame", {736, 717}, {}, {0, 0, 1920, 1080}, {592, 181, 736, 717}},
        {"a window manager's frame", {736, 717}, openbox, {0, 0, 1920, 1080}, {593, 205, 734, 692}},
        {"graph window", {990, 228}, openbox, {0, 0, 1920, 1080}, {466, 450, 988, 203}},
        {"a panel at the top", {736, 717}, openbox, {0, 40, 1920, 1040}, {593, 225, 734, 692}},
        {"scale 2 on 1600 x 1200: too low",
         {736, 717},
         openbox,
         {0, 0, 800, 600},
         {33, 24, 734, 575}},
        {"too narrow and too low", {990, 228}, openbox, {100, 50, 640, 200}, {101, 74, 638, 175}},
    };
    for (const Case& c : cases) {
        const QRect client = placedClientGeometry(c.outer, c.frame, c.available);
        EXPECT_EQ(client, c.client) << c.what;
        const QRect frame = client.marginsAdded(c.frame);
        EXPECT_TRUE(c.available.contains(frame)) << c.what; // the title bar can be grabbed
    }
}

} // namespace
} // namespace tavrel::ui
