// text_pieces_test.cpp - Tests of cutting a text at a separator and of line breaks in it.
#include "model/text/text_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace pelkor {
namespace {

// Splits at '/' and drops the empty pieces, so leading, doubled and trailing separators leave no
// trace: "jobs/" still has "jobs" as its last piece. A text made only of separators gives an empty
// list, and its last piece is "".
TEST(TextPieces, NonEmptyPiecesAndTheLastOne) {
    struct Case {
        const char* text;
        std::vector<std::string_view> pieces;
        const char* last;
    } cases[] = {
        {"/sd//jobs/a.nc", {"sd", "jobs", "a.nc"}, "a.nc"},
        {"a.nc", {"a.nc"}, "a.nc"},
        {"jobs/", {"jobs"}, "jobs"},
        {"///", {}, ""},
        {"", {}, ""},
        {"/x", {"x"}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nonEmptyPieces(c.text, '/'), c.pieces);
        EXPECT_EQ(lastNonEmptyPiece(c.text, '/'), c.last);
    }
}

// Each break becomes one space, and CR LF counts as one break while LF CR counts as two. U+2028
// takes three bytes in UTF-8 and still becomes a single space.
TEST(TextPieces, LineBreaksBecomeSpaces) {
    struct Case {
        const char* name;
        std::string_view text;
        const char* spaced;
    } cases[] = {
        {"LF", "a\nb", "a b"},
        {"CR", "a\rb", "a b"},
        {"CR LF is one break", "a\r\nb", "a b"},
        {"LF CR is two", "a\n\rb", "a  b"},
        {"VT", "a\vb", "a b"},
        {"FF", "a\fb", "a b"},
        {"NEL", "a\u0085b", "a b"},
        {"LS", "a\u2028b", "a b"},
        {"PS", "a\u2029b", "a b"},
        {"at both ends", "\nab\u2029", " ab "},
        {"tab and other separators stay", "a\tb\u2027c\u00a0", "a\tb\u2027c\u00a0"},
        {"a lone NEL byte is no break",
         "a\x85"
         "b",
         "a\x85"
         "b"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineBreaksAsSpaces(c.text), c.spaced);
        // No break is itself a space, so replacing changes a text exactly when it holds a break;
        // the two functions must agree on that.
        EXPECT_EQ(holdsLineBreak(c.text), c.text != c.spaced);
        // The result must hold no break, whatever mix went in.
        EXPECT_FALSE(holdsLineBreak(lineBreaksAsSpaces(c.text)));
    }
}

}  // namespace
}  // namespace pelkor
