// unicode_text_test.cpp - User-perceived characters, normal forms and equivalent text search.
#include "model/text/unicode_text.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

using Clusters = std::vector<std::string_view>;

// Only the two ends are cut, up to the first character that is not a blank. An invalid byte such
// as 0xFF counts as such a character and is kept.
TEST(UnicodeText, TrimsEveryKindOfBlankAndLineBreak) {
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

TEST(UnicodeText, CutsAtUserPerceivedCharacters) {
    EXPECT_EQ(firstCharacters("abcdef", 3), "abc");
    // A limit above the length returns the whole text without padding.
    EXPECT_EQ(firstCharacters("ab", 3), "ab");
    EXPECT_EQ(firstCharacters("abc", 0), "");
    // The limit counts characters, not bytes or code points: each accented e here is two code
    // points in three bytes, so a limit of 2 keeps six bytes.
    EXPECT_EQ(firstCharacters("e\u0301e\u0301e\u0301", 2), "e\u0301e\u0301");
    // The joined emoji is three code points but one character, which leaves room for the x.
    EXPECT_EQ(firstCharacters("\U0001F469\u200D\U0001F4BBxy", 2), "\U0001F469\u200D\U0001F4BBx");
}

TEST(UnicodeText, SplitsAtEveryKindOfBlank) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(splitAtWhitespace("Ada  Lovelace\tof\nLondon"),
              (Words{"Ada", "Lovelace", "of", "London"}));
    // A run of blanks is one cut, and blanks at the ends add no empty words.
    EXPECT_EQ(splitAtWhitespace(" \u3000one\u00A0two\u2028"), (Words{"one", "two"}));
    EXPECT_EQ(splitAtWhitespace(" \n "), Words{});
    // U+200B is not white space in Unicode, so it stays in the word, as it does when trimming.
    EXPECT_EQ(splitAtWhitespace("\u200Bword"), Words{"\u200Bword"});
}

// The clusters in order must make up the whole text again. CR LF stays together, while LF CR falls
// into two.
TEST(UnicodeText, GraphemeClusters) {
    struct Case {
        std::string name;
        std::string text;
        Clusters clusters;
    };
    const std::vector<Case> cases = {
        {"ascii with CR LF", "a\r\nb\n\rc", {"a", "\r\n", "b", "\n", "\r", "c"}},
        {"combining mark", "e\u0301x", {"e\u0301", "x"}},
        {"flag and family emoji",
         "\U0001F1E9\U0001F1EA\U0001F468\u200D\U0001F469\u200D\U0001F467!",
         {"\U0001F1E9\U0001F1EA", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "!"}},
        {"byte-order mark alone", "\uFEFFa", {"\uFEFF", "a"}},
        {"hangul syllable from jamo", "\u1100\u1161\u11A8", {"\u1100\u1161\u11A8"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(graphemeClusters(c.text), c.clusters);
    }
}

TEST(UnicodeText, NormalFormAndCaseMapping) {
    EXPECT_EQ(toNfc("e\u0301"), "\u00E9");
    EXPECT_EQ(toNfc("plain"), "plain");
    EXPECT_EQ(toLowerCase("V75"), "v75");
    EXPECT_EQ(toLowerCase("\u00C4RGER \u0130"), "\u00E4rger i\u0307");
    EXPECT_EQ(toUpperCase("grbl 1.1h"), "GRBL 1.1H");
    // Full mappings, independent of the locale: one letter may become two, "i" is never dotted.
    EXPECT_EQ(toUpperCase("stra\u00DFe fi"), "STRASSE FI");
    EXPECT_EQ(toUpperCase("flu\u0131dnc"), "FLUIDNC");
}

TEST(UnicodeText, SearchTreatsEquivalentFormsAlike) {
    EXPECT_TRUE(containsText("Caf\u00E9", "Cafe\u0301"));
    EXPECT_TRUE(containsText("Cafe\u0301", "Caf\u00E9"));
    EXPECT_FALSE(containsText("Cafe\u0301", "Cafe"));  // the e carries an accent
    // An empty search text is never found, which fits replaceText leaving the text alone for one.
    EXPECT_FALSE(containsText("abc", ""));
    EXPECT_FALSE(containsText("abc", "C"));
    // CR LF is one character, so its CR alone is no match.
    EXPECT_FALSE(containsText("a\r\nb", "\r"));

    // One search text finds both the composed and the decomposed name, so both placeholders are
    // filled.
    EXPECT_EQ(replaceText("x{Jose\u0301}y{Jos\u00E9}", "{Jos\u00E9}", "1"), "x1y1");
    // Matches are taken from the left and do not overlap: the first two letters become "b" and the
    // third is left over.
    EXPECT_EQ(replaceText("aaa", "aa", "b"), "ba");
    // The first n carries a tilde and so is another letter; only the plain "%n" is replaced. Once
    // something is replaced the rest comes out composed, hence U+00F1.
    EXPECT_EQ(replaceText("%n\u0303 %n", "%n", "7"), "%\u00F1 7");
    // Nothing to replace: the text comes back as it was, not normalised.
    EXPECT_EQ(replaceText("e\u0301", "x", "y"), "e\u0301");
    EXPECT_EQ(replaceText("abc", "", "y"), "abc");
}

}  // namespace
}  // namespace pelkor
