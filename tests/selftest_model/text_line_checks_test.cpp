// text_line_checks_test.cpp - Point bounds, the two line boxes and the outline length of a text.
#include <gtest/gtest.h>

#include "geometry/text_measure.h"
#include "library/element_builders.h"
#include "selftest/model/text_line_checks.h"

namespace pelkor {
namespace {

DesignElement text(std::string content) {
    return Gcode::textBoxOrigin(textElement(std::move(content), 60, 60, 40, 30, 25, "sans", false));
}

TEST(TextLineChecks, PointsBoundsSpanTheExtremes) {
    const std::vector<Point> points = {{3, -1}, {-2, 4}, {5, 2}};
    EXPECT_EQ(pointsBounds(points), (Rect{-2, -1, 7, 5}));
    const std::vector<Point> one = {{3, 4}};
    EXPECT_EQ(pointsBounds(one), (Rect{3, 4, 0, 0}));
    EXPECT_EQ(pointsBounds({}), (Rect{0, 0, 0, 0}));
}

TEST(TextLineChecks, TwoLinesGiveTheUpperBoxFirst) {
    const auto [upper, lower] = textLineBoxes(text("PELKOR\nAB"));
    EXPECT_GT(upper.y, lower.y + lower.height);  // the first line lies above the second
    EXPECT_GT(upper.width, lower.width + 5);     // six letters against two
    EXPECT_GT(upper.height, 10);
    EXPECT_GT(lower.height, 10);
    const auto [none, nothing] = textLineBoxes(text(" "));
    EXPECT_EQ(none, Rect{});
    EXPECT_EQ(nothing, Rect{});
}

TEST(TextLineChecks, OutlineLengthSumsTheGlyphContours) {
    const double one = textOutlineLength(text("I"));
    EXPECT_GT(one, 2 * 17);  // at least the two long sides of a 25 mm capital stroke
    EXPECT_NEAR(textOutlineLength(text("II")), 2 * one, 1e-6);
    EXPECT_DOUBLE_EQ(textOutlineLength(text(" ")), 0);
}

}  // namespace
}  // namespace pelkor
