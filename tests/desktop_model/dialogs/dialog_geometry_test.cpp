// dialog_geometry_test.cpp - Opening sizes, limits, centred origins and growth targets of the
// dialog windows.
#include "desktop/model/dialogs/dialog_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pelkor::test {
namespace {

// Checks the pure arithmetic behind the dialog windows, with no window or timer involved. An
// opening size is worked out from kind, remembered height and screen; the relaxed limits then
// start from that opening size, and growth starts from the current content height. Two margins run
// through the expected numbers: 40 pt of the screen's width and 140 pt of its height stay free,
// while 480 is the least height even when the screen has less room.
TEST(DialogGeometry, OpeningSizesFollowTheKindTheRememberedHeightAndTheScreen) {
    struct Case {
        const char* name;
        const char* kind;
        double remembered;
        WindowSize screen;
        WindowSize expected;
    };
    // A remembered height of 0 means none. Settings open at 1200 × 720 and device at 1000 × 760
    // before the screen cuts them. On 1000 pt the remembered 900 becomes 1000 - 140 = 860; on 560
    // pt the limit of 420 lies under the floor, so 480 wins. For device a remembered 700 is below
    // the default and loses to 760, while 820 is used.
    const Case cases[] = {
        {"remembered 900 on a 1000-pt screen", "settings", 900, {1920, 1000}, {1200, 860}},
        {"nothing remembered", "settings", 0, {1920, 1080}, {1200, 720}},
        {"a 560-pt screen gives the floor", "settings", 0, {1920, 560}, {1200, 480}},
        {"a 1280-pt wide screen", "settings", 0, {1280, 1080}, {1200, 720}},
        {"a 1024-pt wide screen", "settings", 0, {1024, 1080}, {984, 720}},
        {"device without a remembered height", "device", 0, {1920, 1080}, {1000, 760}},
        {"device below its default", "device", 700, {1920, 1080}, {1000, 760}},
        {"device remembers more", "device", 820, {1920, 1080}, {1000, 820}},
        {"another kind opens like settings", "about", 0, {1920, 1080}, {1200, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialogOpeningSize(c.kind, c.remembered, c.screen), c.expected);
    }
}

TEST(DialogGeometry, TheHeightClampKeepsTheMarginAndTheFloor) {
    EXPECT_EQ(dialogHeightClampedToScreen(900, 1000.0), 860);
    // Without a known screen only the floor applies.
    EXPECT_EQ(dialogHeightClampedToScreen(900, std::nullopt), 900);
    EXPECT_EQ(dialogHeightClampedToScreen(300, std::nullopt), 480);
    EXPECT_EQ(dialogHeightClampedToScreen(720, 560.0), 480);
    // NaN ends at the floor, so an unusable number never becomes a window height.
    EXPECT_EQ(dialogHeightClampedToScreen(std::nan(""), 1000.0), 480);
}

TEST(DialogGeometry, RelaxedLimitsLetTheUserResizeWithinTheScreen) {
    // 984 wide on a 1024-pt screen: from 820 up to 984.
    const WindowLimits settings = relaxedDialogLimits("settings", {984, 720}, {1024, 1080});
    EXPECT_EQ(settings.minimum, (WindowSize{820, 480}));
    // 1024 - 40 = 984 and 1080 - 140 = 940.
    EXPECT_EQ(settings.maximum, (WindowSize{984, 940}));
    // Device settings from 840 (1000 - 160); the opening size stays reachable on a small screen.
    const WindowLimits device = relaxedDialogLimits("device", {1000, 760}, {1920, 800});
    EXPECT_EQ(device.minimum, (WindowSize{840, 480}));
    // The screen would allow only 800 - 140 = 660, less than the opening height, so the maximum is
    // lifted to 760. Otherwise the window would shrink as soon as the limits were relaxed.
    EXPECT_EQ(device.maximum, (WindowSize{1880, 760}));
    // An 800-pt wide screen opens Settings 760 wide; its least width cannot pass that.
    const WindowLimits narrow = relaxedDialogLimits("settings", {760, 480}, {800, 600});
    // The usual 820 is lowered to the opening width of 800 - 40 = 760, which keeps the minimum
    // from passing the maximum. For the height, 600 - 140 = 460 gives way to the floor of 480.
    EXPECT_EQ(narrow.minimum, (WindowSize{760, 480}));
    EXPECT_EQ(narrow.maximum, (WindowSize{760, 480}));
}

TEST(DialogGeometry, CentredOriginOnTheScreenBesideItAndOnASecondScreen) {
    struct Case {
        const char* name;
        Rect frame;
        Rect area;
        Point expected;
    };
    // The area is repeated as a grid, and the window is centred in the cell that holds its centre.
    // In the third row the centre is (2400, 400), one cell to the right, so x is 1920 + (1920 -
    // 800) / 2 = 2480. In the last row cells of 1 pt avoid a division by zero: centre 12 lies in
    // the cell from 12 to 13, whose middle 12.5 less half of 4 gives 10.5.
    const Case cases[] = {
        {"on the screen", {10, 20, 1200, 720}, {0, 0, 1920, 1080}, {360, 180}},
        {"a screen that does not start at 0",
         {2000, 100, 800, 600},
         {1920, 0, 1280, 1024},
         {2160, 212}},
        {"centre beside the screen: the cell of the grid",
         {2000, 100, 800, 600},
         {0, 0, 1920, 1080},
         {2480, 240}},
        {"in the cell of a second screen below",
         {100, 1200, 800, 600},
         {0, 0, 1920, 1080},
         {560, 1320}},
        {"larger than the screen sticks out both sides",
         {0, 0, 1400, 900},
         {0, 0, 1280, 800},
         {-60, -50}},
        {"an empty screen counts as 1 pt cells", {10, 10, 4, 4}, {0, 0, 0, 0}, {10.5, 10.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centredWindowOrigin({c.frame.width, c.frame.height}, c.frame, c.area),
                  c.expected);
    }
}

TEST(DialogGeometry, TheKindOfABodyKeyIsItsFirstPiece) {
    EXPECT_EQ(dialogKindOfKey("settings.display"), "settings");
    EXPECT_EQ(dialogKindOfKey("device"), "device");
    // Empty pieces are skipped, so a leading dot does no harm; a key made only of dots has no
    // piece left and names no kind.
    EXPECT_EQ(dialogKindOfKey(".device.axes"), "device");
    EXPECT_EQ(dialogKindOfKey(""), std::nullopt);
    EXPECT_EQ(dialogKindOfKey("..."), std::nullopt);
}

TEST(DialogGeometry, GrowthTargets) {
    struct Case {
        const char* name;
        double extra;
        double content;
        double screen;
        std::optional<double> expected;
    };
    // The target is content plus extra, at most the screen less 140: 700 + 300 = 1000 becomes 940.
    // An extra of 3 or less asks nothing, and 3.5 is raised to the least step of 10. With the
    // content already at 940 the answer is nullopt, not 940, so the caller has nothing to do.
    const Case cases[] = {
        {"900 in 600 of a 700 window on 1080", 300, 700, 1080, 940},
        {"3 pt asks nothing", 3, 700, 1080, std::nullopt},
        {"3.5 pt grows by 10", 3.5, 700, 1080, 710},
        {"already at the screen limit", 300, 940, 1080, std::nullopt},
        {"limited by the screen", 500, 500, 1080, 940},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dialogGrowthTarget(c.extra, c.content, c.screen), c.expected);
    }
}

}  // namespace
}  // namespace pelkor::test
