// tile_swipe_test.cpp - Taps and swipes on a project row of the Home tab, in both directions of
// text.
#include "phone/model/home/tile_swipe.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelkor {
namespace {

// Maps the end of a touch on a project row to one action, as a table of cases. The sign of the
// distance, turned round for right-to-left text, tells trailing from leading; the length tells a
// tap from a short or a full swipe. Only the trailing side has a full swipe that acts by itself,
// while a leading one stops at showing the delete button.
TEST(TileRelease, TapsAndSwipesByDistanceDirectionAndForm) {
    struct Case {
        const char* what;
        double dx;
        bool rightToLeft;
        bool card;
        bool buttonsShown;
        TileRelease expected;
    };
    // Half of this width is 150, and that limit is exclusive: 150 still reveals the button, 150.5
    // archives. The drag start is inclusive: 7.9 is a tap, 8 a swipe.
    constexpr double kRow = 300;
    const std::vector<Case> cases = {
        {"still", 0, false, false, false, TileRelease::Open},
        {"a wobble below the drag start", 7.9, false, false, false, TileRelease::Open},
        {"a wobble the other way", -7.9, true, false, false, TileRelease::Open},
        {"a tap on shown buttons", 2, false, false, true, TileRelease::PutAway},
        {"the drag start", 8, false, false, false, TileRelease::RevealArchive},
        {"half the row is still short", 150, false, false, false, TileRelease::RevealArchive},
        {"past half the row", 150.5, false, false, false, TileRelease::Archive},
        {"toward the leading edge", -8, false, false, false, TileRelease::RevealDelete},
        {"a long one toward the leading edge still asks", -290, false, false, false,
         TileRelease::RevealDelete},
        {"right to left: leftward is trailing", -20, true, false, false,
         TileRelease::RevealArchive},
        {"right to left: a full leftward swipe", -200, true, false, false, TileRelease::Archive},
        {"right to left: rightward is leading", 200, true, false, false, TileRelease::RevealDelete},
        {"a swipe replaces shown buttons", -30, false, false, true, TileRelease::RevealDelete},
        {"a card has no swipe", 200, false, true, false, TileRelease::Open},
        {"a card never shows buttons", -200, true, true, false, TileRelease::Open},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tileRelease(c.dx, kRow, c.rightToLeft, c.card, c.buttonsShown), c.expected)
            << c.what;
    }
}

}  // namespace
}  // namespace pelkor
