// bar_controls_test.cpp - Step-button repeat in virtual time, the anchor grid's cells, the
// switch sizes and the arrange options' steps and commits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/model/bars/arrange_controls.h"
#include "desktop/model/bars/bar_controls.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Drives the step buttons, the anchor grid, the switch size and the arrange options' arithmetic
// without widgets or real waiting. This harness records what a SpinRepeat reports: each step's
// signed size and the number of finished gestures. The executor is declared before the repeat
// because the repeat is constructed with it. The callbacks capture this object, so it must stay in
// place and not be copied.
struct Spin {
    explicit Spin(double sign, double base = 1) : repeat(executor, sign, base) {
        repeat.onStep = [this](double s) { steps.push_back(s); };
        repeat.onGestureEnd = [this] { ++ends; };
    }
    VirtualExecutor executor;
    SpinRepeat repeat;
    std::vector<double> steps;
    int ends = 0;
};

TEST(SpinRepeat, AHeldSecondGivesAboutTenSteps) {
    Spin up(+1);
    up.repeat.press({});
    up.executor.advance(1000ms);
    up.repeat.release();
    // The steps fall at 0 and 400 ms, then at 470, 540 and so on up to 960 ms; the next would come
    // at 1030 ms.
    EXPECT_EQ(up.steps.size(), 10u) << "1 at once, 1 at 400 ms, then every 70 ms";
    EXPECT_EQ(up.steps.front(), 1);
    EXPECT_EQ(up.ends, 1);
    up.executor.advance(1000ms);
    EXPECT_EQ(up.steps.size(), 10u) << "the release stops the repeat";
}

TEST(SpinRepeat, ShortPressesModifiersAndDisabled) {
    Spin down(-1, 0.5);
    // The hold of 300 ms ends before the first repeat at 400 ms, so each press gives one step.
    // Shift makes it 15 and Alt 0.1, in place of the base 0.5, and Alt wins when both are held.
    down.repeat.press({.alt = false, .shift = true});
    down.executor.advance(300ms);
    down.repeat.release();
    down.repeat.press({.alt = true, .shift = true});
    down.repeat.release();
    EXPECT_EQ(down.steps, (std::vector<double>{-15, -0.1}));
    EXPECT_EQ(down.ends, 2);

    Spin off(+1);
    off.repeat.setEnabled(false);
    off.repeat.press({});
    off.executor.advance(1000ms);
    off.repeat.release();
    EXPECT_TRUE(off.steps.empty());
    EXPECT_EQ(off.ends, 0) << "a press that never began does not end";

    Spin held(+1);
    held.repeat.press({});
    held.repeat.setEnabled(false);
    held.executor.advance(1000ms);
    EXPECT_EQ(held.steps.size(), 1u) << "disabled during the hold: no more steps";
}

TEST(AnchorGrid, CellsAndHits) {
    const AnchorGridGeometry small{11};
    EXPECT_TRUE(small.small());
    EXPECT_EQ(small.width(), 39);
    // Cells count row by row from the top left with y growing downwards, so the bottom left is 6
    // and the middle 4.
    EXPECT_EQ(small.indexAt({5, 33}), 6) << "bottom left";
    EXPECT_EQ(small.indexAt({19, 19}), 4);
    EXPECT_EQ(small.indexAt({12, 5}), std::nullopt) << "between two points";

    const AnchorGridGeometry large{15};
    EXPECT_FALSE(AnchorGridGeometry{11.5}.small());
    EXPECT_EQ(large.columnGap(), 9);
    EXPECT_EQ(large.rowGap(), 7.5);
    EXPECT_EQ(large.margin().x, 9);
    EXPECT_EQ(large.margin().y, 6.75);
    // The point is 3 off on both axes, about 4.24 along the diagonal, so the grace of 4 applies to
    // each axis and not to the distance.
    EXPECT_EQ(large.indexAt({9 - 3, 6.75 - 3}), 0) << "4 pt of grace around a point";
}

// Sizes are whole numbers, and the width is not simply 24 times the scale: at 1.25 that would give
// 30, not 29.
TEST(LinuxSwitch, SizeFollowsTheFontScale) {
    EXPECT_EQ(linuxSwitchSize(1.0), (SwitchSize{24, 13}));
    EXPECT_EQ(linuxSwitchSize(1.12), (SwitchSize{26, 14}));
    EXPECT_EQ(linuxSwitchSize(1.25), (SwitchSize{29, 16}));
}

TEST(ArrangeOptions, StepsRoundToATenthWithinTheLimits) {
    struct Case {
        const char* name;
        double value;
        double expected;
    };
    // A field step moves by half the given amount (10 and 15 give 17.5), a spin step by all of it.
    // Both stay within 0 to 500. A typed value is only limited, not rounded, so 2.345 is kept.
    const std::vector<Case> cases = {
        {"arrow up at 60", arrangeFieldStep(60, 1), 60.5},
        {"arrow up at 499.8", arrangeFieldStep(499.8, 1), 500},
        {"arrow down at 0.2", arrangeFieldStep(0.2, -1), 0},
        {"shift arrow", arrangeFieldStep(10, 15), 17.5},
        {"spin shift at 0", arrangeSpinStep(0, 15), 15},
        {"spin down at 0", arrangeSpinStep(0, -0.5), 0},
        {"spin alt", arrangeSpinStep(1, 0.1), 1.1},
        {"typed 1000", arrangeFieldCommit(1000), 500},
        {"typed -3", arrangeFieldCommit(-3), 0},
        {"typed 2.345", arrangeFieldCommit(2.345), 2.345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.value, c.expected);
    }
}

}  // namespace
}  // namespace pelkor
