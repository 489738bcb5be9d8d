// text_template_test.cpp - Numbered-placeholder templates: parsing, matching, translating.
#include "i18n/text_template.h"

#include <gtest/gtest.h>

namespace pelkor::MacI18n {
namespace {

// Follows a numbered-placeholder text from parsing to translation. parseTemplate splits it into
// literal parts and placeholder numbers, matchTemplate uses these to pull values out of a finished
// text, and translateText puts the values into the translated template. Templates must be sorted
// longest first before translateText gets them, or a general one could take a text meant for a
// more specific one.
TEST(ParseTemplate, SplitsTextAtNumberedPlaceholders) {
    struct Case {
        const char* text;
        std::vector<std::string> parts;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"Saved {0}", {"Saved ", ""}, {0}},
        {"{0} (not available yet)", {"", " (not available yet)"}, {0}},
        {"Center X {0}  Y {1}", {"Center X ", "  Y ", ""}, {0, 1}},
        {"{1} before {0}", {"", " before ", ""}, {1, 0}},
        {"{+2} and {-1}", {"", " and ", ""}, {2, -1}},
        {"{{0}}", {"{", "}"}, {0}},
        {"a {x} b {0}", {"a {x} b ", ""}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tmpl = parseTemplate(c.text);
        // Stops before the result is dereferenced if the text did not parse.
        ASSERT_TRUE(tmpl);
        EXPECT_EQ(tmpl->key, c.text);
        // There is one more part than there are numbers, empty ones included: "{1} before {0}"
        // gives "", " before " and "" around 1 and 0.
        EXPECT_EQ(tmpl->parts, c.parts);
        EXPECT_EQ(tmpl->order, c.order);
    }
}

TEST(ParseTemplate, BracesWithoutANumberAreNoPlaceholder) {
    // The last entry has only digits, but its number does not fit a 32-bit int.
    for (const char* text :
         {"Use {n} or %n in the template", "Use %0, %1… for columns, or {Header name}.", "{}",
          "{+}", "{ 1}", "{1", "plain", "", "{99999999999}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseTemplate(text));
    }
}

// The template text must parse, because the result is dereferenced without a check.
std::optional<std::vector<std::string>> match(const char* tmpl, std::string_view text) {
    return matchTemplate(*parseTemplate(tmpl), text);
}

TEST(MatchTemplate, CapturesEachPlaceholderByNumber) {
    EXPECT_EQ(match("Saved {0}", "Saved drawing.pelkor"),
              (std::vector<std::string>{"drawing.pelkor"}));
    EXPECT_EQ(match("Center X {0}  Y {1}", "Center X 1.5  Y -2"),
              (std::vector<std::string>{"1.5", "-2"}));
    // Values are stored by placeholder number, not by position: "b" is captured first but lands at
    // index 1.
    EXPECT_EQ(match("{1} before {0}", "b before a"), (std::vector<std::string>{"a", "b"}));
    // The first occurrence of the next piece ends a capture; the last capture runs to the suffix.
    EXPECT_EQ(match("Allowed range {0}–{1}; adjusted", "Allowed range 1–5–9; adjusted"),
              (std::vector<std::string>{"1", "5–9"}));
    // Numbers that do not occur stay empty.
    EXPECT_EQ(match("X{2}", "X7"), (std::vector<std::string>{"", "", "7"}));
}

TEST(MatchTemplate, RefusesEmptyCapturesAdjacentPlaceholdersAndWrongEnds) {
    EXPECT_FALSE(match("Saved {0}", "Saved "));
    EXPECT_FALSE(match("Saved {0}", "Save x"));
    // Nothing separates the two placeholders, so there is no telling where the first value ends.
    EXPECT_FALSE(match("{0}{1}", "ab"));
    // The closing parenthesis after the placeholder is missing from the text.
    EXPECT_FALSE(match("Machine busy ({0})", "Machine busy (Run"));
    EXPECT_FALSE(match("{0} (not available yet)", " (not available yet)"));
    // The middle piece " B " does not occur in the text.
    EXPECT_FALSE(match("A {0} B {1}", "A x C y"));
    // Negative or absurd numbers never match instead of indexing out of range.
    EXPECT_FALSE(match("X{-1}", "X7"));
    EXPECT_FALSE(match("X{100000}", "X7"));
}

TEST(SortLongestFirst, OrdersByCharactersKeepingTiesInPlace) {
    std::vector<Template> templates;
    for (const char* text :
         {"Saved {0}", "Saved as {0}", "Opened {0}", "已保存 {0}", "Read {0} settings"}) {
        templates.push_back(*parseTemplate(text));
    }
    // The lengths in characters are 17, 12, 10, 9 and 7, counting the placeholder as written.
    sortLongestFirst(templates);
    std::vector<std::string> keys;
    for (const Template& t : templates) {
        keys.push_back(t.key);
    }
    // "已保存 {0}" is 7 characters though 13 bytes.
    EXPECT_EQ(keys, (std::vector<std::string>{"Read {0} settings", "Saved as {0}", "Opened {0}",
                                              "Saved {0}", "已保存 {0}"}));
}

TEST(TranslateText, WholeEntryThenTemplatesWithTranslatedValues) {
    TextMap map{{"Run", "Ausführen"},
                {"Machine busy ({0})", "Maschine beschäftigt ({0})"},
                {"Saved {0}", "{0} gesichert"},
                {"Saved as {0}", "Gespeichert als {0}"},
                {"Saved as", "Gesichert als"}};
    std::vector<Template> templates;
    for (const char* text : {"Saved {0}", "Saved as {0}", "Machine busy ({0})", "Opened {0}"}) {
        templates.push_back(*parseTemplate(text));
    }
    sortLongestFirst(templates);
    // The whole entry must win: as a template, "Saved {0}" would capture "as" and give "as
    // gesichert".
    EXPECT_EQ(translateText(map, templates, "Saved as"), "Gesichert als");
    // The longer template is tried first; "Saved {0}" fits as well and would give "as b.svg
    // gesichert".
    EXPECT_EQ(translateText(map, templates, "Saved as b.svg"), "Gespeichert als b.svg");
    // The translation may move the placeholder: here the value goes to the front.
    EXPECT_EQ(translateText(map, templates, "Saved drawing.pelkor"), "drawing.pelkor gesichert");
    // The captured "Run" is looked up in the map in turn, while a value without an entry, such as
    // "b.svg" above, is kept as it is.
    EXPECT_EQ(translateText(map, templates, "Machine busy (Run)"),
              "Maschine beschäftigt (Ausführen)");
    // A template whose line the map does not translate is skipped.
    EXPECT_EQ(translateText(map, templates, "Opened x"), std::nullopt);
    // There is no whole entry for this text, and "Saved {0}" refuses an empty capture.
    EXPECT_EQ(translateText(map, templates, "Saved "), std::nullopt);
    EXPECT_EQ(translateText(map, templates, ""), std::nullopt);
}

}  // namespace
}  // namespace pelkor::MacI18n
