// sheet_placement_test.cpp - Where sheets over the main window go, and the series of passes.
#include "desktop/model/shell/sheet_placement.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/virtual_executor.h"

namespace pelkor::test {
namespace {

// Checks where a sheet goes in two steps and when it is placed again. The first step picks a
// target point, either the screen's centre or the window's own; the second centres the sheet on
// that point and keeps it inside the window. The last test runs the repeated passes on a virtual
// clock. Here y grows downwards and a rectangle is x, y, width, height.
TEST(SheetPlacement, TheTargetIsTheScreenCentreWhenItLiesWellInsideTheWindow) {
    struct Case {
        const char* name;
        Rect window;
        Rect screen;
        Point expected;
    };
    const Case cases[] = {
        {"a window centred on its screen", {260, 90, 1400, 900}, {0, 0, 1920, 1080}, {960, 540}},
        {"a window off centre but holding the screen centre",
         {0, 0, 1400, 900},
         {0, 0, 1920, 1080},
         {960, 540}},
        {"a window on the right half: its own centre",
         {960, 0, 960, 1080},
         {0, 0, 1920, 1080},
         {1440, 540}},
        {"the screen centre 20 pt inside: its own centre",
         {940, 0, 900, 1080},
         {0, 0, 1920, 1080},
         {1390, 540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheetTargetPoint(c.window, c.screen), c.expected);
    }
}

TEST(SheetPlacement, TheSheetIsCentredOnTheTargetAndKeptInsideTheWindow) {
    const Rect window{260, 90, 1400, 900};
    struct Case {
        const char* name;
        Point target;
        WindowSize sheet;
        Point expected;
    };
    // A margin of 8 is kept on each side, so x lies between 268 and 1652 less the sheet's width.
    // Near the bottom, 980 - 200 = 780 is pulled up to 982 - 400 = 582. When the sheet does not
    // fit, as with 1390 against 1384, the left and top margins win.
    const Case cases[] = {
        {"600 × 400 in a centred window", {960, 540}, {600, 400}, {660, 340}},
        {"near the left edge", {300, 540}, {600, 400}, {268, 340}},
        {"near the bottom edge", {960, 980}, {600, 400}, {660, 582}},
        {"wider than the window less 16", {960, 540}, {1390, 400}, {268, 340}},
        {"larger both ways", {960, 540}, {2000, 1200}, {268, 98}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sheetOrigin(c.target, c.sheet, window), c.expected);
    }
}

TEST(SheetPlacement, OneSeriesOfFivePassesAtATime) {
    VirtualExecutor executor;
    std::vector<Millis> ran;
    // Held by pointer so that the test can destroy it in the middle of a series.
    auto passes =
        std::make_unique<SheetPlacementPasses>(executor, [&] { ran.push_back(executor.now()); });
    passes->start();
    executor.advance(Millis(500));
    passes->start();  // within the series: nothing more
    executor.advance(Millis(1100));
    // The times count from the first start at 0. Had the start at 500 begun a new series, there
    // would be further passes at 550 and 700.
    EXPECT_EQ(ran, (std::vector<Millis>{Millis(50), Millis(200), Millis(450), Millis(1000),
                                        Millis(1600)}));
    EXPECT_FALSE(passes->scheduled());

    passes->start();
    EXPECT_TRUE(passes->scheduled());
    executor.advance(Millis(100));
    EXPECT_EQ(ran.size(), 6u) << "a start after 1.6 s begins a new series";
    passes.reset();
    // Goes well past the four passes that were still due, the last of them at 3200.
    executor.advance(Millis(2000));
    EXPECT_EQ(ran.size(), 6u) << "the passes stop with their sheet";
}

}  // namespace
}  // namespace pelkor::test
