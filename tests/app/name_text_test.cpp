// name_text_test.cpp - Trimming, cutting and comparing names typed by the user.
#include "app/name_text.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

TEST(NameText, TrimsEveryKindOfBlankAndLineBreak) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"spaces and tabs", " \t name \t ", "name"},
        {"line breaks", "\r\nname\n", "name"},
        {"no-break and ideographic spaces", "\u00A0\u3000name\u2028\u0085", "name"},
        {"inner blanks stay", "  two  words ", "two  words"},
        {"only blanks", " \u2003\n", ""},
        {"zero-width space is not a blank", "\u200Bname", "\u200Bname"},
        {"invalid UTF-8 stops the trim", " \xFFname ", "\xFFname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimWhitespace(c.in), c.out);
    }
}

TEST(NameText, CutsAtUserPerceivedCharacters) {
    EXPECT_EQ(firstCharacters("abcdef", 3), "abc");
    EXPECT_EQ(firstCharacters("ab", 3), "ab");
    EXPECT_EQ(firstCharacters("abc", 0), "");
    EXPECT_EQ(firstCharacters("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301");
    EXPECT_EQ(firstCharacters("\U0001F469\u200D\U0001F4BBxy", 2), "\U0001F469\u200D\U0001F4BBx");
}

TEST(NameText, ComparesIgnoringCase) {
    EXPECT_TRUE(sameTextIgnoringCase("Gifts", "gIFTS"));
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

}  // namespace
}  // namespace pelkor
