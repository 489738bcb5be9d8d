// element_outline_test.cpp - Outline contours per element type and Bézier flattening.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor::VectorOps {
namespace {

// Only the type and the box are set. Tests that need points, paths, Bézier anchors, text or flips
// assign them on the returned element before calling the geometry.
DesignElement element(const std::string& type, double x, double y, double w, double h) {
    DesignElement e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

// The four empty values are the optional handle coordinates, so two such anchors form a straight
// span.
PointF pt(double x, double y) {
    return PointF{x, y, {}, {}, {}, {}};
}

std::vector<PointF> points(std::initializer_list<Point> list) {
    std::vector<PointF> out;
    for (Point p : list) {
        out.push_back(pt(p.x, p.y));
    }
    return out;
}

// A circle of size 10 has a perimeter of 31.4 and expects 125 points, about four per unit of
// length. At that density size 2 would give 25 and size 400 over 5000, but the table expects 48
// and 1440, so the count is bounded at both ends.
TEST(Outline, EllipsePointCountFollowsThePerimeter) {
    struct Case {
        double size;
        std::size_t points;
    };
    for (Case c : {Case{10, 125}, Case{2, 48}, Case{400, 1440}}) {
        SCOPED_TRACE(c.size);
        auto contours = outline(element("ellipse", 0, 0, c.size, c.size));
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_TRUE(contours[0].closed);
        EXPECT_EQ(contours[0].pts.size(), c.points);
    }
    // The first point lies at the right end of the horizontal axis: the box 10 by 4 has its centre
    // at (5, 2), and adding the radius of 5 gives (10, 2).
    auto ellipse = outline(element("ellipse", 0, 0, 10, 4));
    EXPECT_NEAR(ellipse[0].pts[0].x, 10, 1e-12);
    EXPECT_NEAR(ellipse[0].pts[0].y, 2, 1e-12);
}

TEST(Outline, RectCornersInOrderThroughTheTransform) {
    // A negative width extends to the left of x, so 50 and -20 cover 30 to 50. The contour still
    // starts at the smallest corner instead of at the element's own x.
    auto plain = outline(element("rect", 50, 0, -20, 10));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0], (Contour{{{30, 0}, {50, 0}, {50, 10}, {30, 10}}, true}));
    DesignElement mirrored = element("image", 0, 0, 10, 10);
    // The flip mirrors about the middle of the box at y = 5. The corners keep their places in the
    // list, so the first one moves from (0, 0) to (0, 10).
    mirrored.flipV = true;
    EXPECT_EQ(outline(mirrored)[0].pts[0], (Point{0, 10}));
}

