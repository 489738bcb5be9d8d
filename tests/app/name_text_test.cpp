// name_text_test.cpp - Comparing names typed by the user and filling placeholders.
#include "app/store/name_text.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

// Checks comparing names without regard to case and filling placeholders in texts. One comparison
// answers equal or not, the other gives an order by the sign of its result. Filling replaces in a
// single pass and leaves inserted text alone.
TEST(NameText, ComparesIgnoringCase) {
    EXPECT_TRUE(sameTextIgnoringCase("Gifts", "gIFTS"));
    // A precomposed accented letter equals the base letter with a combining accent, but an accent
    // still counts: "resume" and "résumé" differ below.
    EXPECT_TRUE(sameTextIgnoringCase("\u00C9t\u00E9", "e\u0301TE\u0301"));
    EXPECT_TRUE(
        sameTextIgnoringCase("\u03A3\u039F\u03A6\u0399\u0391", "\u03C3\u03BF\u03C6\u03B9\u03B1"));
    EXPECT_FALSE(sameTextIgnoringCase("Gifts", "Gift"));
    EXPECT_FALSE(sameTextIgnoringCase("resume", "r\u00E9sum\u00E9"));

    EXPECT_LT(compareIgnoringCaseInLocale("apple", "Banana"), 0);
    EXPECT_GT(compareIgnoringCaseInLocale("cherry", "Banana"), 0);
    EXPECT_EQ(compareIgnoringCaseInLocale("Apple", "apple"), 0);
    EXPECT_LT(compareIgnoringCaseInLocale("resume", "r\u00E9sum\u00E9"), 0);
}

TEST(NameText, ReplacesPlaceholdersWithoutRescanning) {
    EXPECT_EQ(replacePlaceholder("{n} of {n}", "{n}", "3"), "3 of 3");
    EXPECT_EQ(replacePlaceholder("Case: {title}", "{title}", "{title}!"), "Case: {title}!");
    EXPECT_EQ(replacePlaceholder("none", "{x}", "y"), "none");
}

// A name holding "{n}" is not filled by the count that follows it.
TEST(NameText, FillsSeveralPlaceholdersInOnePass) {
    EXPECT_EQ(fillPlaceholders("Delete “{name}”? {n} moved", {{"{name}", "A {n}"}, {"{n}", "3"}}),
              "Delete “A {n}”? 3 moved");
    // Both "{n}" become "{x}" and stay so; only the template's own "{x}" becomes 1.
    EXPECT_EQ(fillPlaceholders("{n}{n}{x}", {{"{n}", "{x}"}, {"{x}", "1"}}), "{x}{x}1");
    EXPECT_EQ(fillPlaceholders("{", {{"{n}", "1"}}), "{");
}

}  // namespace
}  // namespace pelkor
