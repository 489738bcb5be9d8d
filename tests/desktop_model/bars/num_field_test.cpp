// num_field_test.cpp - The number field's text, typed commits, focus and arrow steps.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/bars/num_field_model.h"

namespace pelkor {
namespace {

// Each case types a text into a focused field and presses Return. The return value of submit and
// the recorded commits must agree on whether a number was accepted.
TEST(NumFieldModel, OnlyAFiniteNumberTypedWholeIsCommitted) {
    struct Case {
        const char* typed;
        std::optional<double> committed;
    };
    // One comma works as the decimal sign, but a second makes the text invalid. Spaces and units
    // are refused, not trimmed. "1e999" is written correctly but is too large for a double, so it
    // falls under the same rule as "inf".
    const std::vector<Case> cases = {
        {"1,5", 1.5},          {"-2.25", -2.25},        {"+3", 3.0},
        {".5", 0.5},           {"1e2", 100.0},          {" 7", std::nullopt},
        {"7 ", std::nullopt},  {"7mm", std::nullopt},   {"abc", std::nullopt},
        {"", std::nullopt},    {"inf", std::nullopt},   {"-infinity", std::nullopt},
        {"nan", std::nullopt}, {"1e999", std::nullopt}, {"1,5,0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NumFieldModel field(3, 12);
        std::vector<double> commits;
        field.commit = [&](double v) { commits.push_back(v); };
        // Focus comes before typing, as with a real user; without focus the text belongs to the
        // value.
        field.setFocused(true);
        field.setText(c.typed);
        EXPECT_EQ(field.submit(), c.committed.has_value());
        // An accepted number is committed exactly once, and a refused one leaves the list empty.
        EXPECT_EQ(commits, c.committed ? std::vector<double>{*c.committed} : std::vector<double>{});
        EXPECT_EQ(field.text(), c.typed) << "Return leaves the typed text as it is";
    }
}

TEST(NumFieldModel, TextFollowsTheValueOnlyWithoutFocus) {
    // The first argument is the number of decimals, so 3.14159 shows as 3.14.
    NumFieldModel field(2, 3.14159);
    EXPECT_EQ(field.text(), "3.14");
    field.setValue(2);
    EXPECT_EQ(field.text(), "2.00");

    std::vector<bool> focus;
    field.onFocus = [&](bool f) { focus.push_back(f); };
    int commits = 0;
    field.commit = [&](double) { ++commits; };
    field.setFocused(true);
    field.setText("7");
    // The new value is taken in but not shown yet; it appears once the focus is gone, which is why
    // the text then reads 5.00 and not 2.00.
    field.setValue(5);
    EXPECT_EQ(field.text(), "7") << "typing is not overwritten";
    field.setFocused(false);
    EXPECT_EQ(field.text(), "5.00") << "leaving without Return drops the typing";
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(focus, (std::vector<bool>{true, false}));
    // Rounding to three decimals leaves zero but keeps the minus sign.
    EXPECT_EQ(NumFieldModel(3, -0.0004).text(), "-0.000");
    EXPECT_EQ(NumFieldModel(1, std::numeric_limits<double>::infinity()).text(), "0.0")
        << "an infinite value shows 0";
}

TEST(NumFieldModel, ArrowStepsChooseTheirSize) {
    struct Case {
        const char* name;
        int direction;
        StepKeys keys;
        double step;
    };
    // The expected step is the direction times the size: 1 without keys, 15 with Shift and 0.1
    // with Alt. Shift with down gives -1 × 15 = -15. The initialisers name alt before shift
    // because C++ requires the order of declaration.
    const std::vector<Case> cases = {
        {"up", 1, {}, 1},
        {"down", -1, {}, -1},
        {"shift down", -1, {.shift = true}, -15},
        {"alt up", 1, {.alt = true}, 0.1},
        {"alt wins over shift", 1, {.alt = true, .shift = true}, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumFieldModel field(3);
        std::vector<double> steps;
        field.arrowStep = [&](double s) { steps.push_back(s); };
        EXPECT_TRUE(field.arrowKey(c.direction, c.keys));
        EXPECT_EQ(steps, std::vector<double>{c.step});
    }
    NumFieldModel plain(3);
    EXPECT_FALSE(plain.arrowKey(1, {})) << "without a step the key travels on";
    // The second argument replaces the plain step of 1 when no key is held.
    EXPECT_EQ(stepAmount({}, 0.5), 0.5);
}

// The focused field shows each value its steps set, also when the owner passes it back later,
// until the user types again.
TEST(NumFieldModel, AFocusedFieldShowsTheValueItsStepSet) {
    NumFieldModel field(2, 0);
    double owner = 0;
    // The owner adds up the steps but does not answer from inside the callback. The test hands the
    // value back afterwards, as an owner that updates later would.
    field.arrowStep = [&](double s) { owner += s; };
    field.setFocused(true);
    field.setText("4");
    ASSERT_TRUE(field.arrowKey(1, {}));
    // The step went to the owner, whose sum is now 1, but the field still holds 0 until setValue
    // is called.
    EXPECT_EQ(field.text(), "0.00") << "the typing gives way to the value";
    field.setValue(owner);
    EXPECT_EQ(field.text(), "1.00");
    // 1 + 15 = 16, and the step down after it gives 15. The field keeps its focus throughout, so
    // each value shows only because a step came before it.
    ASSERT_TRUE(field.arrowKey(1, {.shift = true}));
    field.setValue(owner);
    EXPECT_EQ(field.text(), "16.00");
    ASSERT_TRUE(field.arrowKey(-1, {}));
    field.setValue(owner);
    EXPECT_EQ(field.text(), "15.00");
    field.setText("9");
    field.setValue(20);
    EXPECT_EQ(field.text(), "9") << "typing again holds the text";
}

}  // namespace
}  // namespace pelkor
