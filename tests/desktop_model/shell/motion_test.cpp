// motion_test.cpp - The animations' timing: the ease-out curve, a slide and its reversal mid-way,
// the spinner's steps and the caret's blink.
#include <gtest/gtest.h>

#include "desktop/model/shell/motion.h"

namespace pelkor {
namespace {

using std::chrono::milliseconds;

TEST(MotionTest, EaseOutStartsFastAndEndsOnItsTarget) {
    EXPECT_EQ(easeOut(0), 0);
    EXPECT_NEAR(easeOut(1), 1, 1e-9);
    EXPECT_NEAR(easeOut(-3), 0, 1e-9);
    EXPECT_NEAR(easeOut(7), 1, 1e-9);
    // Ease-out covers more than half the way in the first half of the time, and never turns back.
    EXPECT_GT(easeOut(0.5), 0.6);
    double last = 0;
    for (int i = 1; i <= 100; ++i) {
        const double y = easeOut(i / 100.0);
        EXPECT_GE(y, last) << i;
        last = y;
    }
    // Its first stretch is steeper than a straight line, its last flatter.
    EXPECT_GT(easeOut(0.1), 0.1);
    EXPECT_LT(1 - easeOut(0.9), 0.1);
}

TEST(MotionTest, ASlideEndsOnItsTargetAndAReversalStartsWhereTheValueIs) {
    Slide knob(milliseconds(120));
    EXPECT_EQ(knob.valueAt(milliseconds(0)), 0);
    EXPECT_FALSE(knob.movingAt(milliseconds(0)));

    knob.moveTo(1, milliseconds(1000));
    EXPECT_TRUE(knob.movingAt(milliseconds(1000)));
    EXPECT_EQ(knob.valueAt(milliseconds(1000)), 0);
    const double halfway = knob.valueAt(milliseconds(1060));
    EXPECT_GT(halfway, 0.5);
    EXPECT_LT(halfway, 1);
    EXPECT_TRUE(knob.movingAt(milliseconds(1119)));
    EXPECT_FALSE(knob.movingAt(milliseconds(1120)));
    EXPECT_EQ(knob.valueAt(milliseconds(1120)), 1);
    EXPECT_EQ(knob.valueAt(milliseconds(5000)), 1);

    // Tapped again in the middle of a slide: it turns back from where it is, without a jump.
    knob.moveTo(0, milliseconds(2000));
    const double mid = knob.valueAt(milliseconds(2040));
    knob.moveTo(1, milliseconds(2040));
    EXPECT_EQ(knob.valueAt(milliseconds(2040)), mid);
    EXPECT_EQ(knob.target(), 1);
    EXPECT_TRUE(knob.movingAt(milliseconds(2100)));
    EXPECT_EQ(knob.valueAt(milliseconds(2160)), 1);

    knob.jumpTo(0);
    EXPECT_EQ(knob.valueAt(milliseconds(2060)), 0);
    EXPECT_FALSE(knob.movingAt(milliseconds(2060)));
}

TEST(MotionTest, APushedScreenComesFromTheTrailingEdge) {
    struct Case {
        double shown;
        bool rtl;
        PushOffsets expected;
    };
    for (const Case c :
         {Case{0, false, {0, 1}}, Case{1, false, {-1.0 / 3, 0}}, Case{0.5, false, {-1.0 / 6, 0.5}},
          Case{0, true, {0, -1}}, Case{1, true, {1.0 / 3, 0}}, Case{2, false, {-1.0 / 3, 0}}}) {
        const PushOffsets o = pushOffsets(c.shown, c.rtl);
        EXPECT_NEAR(o.under, c.expected.under, 1e-12) << c.shown << " " << c.rtl;
        EXPECT_NEAR(o.over, c.expected.over, 1e-12) << c.shown << " " << c.rtl;
    }
}

TEST(MotionTest, TheSpinnerStepsClockwiseAndFadesBehindItsLead) {
    struct Case {
        long long ms;
        int lead;
    };
    for (const Case c : {Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{750, 7}, Case{800, 0},
                         Case{1234, 4}, Case{-50, 0}}) {
        EXPECT_EQ(spinnerLead(milliseconds(c.ms)), c.lead) << c.ms;
    }
    EXPECT_EQ(spokeOpacity(3, 3), 1);
    EXPECT_LT(spokeOpacity(2, 3), 1);
    EXPECT_LT(spokeOpacity(4, 3), spokeOpacity(2, 3)) << "the spoke ahead is the faintest";
    EXPECT_NEAR(spokeOpacity(4, 3), 0.25, 1e-9);
    EXPECT_EQ(spokeOpacity(7, 0), spokeOpacity(0, 1));
}

TEST(MotionTest, TheCaretShowsInTheFirstHalfOfEachBlink) {
    const milliseconds period(1000);
    struct Case {
        long long ms;
        bool shown;
    };
    for (const Case c : {Case{0, true}, Case{499, true}, Case{500, false}, Case{999, false},
                         Case{1000, true}, Case{2600, false}}) {
        EXPECT_EQ(caretShownAt(milliseconds(c.ms), period), c.shown) << c.ms;
    }
    EXPECT_TRUE(caretShownAt(milliseconds(700), milliseconds(0))) << "blinking turned off";
}

}  // namespace
}  // namespace pelkor
