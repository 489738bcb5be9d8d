// text_line_checks_test.cpp - Point bounds, the two line boxes and the outline length of a text.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/text/text_measure.h"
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

TEST(TextLineChecks, PenSpansOfAlignedLinesShareTheirEdges) {
    // The ink of "P" starts further inside its advance than that of "A" in every sans font.
    struct Case {
        const char* alignX;
        bool left;
        bool right;
    };
    const Case cases[] = {{"left", true, false}, {"right", false, true}, {nullptr, false, false}};
    for (const Case& c : cases) {
        DesignElement t = textElement("PELKOR\nAB", 60, 60, 40, 30, 25, "sans", false);
        t.hSpace = 1;
        if (c.alignX != nullptr) {
            t.alignX = c.alignX;
        }
        t = Gcode::textBoxOrigin(t);
        const auto [u, l] = textLineBoxes(t);
        const Rect upper = penSpan(u, characterBearings(t, "P"), characterBearings(t, "R"));
        const Rect lower = penSpan(l, characterBearings(t, "A"), characterBearings(t, "B"));
        EXPECT_EQ(std::abs(upper.x - lower.x) < 0.01, c.left) << c.alignX;
        EXPECT_EQ(std::abs(upper.x + upper.width - lower.x - lower.width) < 0.01, c.right);
        EXPECT_NEAR(upper.x + upper.width / 2, lower.x + lower.width / 2,
                    c.alignX == nullptr ? 0.01 : 1e9);
    }
    const SideBearings p = characterBearings(text("x"), "P");
    EXPECT_GT(p.left, 0.5);
    EXPECT_GT(p.left, characterBearings(text("x"), "A").left);
    EXPECT_EQ(characterBearings(text("x"), " ").left, 0);
    EXPECT_EQ(penSpan({10, 5, 20, 3}, {1, 2}, {3, 4}), (Rect{9, 5, 25, 3}));
}

TEST(TextLineChecks, OutlineLengthSumsTheGlyphContours) {
    const double one = textOutlineLength(text("I"));
    EXPECT_GT(one, 2 * 17);  // at least the two long sides of a 25 mm capital stroke
    EXPECT_NEAR(textOutlineLength(text("II")), 2 * one, 1e-6);
    EXPECT_DOUBLE_EQ(textOutlineLength(text(" ")), 0);
}

}  // namespace
}  // namespace pelkor
