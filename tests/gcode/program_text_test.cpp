// program_text_test.cpp - Number format, word lookup, comma repair and the import sanitizer.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gcode/check/comma_repair.h"
#include "gcode/check/program_text.h"
#include "gcode/check/sanitize_imported.h"
#include "gcode/check/word_value.h"
#include "gcode/emit/format_number.h"

namespace pelkor::Gcode {
namespace {

using Lines = std::vector<std::string>;

// Checks the helpers that G-code text passes through: number formatting, lookup of a letter's
// value, trimming, comma repair and the import sanitizer. The sanitizer combines several of these
// jobs, as it also repairs decimal commas and trims line breaks before it completes the program
// with units, positioning mode and laser off. The tables compare whole results, so order and
// spacing count as much as content.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FormatNumber, ClampsAndKeepsThePosixForm) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // Finite values are limited to 10000 either way, so 12345.6 becomes 10000.000. NaN and the
    // infinities become a plain 0 without decimals, which keeps words like nan or inf out of a
    // program. A tiny negative value keeps its sign when it rounds to zero.
    const std::vector<Case> cases = {
        {12.5, 3, "12.500"},
        {-3.14159, 4, "-3.1416"},
        {12345.6, 3, "10000.000"},
        {-12345.6, 4, "-10000.0000"},
        {-0.00004, 4, "-0.0000"},
        {kNaN, 3, "0"},
        {kInf, 4, "0"},
        {-kInf, 3, "0"},
        {0, 3, "0.000"},
        {1234.56786, 4, "1234.5679"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatNumber(c.value, c.decimals), c.expected);
    }
}

TEST(WordValue, FirstPieceWithTheLetter) {
    const std::string line = "G1 X12.5 Y-3 S400 F1200";
    EXPECT_EQ(wordValue('X', line), 12.5);
    EXPECT_EQ(wordValue('Y', line), -3);
    EXPECT_EQ(wordValue('F', line), 1200);
    // The letter is matched with its case. A missing word gives std::nullopt rather than 0, so a
    // caller can tell it from a real zero.
    EXPECT_EQ(wordValue('x', line), std::nullopt);
    EXPECT_EQ(wordValue('Y', "G0 X1 Y"), std::nullopt);
    EXPECT_EQ(wordValue('Z', "G0 X1 Y2"), std::nullopt);
    EXPECT_EQ(wordValue('X', "G0 X1 X5"), 1);
    EXPECT_EQ(wordValue('X', "G0 Xa X5"), std::nullopt);  // the search stops at the first X
    EXPECT_EQ(wordValue('Y', "G0  X1   Y2 "), 2);
    EXPECT_EQ(wordValue('X', "G0\tX1"), std::nullopt);  // a tab does not separate
}

TEST(Trim, BlanksAndLineBreaks) {
    // The trims work on the ends only and differ in what they take: trimBlanks removes spaces and
    // tabs, including the no-break and the ideographic space, but leaves line breaks, and
    // trimLineBreaks does the reverse. trimWhiteSpace removes both kinds.
    EXPECT_EQ(trimBlanks(" \t\u00A0G1 X1\u3000 "), "G1 X1");
    EXPECT_EQ(trimBlanks("\nG1\r"), "\nG1\r");
    EXPECT_EQ(trimLineBreaks("\r\nG1 \r\n"), "G1 ");
    EXPECT_EQ(trimLineBreaks("\u2028 G1\u0085"), " G1");
    EXPECT_EQ(trimWhiteSpace(" \r\n\t"), "");
}

TEST(CommaRepair, Lines) {
    struct Case {
        const char* name;
        Lines input;
        Lines expected;
    };
    // A comma turns into a point only behind a digit and only for certain letters: K3,5 changes,
    // P1,5 and A2,5 stay. In X1,5,6 just the first comma changes. Lines are trimmed and blank ones
    // dropped, so a blank between two M5 does not part them and they collapse into the first,
    // while a comment keeps both.
    const std::vector<Case> cases = {
        {"decimal commas", {"G1 X12,5 Y-3,25 F1200"}, {"G1 X12.5 Y-3.25 F1200"}},
        {"comment untouched", {"; X1,5"}, {"; X1,5"}},
        {"lower case", {"g1 x1,5 s0,5"}, {"g1 x1.5 s0.5"}},
        {"second comma stays", {"G1 X1,5,6"}, {"G1 X1.5,6"}},
        {"other letters stay", {"G1 P1,5 A2,5 K3,5"}, {"G1 P1,5 A2,5 K3.5"}},
        {"no digits before", {"G1 X,5 X-,5"}, {"G1 X,5 X-,5"}},
        {"laser off collapses", {"M5", "  ", "M5", "G0 X0 Y0", "M5"}, {"M5", "G0 X0 Y0", "M5"}},
        {"comment ends the run", {"M5", "; pause", "M5"}, {"M5", "; pause", "M5"}},
        {"M50 counts as laser off", {"m5", "M50 S1"}, {"m5"}},
        {"trimmed", {"  G0 X1,5 Y2\t"}, {"G0 X1.5 Y2"}},
        {"empty", {"", " \t"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fixCommaDecimals(c.input), c.expected);
    }
}

TEST(SanitizeImported, Programs) {
    struct Case {
        const char* name;
        Lines input;
        Lines expected;
    };
    // G21 and G90 go in front when they are missing, and M5 at the end when none stands in the
    // last five lines: followed by four moves it still counts, by five it does not. Settings with
    // an equals sign and $SLP are dropped, $H, $X and $$ stay. M2 and M30 must be whole words, so
    // M300 and M2X survive.
    const std::vector<Case> cases = {
        {"units and mode first",
         {"G0 X1 Y1", "G1 X2 Y2 S500", "M5"},
         {"G21", "G90", "G0 X1 Y1", "G1 X2 Y2 S500", "M5"}},
        {"G90 mentioned anywhere",
         {"; absolute g90", "G1 X2,5 Y2 S500"},
         {"G21", "; absolute g90", "G1 X2.5 Y2 S500", "M5"}},
        {"machine settings dropped",
         {"G21 G90", "$H", "$X", "$110=5000", "$32 = 1", "$RST=*", "$N0=G21", "$SLP", "$i=abc",
          "$$"},
         {"G21 G90", "$H", "$X", "$$", "M5"}},
        {"program ends dropped",
         {"G21", "G90", "M30", "M2", "m30 ; end", "M300", "M2X"},
         {"G21", "G90", "M300", "M2X", "M5"}},
        {"laser off within the last five",
         {"G21 G90", "M5", "G0 X0 Y0", "G0 X1 Y1", "G0 X2 Y2", "G0 X3 Y3"},
         {"G21 G90", "M5", "G0 X0 Y0", "G0 X1 Y1", "G0 X2 Y2", "G0 X3 Y3"}},
        {"laser off too far back",
         {"G21 G90", "M5", "G0 X0 Y0", "G0 X1 Y1", "G0 X2 Y2", "G0 X3 Y3", "G0 X4 Y4"},
         {"G21 G90", "M5", "G0 X0 Y0", "G0 X1 Y1", "G0 X2 Y2", "G0 X3 Y3", "G0 X4 Y4", "M5"}},
        {"line breaks trimmed", {"G21 G90\r\n", "\nG0 X1 Y1\r"}, {"G21 G90", "G0 X1 Y1", "M5"}},
        {"nothing left", {"", "\r\n", "$110=1"}, {}},
        {"blank lines only", {" ", "\t"}, {"G21", "G90", "M5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sanitizeImported(c.input), c.expected);
    }
}

TEST(SanitizeImported, RemovesControlCharactersAndCountsTheLines) {
    struct Case {
        const char* name;
        Lines input;
        Lines expected;
        std::size_t changed;
    };
    using namespace std::string_literals;
    // Controls are removed before the settings are looked for, otherwise the one behind \x01 would
    // slip through. The count is of lines, not characters: four controls on three lines give 3.
    // The s suffix keeps the text behind the NUL, where a plain literal would end.
    const std::vector<Case> cases = {
        {"tab kept, line ends at the edges not counted",
         {"G21 G90\r\n", "G0\tX1 Y1", "M5"},
         {"G21 G90", "G0\tX1 Y1", "M5"},
         0},
        {"NUL, bell, escape and DEL removed",
         {"G21 G90", "G1 X1\0 Y1"s, "\aG1 X2\x1b Y2", "G1 X3 Y3\x7f", "M5"},
         {"G21 G90", "G1 X1 Y1", "G1 X2 Y2", "G1 X3 Y3", "M5"},
         3},
        {"a line end inside a line splits it, as the text importer does",
         {"G21 G90", "G0 X2\nG1 X0 Y0 S1000", "; a\u2028G0 X1", "; c\u0085; d", "G0 X3\r\nM5"},
         {"G21 G90", "G0 X2", "G1 X0 Y0 S1000", "; a", "G0 X1", "; c", "; d", "G0 X3", "M5"},
         0},
        {"a vertical tab and a form feed are line breaks too",
         {"G21 G90", "G0 X1\vG0 X2\fM5"},
         {"G21 G90", "G0 X1", "G0 X2", "M5"},
         0},
        {"a line of controls only goes",
         {"G21 G90", "\x01\x02", std::string(5, '\0'), "M5"},
         {"G21 G90", "M5"},
         2},
        {"a setting hidden behind a control is still dropped",
         {"G21 G90", "\x01$110=9000", "M5"},
         {"G21 G90", "M5"},
         1},
        {"other text untouched",
         {"G21 G90", "; \u00e9\u4e2d", "M5"},
         {"G21 G90", "; \u00e9\u4e2d", "M5"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A starting value that no case expects, so a result of 0 shows that the function really
        // wrote the count.
        std::size_t changed = 99;
        EXPECT_EQ(sanitizeImported(c.input, &changed), c.expected);
        EXPECT_EQ(changed, c.changed);
    }
}

}  // namespace
}  // namespace pelkor::Gcode