TEST(Outline, PolylineClosingRules) {
    struct Case {
        const char* name;
        std::vector<PointF> pts;
        std::size_t count;
        bool closed;
    };
    // Ends 0.005 apart count as coinciding and ends 0.02 apart do not. Closing drops the repeated
    // last point, which is why three points become two. In the last row, removing the NaN leaves
    // four points and closing leaves three. Two points never close, even when they are equal.
    const Case cases[] = {
        {"two coinciding ends stay open", points({{0, 0}, {0, 0}}), 2, false},
        {"three points with coinciding ends close", points({{0, 0}, {5, 5}, {0.005, 0}}), 2, true},
        {"open when the ends lie apart", points({{0, 0}, {5, 5}, {0.02, 0}}), 3, false},
        {"a point that is not finite goes first",
         points({{0, 0}, {5, 5}, {10, 0}, {NAN, 1}, {0, 0}}), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement e = element("polyline", 0, 0, 1, 1);
        e.points = c.pts;
        auto contours = outline(e);
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_EQ(contours[0].pts.size(), c.count);
        EXPECT_EQ(contours[0].closed, c.closed);
    }
    DesignElement single = element("draw", 0, 0, 1, 1);
    // Dropping the NaN leaves one point, too few for a contour, so the result is empty instead of
    // holding a contour of one point.
    single.points = points({{1, 1}, {NAN, 2}});
    EXPECT_TRUE(outline(single).empty());
}

TEST(Outline, PathSubpathsBarcodePairsAndLines) {
    DesignElement path = element("path", 0, 0, 1, 1);
    // The lists show the limits by length: three points make a closed contour, two stay open, and
    // a single point yields no contour, leaving two results from three lists.
    path.paths = std::vector<std::vector<PointF>>{points({{0, 0}, {10, 0}, {10, 10}}),
                                                  points({{0, 0}, {5, 5}}), points({{1, 1}})};
    auto contours = outline(path);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_TRUE(contours[0].closed);  // a triangle without its first point repeated
    EXPECT_EQ(contours[0].pts.size(), 3u);
    EXPECT_FALSE(contours[1].closed);

    DesignElement barcode = element("barcode", 0, 0, 1, 1);
    // Points are taken two at a time, each pair forming one open bar. The fifth point has no
    // partner and is dropped.
    barcode.points = points({{0, 0}, {0, 5}, {1, 0}, {1, 5}, {2, 0}});
    auto bars = outline(barcode);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FALSE(bars[1].closed);

    // Width and height are a signed offset from the start here: 10 - 4 and 10 - 3 give the end (6,
    // 7). Unlike a rect, the line keeps its direction and is not reordered to start at the smaller
    // corner.
    auto line = outline(element("line", 10, 10, -4, -3));
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0], (Contour{{{10, 10}, {6, 7}}, false}));
    EXPECT_TRUE(outline(element("group", 0, 0, 10, 10)).empty());
}

TEST(Outline, UnderlineOfATextIsAnOpenTwoPointContour) {
    DesignElement text = element("text", 0, 0, 40, 20);
    text.text = "_";
    text.underline = true;
    auto contours = outline(text);
    // The underline is read through back() because it follows any glyph contours, whose number
    // depends on the font.
    ASSERT_FALSE(contours.empty());
    EXPECT_FALSE(contours.back().closed);
    EXPECT_EQ(contours.back().pts.size(), 2u);
    EXPECT_DOUBLE_EQ(contours.back().pts[0].y, contours.back().pts[1].y);
}

TEST(FlattenCubic, StraightSpansAndStepCounts) {
    // Only points strictly between the two anchors are returned, so a straight span gives an empty
    // list and the caller supplies the anchors.
    EXPECT_TRUE(flattenCubic(pt(0, 0), pt(10, 0)).empty());
    PointF halfHandle = pt(0, 0);
    halfHandle.ox = 5;  // only one coordinate: still straight
    EXPECT_TRUE(flattenCubic(halfHandle, pt(10, 0)).empty());

    PointF start = pt(0, 0);
    start.ox = 0;
    start.oy = 10;  // c2 falls back to the end anchor
    auto curve = flattenCubic(start, pt(10, 0));
    ASSERT_FALSE(curve.empty());
    // The control points are (0, 10) and (10, 0), which puts the middle of the curve at y = 3 ×
    // 0.125 × 10 = 3.75. A straight span would stay at 0.
    EXPECT_GT(curve[curve.size() / 2].y, 1);
    EXPECT_FALSE(curve[0].ox.has_value());

    PointF tinyStart = pt(0, 0);
    tinyStart.ox = 0.05;
    tinyStart.oy = 0;
    // Seven inner points mean eight steps for a span only 0.1 long, and the 399 below mean 400
    // steps for one of length 1000.
    EXPECT_EQ(flattenCubic(tinyStart, pt(0.1, 0)).size(), 7u);
    PointF longStart = pt(0, 0);
    longStart.ox = 500;
    longStart.oy = 0;
    EXPECT_EQ(flattenCubic(longStart, pt(1000, 0)).size(), 399u);
}

