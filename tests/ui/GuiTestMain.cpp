// GUI tests run headless: one application object for the process, every window per test.
#include "ui/TavrelApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", TAVREL_OFFSCREEN, 0);
    tavrel::ui::TavrelApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
