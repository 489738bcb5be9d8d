// line_text_test.cpp - Trimming, case and UTF-8 terms of the line protocol.
#include "link/line_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pelkor {
namespace {

// Checks the text helpers under the line protocol: trimming by character class, ASCII-only case
// handling, UTF-8 validation and decoding of the first character. Each trim row gives one input
// and what the newline, space and combined trims must make of it. The inputs mix ASCII, Unicode
// and broken bytes, since a serial or network line can hold any of them.
struct TrimCase {
    const char* name;
    std::string input;
    std::string newline;
    std::string space;
    std::string both;
};

TEST(LineTextTest, TrimsEachCharacterClassAtBothEndsOnly) {
    // Each trim stops at the first character outside its class: in " \r\nok \t\n" the newline trim
    // removes only the last LF, because a space shields the front. Vertical tab, form feed,
    // U+0085, U+2028 and U+2029 count as newlines.
    const TrimCase cases[] = {
        {"ascii mix", " \r\nok \t\n", " \r\nok \t", "\r\nok \t\n", "ok"},
        {"inner kept", "\nG1 X1\r\nG1\n", "G1 X1\r\nG1", "\nG1 X1\r\nG1\n", "G1 X1\r\nG1"},
        {"unicode newlines", "\u2028\u0085ok\u2029", "ok", "\u2028\u0085ok\u2029", "ok"},
        {"unicode spaces", "\u00A0\u3000ok\u2003", "\u00A0\u3000ok\u2003", "ok", "ok"},
        {"vertical tab and form feed", "\v\fok\f", "ok", "\v\fok\f", "ok"},
        {"only trimmable", " \r\n\t", " \r\n\t", "\r\n", ""},
        {"invalid byte stops the trim", "\xFF ok \xFF", "\xFF ok \xFF", "\xFF ok \xFF",
         "\xFF ok \xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(newlineTrimmed(c.input), c.newline);
        EXPECT_EQ(spaceTrimmed(c.input), c.space);
        EXPECT_EQ(trimmed(c.input), c.both);
    }
    EXPECT_EQ(trimmedFront(" \u00A0\r\nok \n"), "ok \n");
}

TEST(LineTextTest, CaseMappingTouchesOnlyAsciiLetters) {
    EXPECT_EQ(lowerCased("ALARM:1 \u00C4"), "alarm:1 \u00C4");
    EXPECT_EQ(upperCased("m05 ;end"), "M05 ;END");
    EXPECT_TRUE(startsWithIgnoringCase("ErRoR:8", "error"));
    EXPECT_FALSE(startsWithIgnoringCase("err", "error"));
    EXPECT_TRUE(containsIgnoringCase("[file:/a.nc|SIZE:3]", "[FILE:"));
    EXPECT_FALSE(containsIgnoringCase("[FIL", "[FILE:"));
}

TEST(LineTextTest, LinesThatAreNotUtf8ReadAsEmpty) {
    EXPECT_TRUE(isValidUtf8("ok \u00E9\u20AC\U0001F600"));
    // In order: a lone continuation byte, overlong forms of two and three bytes, a surrogate
    // (U+D800), a value past U+10FFFF, and a sequence cut short. The last shows that a readable
    // "ok" in front does not save the line.
    const char* invalid[] = {"\x85",         "\xC0\xAF",         "\xE0\x80\x80",
                             "\xED\xA0\x80", "\xF4\x90\x80\x80", "ok\xE2\x82"};
    for (const char* bytes : invalid) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(isValidUtf8(bytes));
        EXPECT_EQ(decodedLine(bytes), "");
    }
}

TEST(LineTextTest, FirstCodePointTakesAStrayHighByteForItself) {
    EXPECT_EQ(firstCodePoint("\u0085"), U'\u0085');
    // The raw byte 0x85 is not valid UTF-8, yet must give the same code point as the encoded
    // U+0085 above.
    EXPECT_EQ(firstCodePoint("\x85"), U'\u0085');
    EXPECT_EQ(firstCodePoint("\x18"), U'\x18');
    EXPECT_EQ(firstCodePoint("\u20ACx"), U'\u20AC');
    EXPECT_EQ(firstCodePoint(""), U'\0');
}

}  // namespace
}  // namespace pelkor
