// element_builders_test.cpp - Hundredths, shapes, texts, polylines, RR and the user's text.
#include "library/element_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/template_checks.h"

namespace pelkor {
namespace {

using test::expectPoints;
using test::pointsOf;

// Checks the small builders that templates are made from: rounding to hundredths, outlines turned
// into polyline elements, plain shapes, and texts. Points go through rounding first, and
// polylineElement then closes them and derives the box, so an error in an early step spreads to
// the later ones. Elements get a fresh id on each call, which is why whole elements can be
// compared only after the id is copied.
TEST(ElementBuilders, HundredthsFollowTheExactDouble) {
    struct Case {
        double in;
        double out;
    };
    // The decimal is rounded as the double really holds it: 2.675 is stored slightly below the
    // half and gives 2.67.
    const Case cases[] = {
        {253.575, 253.57},  // held just below the half: round(v * 100) / 100 gives 253.58
        {168.925, 168.93},  // held just above it
        {151.075, 151.07}, {0.125, 0.12},  // an exact tie goes to the even digit
        {2.675, 2.67},     {-3.14159, -3.14}, {-0.001, 0.0}, {1e6 + 0.004, 1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(hundredths(c.in), c.out);
    }
    // The comparison above takes -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(hundredths(-0.001)));
    EXPECT_TRUE(std::isnan(hundredths(std::numeric_limits<double>::quiet_NaN())));
    // The naive way is wrong on the first case, which is why it is not used.
    EXPECT_EQ(std::round(253.575 * 100) / 100, 253.58);
}

TEST(ElementBuilders, PolylineElementClosesAndBoxesItsPoints) {
    struct Case {
        const char* name;
        TemplatePoints in;
        bool closed;
        TemplatePoints stored;
        test::Box box;
    };
    // A closed polyline repeats its first point at the end unless it is already there, and a
    // single point is not doubled. The box spans the points, but neither side drops below 1: the
    // vertical segment at x = 5 gets width 1 and height 8. No points at all give a 1 by 1 box at
    // the origin.
    const Case cases[] = {
        {"closed",
         {{10, 10}, {20, 10}, {20, 30}},
         true,
         {{10, 10}, {20, 10}, {20, 30}, {10, 10}},
         {10, 10, 10, 20}},
        {"open",
         {{10, 10}, {20, 10}, {20, 30}},
         false,
         {{10, 10}, {20, 10}, {20, 30}},
         {10, 10, 10, 20}},
        {"already closed", {{1, 2}, {5, 2}, {1, 2}}, true, {{1, 2}, {5, 2}, {1, 2}}, {1, 2, 4, 1}},
        {"vertical segment", {{5, 0}, {5, 8}}, false, {{5, 0}, {5, 8}}, {5, 0, 1, 8}},
        {"single point", {{7, 9}}, true, {{7, 9}}, {7, 9, 1, 1}},
        {"empty, closed", {}, true, {}, {0, 0, 1, 1}},
        {"empty, open", {}, false, {}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DesignElement e = polylineElement(c.in, "engrave", c.closed);
        EXPECT_EQ(e.type, "polyline");
        EXPECT_EQ(e.mode, "engrave");
        ASSERT_TRUE(e.points.has_value());
        expectPoints(pointsOf(e), c.stored);
        for (const PointF& p : *e.points) {
            EXPECT_FALSE(p.ix || p.iy || p.ox || p.oy);
        }
        test::expectBox(e, c.box);
        EXPECT_FALSE(e.fill);
        EXPECT_EQ(e.fontSize, 16);
        EXPECT_EQ(e.fontFamily, "sans");
        EXPECT_FALSE(e.text.has_value());
    }
    // NaN is not equal to itself, so the equal-looking ends do not count as closed and three
    // points become four.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(polylineElement({{nan, 0}, {1, 1}, {nan, 0}}, "cut", true).points->size(), 4u);
}

TEST(ElementBuilders, RoundedRectangles) {
    // Each corner is a quarter circle in four steps, so five points, and the four corners make 20.
    // On the first one, around (170, 35), one step is 22.5 degrees: 170 + 5 * sin(22.5) = 171.91.
    expectPoints(roundedRect(25, 30, 175, 180, 5),
                 {{170, 30},  {171.91, 30.38},  {173.54, 31.46},  {174.62, 33.09},  {175, 35},
                  {175, 175}, {174.62, 176.91}, {173.54, 178.54}, {171.91, 179.62}, {170, 180},
                  {30, 180},  {28.09, 179.62},  {26.46, 178.54},  {25.38, 176.91},  {25, 175},
                  {25, 35},   {25.38, 33.09},   {26.46, 31.46},   {28.09, 30.38},   {30, 30}});
    // The last argument sets the steps per corner: two steps give three points, and four corners
    // give 12. The outline itself is left open, and polylineElement adds the 13th point.
    const TemplatePoints small = roundedRect(0, 0, 10, 10, 2, 2);
    ASSERT_EQ(small.size(), 12u);
    test::expectPoint(small.front(), {8, 0});
    test::expectPoint(small.back(), {2, 0});
    const DesignElement closed = polylineElement(small, "cut", true);
    ASSERT_EQ(closed.points->size(), 13u);
    test::expectPoint(pointsOf(closed).back(), {8, 0});
    const TemplatePoints board = roundedRect(25, 25, 275, 175, 4);
    ASSERT_EQ(board.size(), 20u);
    test::expectPoint(board[0], {271, 25});
    test::expectPoint(board[1], {272.53, 25.3});
}

TEST(ElementBuilders, ShapesAndTextsKeepTheDefaults) {
    // The type is passed through as given. Fields not set below must still have their defaults for
    // the comparison to hold.
    const DesignElement rect = shapeElement("ellipse", 1, 2, 3, 4, "cut");
    DesignElement expected;
    expected.id = rect.id;
    expected.type = "ellipse";
    expected.x = 1;
    expected.y = 2;
    expected.w = 3;
    expected.h = 4;
    expected.mode = "cut";
    EXPECT_EQ(rect, expected);
    EXPECT_EQ(rect.id.rfind("el_", 0), 0u);
    EXPECT_EQ(rect.id.size(), 13u);
    EXPECT_NE(shapeElement("rect", 0, 0, 1, 1, "cut").id, rect.id);

    const DesignElement engraved = textElement("A", 0, 0, 10, 10, 8, "serif", true);
    EXPECT_TRUE(engraved.fill);
    EXPECT_TRUE(engraved.bold);
    EXPECT_FALSE(engraved.italic || engraved.underline);
    EXPECT_EQ(engraved.rotation, 0);
    // Text is filled when the mode is left out, but not when it is cut.
    EXPECT_FALSE(textElement("A", 0, 0, 10, 10, 8, "serif", true, "cut").fill);

    // The box is estimated from the character count: 13 * 8 * 0.62 = 64.48 wide and 8 * 1.2 = 9.6
    // high. Half of each is taken off the centre, so x = 190 - 32.24 = 157.76.
    const DesignElement centred = centredText("SHARE & COUNT", 190, 157, 8, "serif");
    test::expectBox(centred, {157.76, 152.2, 64.48, 9.6});
}

TEST(ElementBuilders, UserTextIsUpperCasedThenCutToCharacters) {
    struct Case {
        const char* name;
        const char* in;
        std::size_t count;
        const char* out;
    };
    // Upper-casing can lengthen a text, so it comes before the cut: the sharp s turns eight
    // characters into nine, and the last S is dropped. Characters are counted as a reader sees
    // them, so a letter with its accent or an emoji with its skin tone is not split.
    const Case cases[] = {
        {"shorter stays whole", "max", 8, "MAX"},
        {"cut after eight", "abcdefghijkl", 8, "ABCDEFGH"},
        {"sharp s grows before the cut", "kleinerß", 8, "KLEINERS"},
        {"combining accent is one character", "e\u0301abc", 2, "E\u0301A"},
        {"emoji with a modifier is one", "\U0001F44B\U0001F3FDhi", 2, "\U0001F44B\U0001F3FDH"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownText(c.in, c.count), c.out);
    }
}

}  // namespace
}  // namespace pelkor