TEST(FlattenBez, ClosedListsDoNotRepeatTheirStart) {
    std::vector<PointF> anchors = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    for (PointF& a : anchors) {
        a.ix = a.x - 1;
        a.iy = a.y;
        a.ox = a.x + 1;
        a.oy = a.y;
    }
    auto closed = flattenBez(anchors, true);
    std::size_t inner = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The modulo pairs the last anchor with the first, adding the closing span that a closed
        // list has. The total is then the four anchors plus the inner points of four spans.
        inner += flattenCubic(anchors[i], anchors[(i + 1) % 4]).size();
    }
    EXPECT_EQ(closed.size(), 4 + inner);
    EXPECT_EQ(closed.front(), pt(0, 0));
    EXPECT_NE(closed.back(), closed.front());

    auto open = flattenBez(points({{0, 0}, {1, 0}, {2, 0}}), false);
    EXPECT_EQ(open, points({{0, 0}, {1, 0}, {2, 0}}));
    // A lone anchor has no span, not even a closing one to itself, so it comes back once.
    EXPECT_EQ(flattenBez({anchors[1]}, true), points({{10, 0}}));
    EXPECT_TRUE(flattenBez({}, false).empty());
}

TEST(RefitBounds, FloorsSizesAndIgnoresNonFinitePoints) {
    DesignElement e = element("path", 0, 0, 40, 30);
    // The infinite point is left out as a whole, including its finite y of 9, which would
    // otherwise make the height 4. The remaining points span 2 to 12 at y = 5, and their height of
    // 0 is raised to 1.
    e.paths = std::vector<std::vector<PointF>>{points({{2, 5}, {12, 5}, {INFINITY, 9}})};
    refitBounds(e);
    EXPECT_EQ(e.x, 2);
    EXPECT_EQ(e.y, 5);
    EXPECT_EQ(e.w, 10);
    EXPECT_EQ(e.h, 1);

    DesignElement none = element("polyline", 1, 2, 3, 4);
    // Without a finite point there is nothing to measure, so the old box must survive unchanged.
    none.points = points({{NAN, 1}});
    refitBounds(none);
    EXPECT_EQ((Rect{none.x, none.y, none.w, none.h}), (Rect{1, 2, 3, 4}));
}

TEST(RebuildFromBez, PathsClosedOtherTypesOpen) {
    DesignElement path = element("path", 0, 0, 1, 1);
    // These old points must be gone after the rebuild, since a path keeps its outline in paths.
    path.points = points({{9, 9}});
    path.bez = std::vector<std::vector<PointF>>{points({{0, 0}, {4, 0}, {4, 3}})};
    rebuildFromBez(path);
    ASSERT_TRUE(path.paths);
    EXPECT_EQ((*path.paths)[0], points({{0, 0}, {4, 0}, {4, 3}}));
    EXPECT_FALSE(path.points);
    EXPECT_EQ(path.w, 4);
    EXPECT_EQ(path.h, 3);

    DesignElement line = element("polyline", 0, 0, 1, 1);
    // A polyline has room for one list, so the first is used and the second ignored.
    line.bez = std::vector<std::vector<PointF>>{points({{1, 1}, {5, 1}}), points({{7, 7}})};
    rebuildFromBez(line);
    ASSERT_TRUE(line.points);
    EXPECT_EQ(*line.points, points({{1, 1}, {5, 1}}));

    DesignElement untouched = element("polyline", 3, 3, 1, 1);
    // A list of curves that is present but empty changes nothing, neither the points nor the box.
    untouched.bez = std::vector<std::vector<PointF>>{};
    DesignElement before = untouched;
    rebuildFromBez(untouched);
    EXPECT_EQ(untouched, before);
}

// The tolerance applies to each coordinate: a difference of 5e-7 passes and one of 2e-6 fails.
// Lists of different length are unequal even if their common points match.
TEST(PointsNearlyEqual, ToleranceLengthAndHandles) {
    auto a = points({{1, 1}, {2, 2}});
    auto b = points({{1 + 5e-7, 1}, {2, 2 - 5e-7}});
    b[0].ox = 99;  // handles are not compared
    EXPECT_TRUE(pointsNearlyEqual(a, b));
    b[1].y = 2 + 2e-6;
    EXPECT_FALSE(pointsNearlyEqual(a, b));
    EXPECT_FALSE(pointsNearlyEqual(a, points({{1, 1}})));
}

}  // namespace
}  // namespace pelkor::VectorOps
