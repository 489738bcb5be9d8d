// lb_num_model_test.cpp - The house number field: format, commit, step, clamp and the integer
// adaptor.
#include "desktop/model/dialogs/lb_num_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pelkor::test {
namespace {

// Commit trims blanks and suffixes, reads a comma as a decimal point, clamps to the range and then
// writes the text anew from the value.
TEST(LBNumModel, TypedTextIsCommittedIntoTheRange) {
    struct Case {
        const char* name;
        LBNumFormat format;
        double start;
        const char* typed;
        double value;
        const char* shown;
    };
    // The format's members are step, digits shown, suffix, lower bound and upper bound, in that
    // order.
    const LBNumFormat percent{1, 0, "%", 0, 100};
    const LBNumFormat millimetres{0.1, 2, " mm", 0, 50};
    const Case cases[] = {
        {"150 in 0 … 100 stores the bound", percent, 40, "150", 100, "100%"},
        {"a comma and the suffix", millimetres, 1, "12,5 mm", 12.5, "12.50 mm"},
        {"tabs and spaces around", millimetres, 1, "\t 7.25  ", 7.25, "7.25 mm"},
        {"the suffix more than once", millimetres, 1, "3 mm mm", 3, "3.00 mm"},
        {"letters keep the value", percent, 40, "abc", 40, "40%"},
        {"an empty field keeps the value", percent, 40, "", 40, "40%"},
        {"below the range", percent, 40, "-5%", 0, "0%"},
        {"a leading plus", percent, 40, "+7", 7, "7%"},
        {"no number at all but the suffix", percent, 40, "%", 40, "40%"},
        {"a line break is not trimmed", percent, 40, "5\n", 40, "40%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field for each case, so that a refused text is measured against the start value
        // and not against the previous case.
        LBNumModel field(c.format, c.start);
        field.setText(c.typed);
        field.commitText();
        EXPECT_EQ(field.value(), c.value);
        EXPECT_EQ(field.text(), c.shown);
    }
}

// The whole text has to be a number: 1.2.3 and 12px begin with digits and are still refused. A
// refused commit doesn't even call onValue with the old value, so a listener sees no false change.
TEST(LBNumModel, TextThatIsNoNumberWritesNothing) {
    LBNumModel field({1, 0, "%", 0, 100}, 40);
    int writes = 0;
    field.onValue = [&](double) { ++writes; };
    for (const char* typed : {"abc", "", "1.2.3", "12px"}) {
        field.setText(typed);
        field.commitText();
    }
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(field.value(), 40);
}

// A step adds the increment, rounds the sum to the digits shown with halves going away from zero,
// and holds it to the range. So 2 + 0.5 = 2.5 becomes 3, and 2.04 + 1 = 3.04 becomes 3.0.
TEST(LBNumModel, StepsRoundToTheDigitsShownAndStopAtTheBounds) {
    struct Case {
        const char* name;
        LBNumFormat format;
        double start;
        int direction;
        double value;
        const char* shown;
    };
    const Case cases[] = {
        {"0.3 + 0.1 is 0.4 exactly", {0.1, 1, "", 0, 10}, 0.3, +1, 0.4, "0.4"},
        {"digits 0, step 0.5 from 2 gives 3", {0.5, 0, "", 0, 10}, 2, +1, 3, "3"},
        {"down past zero rounds away from zero", {0.5, 0, "", -10, 10}, -2, -1, -3, "-3"},
        {"at the upper bound", {0.1, 1, " mm", 0, 10}, 10, +1, 10, "10.0 mm"},
        {"at the lower bound", {1, 0, "%", 0, 100}, 0, -1, 0, "0%"},
        {"a value off the grid snaps", {1, 1, "", 0, 10}, 2.04, +1, 3, "3.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LBNumModel field(c.format, c.start);
        field.step(c.direction);
        // Compared exactly, because the stored value itself is rounded and not just the text.
        EXPECT_EQ(field.value(), c.value);
        EXPECT_EQ(field.text(), c.shown);
    }
}

TEST(LBNumModel, ADisabledFieldDoesNotStep) {
    LBNumModel field({1, 0, "", 0, 10}, 5);
    field.setEnabled(false);
    field.step(+1);
    EXPECT_EQ(field.value(), 5);
}

TEST(LBNumModel, FocusLossCommitsAndOutsideChangesWaitForIt) {
    LBNumModel field({0.1, 2, " mm", 0, 50}, 1);
    field.setFocused(true);
    field.setText("12,5 mm");
    // An outside change during typing doesn't touch the text. When focus leaves, that text is
    // committed, so 12.5 wins over the 3 set here.
    field.setValue(3);
    EXPECT_EQ(field.text(), "12,5 mm") << "typing is left alone";
    field.setFocused(false);
    EXPECT_EQ(field.value(), 12.5);
    EXPECT_EQ(field.text(), "12.50 mm");
    field.setValue(4);
    EXPECT_EQ(field.text(), "4.00 mm");
    // A step shows its value even while focused.
    field.setFocused(true);
    field.step(+1);
    EXPECT_EQ(field.text(), "4.10 mm");
}

TEST(LBNumModel, FormatIsPosixWhateverTheDigits) {
    EXPECT_EQ(LBNumModel({1, 1, " mm", 0, 10}, 2.5).text(), "2.5 mm");
    EXPECT_EQ(LBNumModel({1, 3, "", 0, 10}, 2.5).text(), "2.500");
    // Digits out of all reason are held to what a double can show.
    EXPECT_EQ(LBNumModel({1, -4, "", 0, 10}, 2.5).text(), "2");
    EXPECT_EQ(LBNumModel({1, 400, "", 0, 10}, 0.5).text(), "0.500000000000000");
    // A value given outside the range starts clamped; NaN starts at the lower bound.
    EXPECT_EQ(LBNumModel({1, 0, "", 0, 10}, 40).value(), 10);
    EXPECT_EQ(LBNumModel({1, 0, "", 2, 10}, std::nan("")).value(), 2);
}

TEST(LBNumModel, IntegerSettingsRoundHalfAwayFromZero) {
    EXPECT_EQ(roundedSetting(2.5), 3);
    EXPECT_EQ(roundedSetting(-2.5), -3);
    EXPECT_EQ(roundedSetting(2.49), 2);
    EXPECT_EQ(roundedSetting(std::nan("")), 0);
    // The result is 2^63 - 1024, the largest double below 2^63. The largest 64-bit integer has no
    // exact double, so the clamp stops one double short of 2^63; the lower limit, -2^63, is exact.
    EXPECT_EQ(roundedSetting(1e300), 9223372036854774784);
    EXPECT_EQ(roundedSetting(-std::numeric_limits<double>::infinity()),
              std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace pelkor::test
