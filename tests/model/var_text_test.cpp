// var_text_test.cpp - Serial numbers, CSV rows, placeholders and the CSV reader of variable text.
#include "model/design/var_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/text/json_record.h"

namespace pelkor {
namespace {

using Rows = std::vector<std::vector<std::string>>;
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// `current` is given apart from `start`, so a case can begin anywhere in its range.
VarText serial(std::string templateText, std::int64_t start, std::int64_t end,
               std::int64_t increment, std::int64_t digits, std::int64_t current) {
    VarText v;
    v.mode = "serial";
    v.templateText = std::move(templateText);
    v.start = start;
    v.end = end;
    v.increment = increment;
    v.digits = digits;
    v.current = current;
    return v;
}

// `row` is stored as given, even when it lies outside the rows.
VarText csv(std::string templateText, std::vector<std::string> header, Rows rows,
            std::int64_t row = 0) {
    VarText v;
    v.mode = "csv";
    v.templateText = std::move(templateText);
    v.csvHeader = std::move(header);
    v.csvRows = std::move(rows);
    v.csvRow = row;
    return v;
}

// The number is padded with zeros to `digits`, of which at most twelve count, and is never
// shortened: 123456 at three digits stays whole. A template without a placeholder gets the number
// at its end.
TEST(VarText, SerialTextsAndTheirFormat) {
    struct Case {
        std::string name;
        VarText text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"braces", serial("SN-{n}", 7, 9999, 1, 4, 7), "SN-0007"},
        {"percent", serial("%n/%n", 1, 99, 1, 2, 3), "03/03"},
        {"no placeholder appends", serial("ABC", 1, 9999, 1, 3, 5), "ABC005"},
        {"empty template", serial("", 1, 9999, 1, 3, 5), "005"},
        {"at most twelve digits", serial("", 1, 9999, 1, 20, 5), "000000000005"},
        {"sign outside the width", serial("", -9, 9, 1, 4, -7), "-0007"},
        {"zero digits", serial("", 0, 9, 1, 0, 0), "0"},
        {"wider than the digits", serial("", 1, 999999, 1, 3, 123456), "123456"},
        {"most negative", serial("", kMin, 0, 1, 3, kMin), "-9223372036854775808"},
        {"decomposed placeholder still a placeholder", serial("Caf\u00E9 {n}", 1, 9, 1, 1, 4),
         "Caf\u00E9 4"},
        {"n with a combining tilde is another letter", serial("%n\u0303", 1, 9, 1, 1, 4),
         "%n\u03034"},
        {"brace with a combining accent is no brace", serial("{n}\u0301", 1, 9, 1, 1, 4),
         "{n}\u03014"},
        {"normal mode",
         [] {
             // In this mode the template is the text, so even "{n}" stays as written.
             VarText v = serial("{n}", 1, 9, 1, 1, 4);
             v.mode = "normal";
             return v;
         }(),
         "{n}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.resolvedText(), c.expected);
    }
}

TEST(VarText, SerialAdvanceStaysInTheRangeEitherWay) {
    VarText up = serial("SN-{n}", 7, 9999, 1, 4, 7);
    EXPECT_TRUE(up.advance(1));
    EXPECT_EQ(up.resolvedText(), "SN-0008");

    // A range may run downwards: 10 to 1 by -1 holds ten values.
    VarText down = serial("", 10, 1, -1, 1, 10);
    EXPECT_EQ(down.valueCount(), 10);
    EXPECT_TRUE(down.advance(1));
    EXPECT_EQ(down.current, 9);
    down.current = 1;
    // 1 - 1 = 0 lies outside 10 to 1, so the step is refused and `current` keeps its value.
    EXPECT_FALSE(down.advance(1));
    EXPECT_EQ(down.current, 1);
    // Steps are multiplied by the increment: -9 times -1 adds 9 and goes from 1 back to 10.
    EXPECT_TRUE(down.advance(-9));
    EXPECT_EQ(down.current, 10);

    // An increment of 0 counts as a single value, yet advancing moves by one: 1, 2, 3, then false
    // at the end.
    VarText still = serial("", 1, 3, 0, 1, 1);
    EXPECT_EQ(still.valueCount(), 1);
    EXPECT_TRUE(still.advance(1));
    EXPECT_TRUE(still.advance(1));
    EXPECT_FALSE(still.advance(1));
    EXPECT_EQ(still.current, 3);

    // The increment leads away from `end`, so only one value counts.
    VarText against = serial("", 1, 10, -1, 1, 5);
    EXPECT_EQ(against.valueCount(), 1);
    // 0, 3, 6 and 9 are the four values; 12 would pass the end.
    EXPECT_EQ(serial("", 0, 10, 3, 1, 0).valueCount(), 4);
}

TEST(VarText, ArithmeticBeyondSixtyFourBitsAnswersFalseOrClamps) {
    VarText wide = serial("", kMin, kMax, 1, 1, kMax);
    // The full range holds 2^64 values, more than the return type can express, so the count stops
    // at kMax.
    EXPECT_EQ(wide.valueCount(), kMax);
    EXPECT_FALSE(wide.advance(1));
    EXPECT_EQ(wide.current, kMax);
    EXPECT_FALSE(wide.advance(kMax));
    // kMax + kMin is -1, which is in range, so a huge step back is fine as long as the sum fits.
    EXPECT_TRUE(wide.advance(kMin));
    EXPECT_EQ(wide.current, -1);

    VarText big = serial("", kMin, kMax, kMax, 1, 0);
    EXPECT_FALSE(big.advance(kMax));  // the step alone overflows
    EXPECT_TRUE(big.advance(1));
    EXPECT_EQ(big.current, kMax);
    // kMin, then -1, then kMax - 1; one more step would pass the end.
    EXPECT_EQ(big.valueCount(), 3);

    // The stored row is far beyond the two rows. Advancing adds to it as stored, not to the last
    // row shown: kMax + (kMin + 2) is 1, a valid row.
    VarText rows = csv("", {}, Rows{{"a"}, {"b"}}, kMax);
    EXPECT_FALSE(rows.advance(kMax));
    EXPECT_EQ(rows.csvRow, kMax);
    EXPECT_TRUE(rows.advance(kMin + 2));
    EXPECT_EQ(rows.csvRow, 1);
}

TEST(VarText, CsvRowsFillTheirPlaceholders) {
    const std::vector<std::string> header = {"name", "city"};
    // The last row is short on purpose: a placeholder for a field it lacks becomes empty text.
    const Rows rows = {{"Lyon, FR", "B"}, {"C", "D"}, {"E"}};
    struct Case {
        std::string name;
        VarText text;
        std::string expected;
    };
    // A column is named by its header in braces or by its index from zero after a percent sign.
    // Longer indexes must be filled first: with %1 done before %10, "%10-%1" would give "10-1"
    // instead of "ten-1". A row outside the list shows the nearest one, so row 7 of three shows
    // the last.
    const std::vector<Case> cases = {
        {"name and number", csv("{name} / %1", header, rows), "Lyon, FR / B"},
        {"row beyond the end is the last", csv("{name}|%1|", header, rows, 7), "E||"},
        {"row before the start is the first", csv("{name}", header, rows, -2), "Lyon, FR"},
        {"no rows keeps the placeholders", csv("{name} %0", header, {}), "{name} %0"},
        {"canonically equal name", csv("{Jose\u0301}", {"Jos\u00E9"}, Rows{{"x"}}), "x"},
        {"empty column name is skipped", csv("{}%0", {""}, Rows{{"x"}}), "{}x"},
        {"case matters", csv("{Name}", header, rows), "{Name}"},
        {"%10 before %1",
         csv("%10-%1", {}, Rows{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}}),
         "ten-1"},
        {"more header than fields", csv("%0%1%2", {"a", "b", "c"}, Rows{{"x"}}), "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text.resolvedText(), c.expected);
    }
    EXPECT_EQ(csv("", header, rows).valueCount(), 3);
    // Without rows the template itself still counts as one text.
    EXPECT_EQ(csv("", header, {}).valueCount(), 1);
}

TEST(VarText, CsvFileToTemplateAndAdvance) {
    Rows parsed = VarText::parseCsv("name,city\n\"Lyon, FR\",B\nC,D\n");
    ASSERT_EQ(parsed, (Rows{{"name", "city"}, {"Lyon, FR", "B"}, {"C", "D"}}));
    // The first parsed line serves as the header, so row 0 is the first line of data.
    VarText v = csv("{name} / %1", parsed.front(), Rows(parsed.begin() + 1, parsed.end()));
    EXPECT_EQ(v.resolvedText(), "Lyon, FR / B");
    EXPECT_TRUE(v.advance(1));
    EXPECT_EQ(v.resolvedText(), "C / D");
    // Row 1 is the last of two; advancing does not wrap round and leaves the row as it is.
    EXPECT_FALSE(v.advance(1));
    EXPECT_EQ(v.csvRow, 1);
    // 1 - 2 = -1 lies before the first row, which is refused rather than clamped.
    EXPECT_FALSE(v.advance(-2));
    // A default VarText has no sequence to move through.
    EXPECT_FALSE(VarText().advance(1));
}

TEST(VarText, CopiesShareTheRowsAndStayValues) {
    const VarText original = csv("%0 %1", {"name", "city"}, {{"Ann", "Oslo"}, {"Bo", "Lyon"}});
    VarText copy = original;
    // Equal addresses show that the copy did not duplicate the fields.
    EXPECT_EQ(&copy.csvRows[0][0], &original.csvRows[0][0]);
    EXPECT_EQ(copy, original);

    // Assigning a new list replaces it in the copy alone; the original keeps its two rows.
    copy.csvRows = Rows{{"Cy", "Rome"}};
    copy.csvRow = 0;
    EXPECT_EQ(copy.resolvedText(), "Cy Rome");
    EXPECT_EQ(original.csvRows.size(), 2u);
    EXPECT_EQ(original.resolvedText(), "Ann Oslo");
    EXPECT_NE(copy, original);

    // Lists built apart compare by what they hold; the stored text is the same as before.
    const std::optional<std::string> text = encodeJsonText(original);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("csvRows":[["Ann","Oslo"],["Bo","Lyon"]])"), std::string::npos);
    const std::optional<VarText> decoded = decodeJsonText<VarText>(*text);
    ASSERT_TRUE(decoded);
    // Decoding builds its own list, so the equality below has to come from comparing contents, not
    // storage.
    EXPECT_NE(&decoded->csvRows[0][0], &original.csvRows[0][0]);
    EXPECT_EQ(*decoded, original);
    EXPECT_EQ(encodeJsonText(*decoded), text);

    VarText none = csv("%0", {}, {});
    // Empty header and row lists survive the round trip as well.
    EXPECT_EQ(decodeJsonText<VarText>(*encodeJsonText(none)), none);
    // One field that is not a string refuses the whole text; the valid row is not kept.
    EXPECT_EQ(decodeJsonText<VarText>(R"({"csvRows":[["a"],[1]]})"), std::nullopt);
}

// The first line decides the delimiter: a comma if it has one, else a semicolon, else a tab.
// Quoted text counts in that choice, so "a;b" in quotes followed by a tab and c picks the
// semicolon; the quoted semicolon is then text, and so is the tab, which leaves one field. Quotes
// may open in the middle of a field, and blank lines give no row.
TEST(VarText, ParseCsv) {
    struct Case {
        std::string name;
        std::string text;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"byte-order mark, semicolons, CR LF and blank lines",
         "\xEF\xBB\xBF"
         "a;b\r\n\r\n1;2\r\n\r\n\r\n3;\"4;5\"\r\n",
         {{"a", "b"}, {"1", "2"}, {"3", "4;5"}}},
        {"tabs when the first line has no comma or semicolon",
         "a\tb\nc,d\te\n",
         {{"a", "b"}, {"c,d", "e"}}},
        {"comma wins over semicolon", "a;b,c\n", {{"a;b", "c"}}},
        {"quotes in the first line do not count for the delimiter", "\"a;b\"\tc\n", {{"a;b\tc"}}},
        {"doubled quote", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        {"quote in the middle of a field", "ab\"c,d\"e,f", {{"abc,de", "f"}}},
        {"line breaks inside quotes", "x,y\n\"1\n2\",3\r4", {{"x", "y"}, {"1\n2", "3"}, {"4"}}},
        {"last line without a break", "a,b\nc", {{"a", "b"}, {"c"}}},
        {"trailing delimiter", "a,\n", {{"a", ""}}},
        {"lone carriage returns", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"fields are not trimmed", " a , b \n", {{" a ", " b "}}},
        {"a quote with a combining mark is text", "\"\u0301,x\n", {{"\"\u0301", "x"}}},
        {"a comma with a combining mark is text", "a,\u0301b,c\n", {{"a,\u0301b", "c"}}},
        {"empty", "", {}},
        {"only blank lines", "\n\r\n\r", {}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarText::parseCsv(c.text), c.expected);
    }
}

TEST(VarText, DecodingTakesCurrentFromTheDecodedStart) {
    // `current` follows the decoded start of 5, not the default start of 1.
    std::optional<VarText> v = decodeJsonText<VarText>(R"({"mode":"serial","start":5})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->current, 5);
    // Fields missing from the text take the defaults.
    EXPECT_EQ(v->end, 9999);
    EXPECT_EQ(v->increment, 1);
    EXPECT_EQ(v->digits, 3);
    EXPECT_TRUE(v->autoAdvance);
    // A null `current` counts as missing, while a number given for it wins over `start`.
    EXPECT_EQ(decodeJsonText<VarText>(R"({"start":5,"current":null})")->current, 5);
    EXPECT_EQ(decodeJsonText<VarText>(R"({"start":5,"current":8})")->current, 8);
    EXPECT_EQ(decodeJsonText<VarText>("{}")->current, 1);
    EXPECT_EQ(decodeJsonText<VarText>("{}"), VarText());
    // A number written as a string is not converted; decoding fails as a whole.
    EXPECT_EQ(decodeJsonText<VarText>(R"({"start":"5"})"), std::nullopt);
}

}  // namespace
}  // namespace pelkor
