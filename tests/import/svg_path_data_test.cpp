// svg_path_data_test.cpp - Path data read into elements: commands, curves, arcs and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "app/import/svg_path_data.h"
#include "geometry/shapes/bezier_flatten.h"

namespace pelkor {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Only the anchor coordinates survive here. The optional handles ix, iy, ox and oy are dropped, so
// a comparison through this helper says nothing about curves. The pairs are compared with exact
// equality, so expected values must be the very doubles the parser yields.
Points plain(const std::vector<PointF>& points) {
    Points out;
    for (const PointF& p : points) {
        out.emplace_back(p.x, p.y);
    }
    return out;
}

double length(double x, double y) {
    return std::hypot(x, y);
}

// A subpath needs two points before it becomes an element. A lone move, a line command without
// numbers and a close straight after a move all leave fewer than that.
TEST(SvgPathData, NothingDrawableGivesNoElement) {
    for (const char* d : {"", "M 10 10", "M 0 0 L", "Z", "garbage", "M 0 0 z"}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(parseSvgPathData(d).empty());
    }
}

TEST(SvgPathData, StraightSubpathsKeepTheirPointsAndBoxes) {
    struct Case {
        const char* name;
        const char* d;
        const char* type;
        Points points;
        double x, y, w, h;
    };
    // A flat line has no height, yet its box is expected to be 1 high, so a zero extent is raised
    // to 1. In "L 10 L 20 20" the second L is used up as the missing y; the pair 20 20 then still
    // belongs to the first L and gives the point (20, 20). "M10-5L1.5.5" splits at the sign and at
    // the second decimal point into 10, -5, 1.5 and .5, hence a box from 1.5 to 10 and from -5 to
    // 0.5.
    const Case cases[] = {
        {"closed square",
         "M0 0 L10 0 L10 10 L0 10 Z",
         "path",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         0,
         0,
         10,
         10},
        {"one line", "M 0 0 L 10 0", "polyline", {{0, 0}, {10, 0}}, 0, 0, 10, 1},
        {"two points closed stay open",
         "M 0 0 L 10 0 Z",
         "polyline",
         {{0, 0}, {10, 0}},
         0,
         0,
         10,
         1},
        {"data starting with numbers",
         "10 10 20 20",
         "polyline",
         {{10, 10}, {20, 20}},
         10,
         10,
         10,
         10},
        {"pairs after a move are lines",
         "M 0 0 10 0 10 10",
         "polyline",
         {{0, 0}, {10, 0}, {10, 10}},
         0,
         0,
         10,
         10},
        {"relative pairs after m",
         "m 1 1 2 0 0 2",
         "polyline",
         {{1, 1}, {3, 1}, {3, 3}},
         1,
         1,
         2,
         2},
        {"horizontal and vertical",
         "M 2 3 H 7 V 9 h -1 v -2",
         "polyline",
         {{2, 3}, {7, 3}, {7, 9}, {6, 9}, {6, 7}},
         2,
         3,
         5,
         6},
        {"relative square",
         "m 10 10 h 5 v 5 h -5 z",
         "path",
         {{10, 10}, {15, 10}, {15, 15}, {10, 15}},
         10,
         10,
         5,
         5},
        {"a missing number swallows the next letter",
         "M 0 0 L 10 L 20 20",
         "polyline",
         {{0, 0}, {20, 20}},
         0,
         0,
         20,
         20},
        {"numbers run together",
         "M10-5L1.5.5",
         "polyline",
         {{10, -5}, {1.5, 0.5}},
         1.5,
         -5,
         8.5,
         5.5},
        {"exponents and signs",
         "M+1e1,-.5L2E-1 .5",
         "polyline",
         {{10, -0.5}, {0.2, 0.5}},
         0.2,
         -0.5,
         9.8,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DesignElement> elements = parseSvgPathData(c.d);
        // This must stop the test at once, since elements[0] is read next and would be out of
        // bounds in an empty result.
        ASSERT_EQ(elements.size(), 1u);
        const DesignElement& e = elements[0];
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.mode, "cut");
        // Straight data must carry no Bézier data at all, not even an empty list.
        EXPECT_FALSE(e.bez);
        // A closed shape keeps its outline in paths and an open one in points, and the other field
        // stays unset. The closing point is not repeated: the square above has four points, not
        // five.
        if (e.type == "path") {
            ASSERT_TRUE(e.paths);
            ASSERT_EQ(e.paths->size(), 1u);
            EXPECT_EQ(plain(e.paths->front()), c.points);
            EXPECT_FALSE(e.points);
        } else {
            ASSERT_TRUE(e.points);
            EXPECT_EQ(plain(*e.points), c.points);
            EXPECT_FALSE(e.paths);
        }
        // Sizes are differences of coordinates, such as 10 - 0.2 for the width 9.8, so they are
        // compared within a few rounding steps instead of exactly.
        EXPECT_DOUBLE_EQ(e.x, c.x);
        EXPECT_DOUBLE_EQ(e.y, c.y);
        EXPECT_DOUBLE_EQ(e.w, c.w);
        EXPECT_DOUBLE_EQ(e.h, c.h);
    }
}

TEST(SvgPathData, ElementsAreFreshCutShapesWithDefaults) {
    const std::vector<DesignElement> a = parseSvgPathData("M0 0 L1 1");
    const std::vector<DesignElement> b = parseSvgPathData("M0 0 L1 1");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_TRUE(a[0].id.starts_with("el_"));
    // The prefix takes three characters, which leaves ten that tell one element from another.
    EXPECT_EQ(a[0].id.size(), 13u);
    // Equal text must still give different ids, so an id cannot be derived from the path data
    // alone.
    EXPECT_NE(a[0].id, b[0].id);
    EXPECT_EQ(a[0].fontSize, 16);
    EXPECT_EQ(a[0].fontFamily, "sans");
    EXPECT_TRUE(a[0].visible);
    EXPECT_FALSE(a[0].fill);
    // These test whether the optionals hold a value, so even an empty text or an empty list of
    // tabs would fail here.
    EXPECT_FALSE(a[0].layer || a[0].text || a[0].src || a[0].tabs);
}

TEST(SvgPathData, ClosedSubpathsComeFirstInOneElement) {
    const std::vector<DesignElement> elements =
        parseSvgPathData("M 0 0 L 5 0 M 10 10 L 20 10 L 20 20 Z M 30 30 L 40 30 L 40 40 z");
    // Three subpaths give two elements: both closed ones share the first, and the open line
    // follows although it was drawn before them.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].type, "path");
    ASSERT_TRUE(elements[0].paths);
    EXPECT_EQ(elements[0].paths->size(), 2u);
    // The box covers both closed subpaths, from x 10 to x 40, hence the width 30. The open line
    // starting at x 0 must not widen it.
    EXPECT_DOUBLE_EQ(elements[0].x, 10);
    EXPECT_DOUBLE_EQ(elements[0].w, 30);
    EXPECT_EQ(elements[1].type, "polyline");
    EXPECT_EQ(plain(*elements[1].points), (Points{{0, 0}, {5, 0}}));
}

// Closing moves the current point back to the subpath's start, so the numbers 5 5 begin a new open
// subpath at (0, 0) instead of continuing from (10, 10).
TEST(SvgPathData, NumbersAfterACloseDrawAbsoluteLinesFromTheStart) {
    const std::vector<DesignElement> elements = parseSvgPathData("M 0 0 L 10 0 L 10 10 z 5 5");
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(plain(elements[0].paths->front()), (Points{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(plain(*elements[1].points), (Points{{0, 0}, {5, 5}}));
}

TEST(SvgPathData, CurvesBecomeHandlesAndAreFlattened) {
    const std::vector<DesignElement> elements = parseSvgPathData("M0 0 C 0 10 10 10 10 0");
    ASSERT_EQ(elements.size(), 1u);
    const DesignElement& e = elements[0];
    ASSERT_TRUE(e.bez);
    ASSERT_EQ(e.bez->size(), 1u);
    const std::vector<PointF>& bez = e.bez->front();
    ASSERT_EQ(bez.size(), 2u);
    EXPECT_EQ(bez[0].ox, 0);
    EXPECT_EQ(bez[0].oy, 10);
    EXPECT_FALSE(bez[0].ix);
    // Handles are absolute positions, not offsets from their anchor: the second control point (10,
    // 10) is stored unchanged on the anchor (10, 0).
    EXPECT_EQ(bez[1].ix, 10);
    EXPECT_EQ(bez[1].iy, 10);
    // An open curve has no segment before its first anchor or after its last, so those two outer
    // handles stay unset.
    EXPECT_FALSE(bez[1].ox);
    ASSERT_TRUE(e.points);
    // The stored points must be exactly what flattening the stored handles gives, so that the two
    // descriptions of the shape cannot drift apart.
    EXPECT_EQ(*e.points, VectorOps::flattenBez(bez, false));
    EXPECT_GT(e.points->size(), 2u);
    EXPECT_DOUBLE_EQ(e.x, 0);
    EXPECT_DOUBLE_EQ(e.y, 0);
    EXPECT_DOUBLE_EQ(e.w, 10);
    // The height at parameter t is 30·t·(1 - t), which peaks at 7.5 for t = 0.5. The control
    // points at y 10 are never reached and must not count towards the box.
    EXPECT_NEAR(e.h, 7.5, 0.01);  // the curve's top, sampled
}

TEST(SvgPathData, SmoothAndQuadraticControlPoints) {
    struct Case {
        const char* name;
        const char* d;
        std::size_t point;  // whose outgoing handle is checked
        double ox, oy;
    };
    // Reflection is twice the current point minus the last control point: after the C ending at
    // (10, 0) with control (10, 10) it gives (10, -10). For T after Q, (9, 9) reflected about (18,
    // 0) is (27, -9), and two thirds of the way there from (18, 0) lies (24, -6). S reflects only
    // a cubic's control point, so after a Q its handle sits on the anchor itself.
    const Case cases[] = {
        {"S after a line starts at the current point", "M0 0 L10 0 S 20 10 30 0", 1, 10, 0},
        {"S after C reflects the last control point", "M0 0 C 0 10 10 10 10 0 S 20 -10 20 0", 1, 10,
         -10},
        {"s is relative, its reflection is not offset", "M0 0 C 0 10 10 10 10 0 s 5 -10 10 0", 1,
         10, -10},
        {"Q puts two thirds of the control point", "M0 0 Q 9 9 18 0", 0, 6, 6},
        {"T after a line starts at the current point", "M0 0 L9 0 T 18 0", 1, 9, 0},
        {"T after Q reflects the control point", "M0 0 Q 9 9 18 0 T 36 0", 1, 18 + 6, -6},
        {"S after Q starts at the current point", "M0 0 Q 9 9 18 0 S 30 6 36 0", 1, 18, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DesignElement> elements = parseSvgPathData(c.d);
        ASSERT_EQ(elements.size(), 1u);
        ASSERT_TRUE(elements[0].bez);
        const PointF& p = elements[0].bez->front().at(c.point);
        // Both handles are dereferenced below, which is undefined on an empty optional, so the
        // test must stop here if either is missing.
        ASSERT_TRUE(p.ox && p.oy);
        EXPECT_NEAR(*p.ox, c.ox, 1e-9);
        EXPECT_NEAR(*p.oy, c.oy, 1e-9);
    }
    // The quadratic's incoming handle: end + 2/3 (control - end).
    const PointF end = parseSvgPathData("M0 0 Q 9 9 18 0")[0].bez->front()[1];
    // From the end (18, 0) and the control (9, 9): 18 + 2/3 · (9 - 18) = 12 and 0 + 2/3 · 9 = 6.
    // The point is copied out because the parsed vector is a temporary that dies with its
    // statement.
    EXPECT_NEAR(*end.ix, 12, 1e-9);
    EXPECT_NEAR(*end.iy, 6, 1e-9);
}

TEST(SvgPathData, ACurveEndingOnTheStartIsTheClosingSegment) {
    const std::vector<DesignElement> elements =
        parseSvgPathData("M0 0 L10 0 L10 10 C 5 15 0 5 0 0 Z");
    ASSERT_EQ(elements.size(), 1u);
    const DesignElement& e = elements[0];
    EXPECT_EQ(e.type, "path");
    ASSERT_TRUE(e.bez);
    const std::vector<PointF>& bez = e.bez->front();
    ASSERT_EQ(bez.size(), 3u);  // the start is not repeated
    // The dropped end point hands its incoming handle (0, 5) to the first anchor, while the
    // outgoing handle (5, 15) stays on (10, 10). Without that transfer the closing segment would
    // lose its curve.
    EXPECT_EQ(bez[0].ix, 0);
    EXPECT_EQ(bez[0].iy, 5);
    EXPECT_EQ(bez[2].ox, 5);
    EXPECT_EQ(bez[2].oy, 15);
    ASSERT_TRUE(e.paths);
    // The closed flag makes flattening include the segment from the last anchor back to the first,
    // which is the curve here.
    EXPECT_EQ(e.paths->front(), VectorOps::flattenBez(bez, true));
    EXPECT_FALSE(e.points);
}

// The handle of a quarter-circle segment of radius r is r · 4/3 · tan(π/8) long.
constexpr double kQuarterHandle = 4.0 / 3.0 * 0.41421356237309503;

TEST(SvgPathData, AHalfCircleArcIsTwoCubicSegments) {
    const std::vector<DesignElement> elements = parseSvgPathData("M 0 0 A 10 10 0 0 1 20 0");
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_TRUE(elements[0].bez);
    const std::vector<PointF>& bez = elements[0].bez->front();
    // Half a turn is split into two quarter turns, hence three anchors: start, middle and end.
    ASSERT_EQ(bez.size(), 3u);
    EXPECT_NEAR(length(bez[1].x - 10, bez[1].y), 10, 1e-9);  // on the circle
    // The middle anchor lies at (10, 10) or (10, -10). Which of them depends on the sweep flag,
    // checked at the end.
    EXPECT_NEAR(std::abs(bez[1].y), 10, 1e-9);
    EXPECT_DOUBLE_EQ(bez[2].x, 20);  // exactly the end point
    EXPECT_DOUBLE_EQ(bez[2].y, 0);
    // For radius 10 the handle is about 5.52 long.
    EXPECT_NEAR(length(*bez[0].ox - bez[0].x, *bez[0].oy - bez[0].y), 10 * kQuarterHandle, 1e-9);
    EXPECT_NEAR(length(*bez[2].ix - bez[2].x, *bez[2].iy - bez[2].y), 10 * kQuarterHandle, 1e-9);
    // The flattened points lie on the circle too.
    for (const PointF& p : *elements[0].points) {
        // A cubic only approximates a quarter circle, with an error near 0.03 % of the radius, so
        // the tolerance is wider than for the anchors.
        EXPECT_NEAR(length(p.x - 10, p.y), 10, 0.01);
    }
    // The sweep flag picks the side.
    const std::vector<DesignElement> other = parseSvgPathData("M 0 0 A 10 10 0 0 0 20 0");
    EXPECT_NEAR(other[0].bez->front()[1].y, -bez[1].y, 1e-9);
}

TEST(SvgPathData, AFullCircleInTwoArcsIsFourSegments) {
    const std::vector<DesignElement> elements =
        parseSvgPathData("M 0 0 A 10 10 0 0 1 20 0 A 10 10 0 0 1 0 0 Z");
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].type, "path");
    const std::vector<PointF>& bez = elements[0].bez->front();
    // Each half circle adds two segments. The last end point falls on the start and is merged into
    // it, leaving four anchors instead of five.
    ASSERT_EQ(bez.size(), 4u);
    for (std::size_t i = 0; i < bez.size(); ++i) {
        SCOPED_TRACE(i);
        const PointF& p = bez[i];
        // Every anchor needs both handles, including the first, whose incoming one comes from the
        // end of the second arc.
        ASSERT_TRUE(p.ix && p.ox);
        EXPECT_NEAR(length(*p.ox - p.x, *p.oy - p.y), 10 * kQuarterHandle, 1e-9);
        EXPECT_NEAR(length(*p.ix - p.x, *p.iy - p.y), 10 * kQuarterHandle, 1e-9);
    }
    EXPECT_NEAR(elements[0].w, 20, 1e-6);
    EXPECT_NEAR(elements[0].h, 20, 1e-3);
}

TEST(SvgPathData, RadiiTooSmallAreEnlargedToReachTheEnd) {
    const std::vector<DesignElement> circle = parseSvgPathData("M 0 0 A 1 1 0 0 1 20 0");
    // The ends are 20 apart, so no circle with a radius below 10 reaches both. The radius 1 grows
    // to exactly 10, which puts the centre midway at (10, 0).
    EXPECT_NEAR(length(circle[0].bez->front()[1].x - 10, circle[0].bez->front()[1].y), 10, 1e-9);
    // Radii 2 and 1 scale together into a half ellipse of radii 10 and 5.
    const std::vector<DesignElement> ellipse = parseSvgPathData("M 0 0 A 2 1 0 0 1 20 0");
    const PointF& top = ellipse[0].bez->front()[1];
    EXPECT_NEAR(top.x, 10, 1e-9);
    // Half the distance, 10, divided by the radius 2 gives the factor 5, and the other radius
    // becomes 1 · 5 = 5.
    EXPECT_NEAR(std::abs(top.y), 5, 1e-9);
}

TEST(SvgPathData, DegenerateArcsAreStraight) {
    struct Case {
        const char* name;
        const char* d;
        Points points;
    };
    // An arc back to its own start still keeps both equal points, so it gives an element. In the
    // relative case only the end point is offset, to (5 + 10, 5 + 5); the radii are taken as
    // written.
    const Case cases[] = {
        {"zero radius", "M 5 5 A 0 3 0 0 1 10 5", {{5, 5}, {10, 5}}},
        {"ending where it starts", "M 5 5 A 3 3 0 0 1 5 5", {{5, 5}, {5, 5}}},
        {"relative end point only", "M 5 5 a 0 30 0 0 1 10 5", {{5, 5}, {15, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DesignElement> elements = parseSvgPathData(c.d);
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_FALSE(elements[0].bez);
        EXPECT_EQ(plain(*elements[0].points), c.points);
    }
}

TEST(SvgPathData, ArcFlagsMustBeSeparated) {
    // "10" is one number: the arc lacks its last number and the L after it is used up.
    EXPECT_TRUE(parseSvgPathData("M0 0 A 5 5 0 10 20 0 L 30 0").empty());
    // With the flags apart all seven numbers are present: radii 5 and 5, rotation 0, flags 1 and
    // 0, end point 20 0.
    EXPECT_EQ(parseSvgPathData("M0 0 A 5 5 0 1 0 20 0").size(), 1u);
}

TEST(SvgPathData, ReadingStopsAfter2001Subpaths) {
    std::string d;
    for (int i = 0; i < 3000; ++i) {
        const std::string x = std::to_string(i * 2);
        d += "M" + x + " 0 h1 v1 h-1 z ";
    }
    const std::vector<DesignElement> elements = parseSvgPathData(d);
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_TRUE(elements[0].paths);
    EXPECT_EQ(elements[0].paths->size(), kMaxSvgSubpaths);
    // Squares start 2 apart, so the last one kept, number 2000 counting from 0, spans x 4000 to
    // 4001. The width thus proves that the first 2001 were kept.
    EXPECT_DOUBLE_EQ(elements[0].w, 2 * 2000 + 1);
}

TEST(SvgPathData, OverflowingNumbersGiveNoShape) {
    // An offset that overflows a double cannot be stored; 1e999 is no number at all.
    EXPECT_TRUE(parseSvgPathData("M 1e308 0 l 1e308 0").empty());
    EXPECT_TRUE(parseSvgPathData("M 0 0 L 1e999 0").empty());
    // A huge but finite coordinate is accepted at this level.
    EXPECT_EQ(parseSvgPathData("M 0 0 L 1e300 0").size(), 1u);
}

TEST(SvgPathData, APointBudgetStopsLargeCurves) {
    std::string d = "M0 0";
    for (int i = 0; i < 100; ++i) {
        d += " C 0 100 100 100 100 0 C 100 -100 0 -100 0 0";
    }
    // The 200 curves would have to make do with five points each.
    SvgPointBudget small{1000, false};
    // Running out of budget yields nothing at all, not a shape cut off partway.
    EXPECT_TRUE(parseSvgPathData(d, &small).empty());
    EXPECT_TRUE(small.exhausted);

    SvgPointBudget large{1'000'000, false};
    const std::vector<DesignElement> elements = parseSvgPathData(d, &large);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_FALSE(large.exhausted);
    // The budget is charged for the flattened points and for the Bézier anchors, as both are
    // stored. Without a Z the shape stays open, although it ends on its start.
    EXPECT_EQ(1'000'000 - large.left, elements[0].points->size() + elements[0].bez->front().size());
}

}  // namespace
}  // namespace pelkor
