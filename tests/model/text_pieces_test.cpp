// text_pieces_test.cpp - Tests of cutting a text at a separator.
#include "model/text_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace pelkor {
namespace {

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

}  // namespace
}  // namespace pelkor
