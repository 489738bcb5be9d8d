// region_path_test.cpp - Contours to paths and back: repeats, closing, curve steps.
#include <gtest/gtest.h>

#include "geometry/regions/region_path.h"

namespace pelkor::VectorOps {
namespace {

// Converts contours to paths and back, checking what is lost or merged on the way.
// pathFromContours multiplies coordinates by the scale and contoursFromPath divides by it, so the
// tests write path coordinates in scaled units and expect contours in millimetres. Reading back
// also skips near repeats, settles whether a contour is closed and splits curves into steps.
TEST(RegionPath, ScalesContoursIntoStraightSubpaths) {
    std::vector<Contour> contours{
        {{{0, 0}, {1, 0}, {1, 1}}, true}, {{{5, 5}}, false}, {{{2, 2}, {3, 2}}, false}};
    Path path = pathFromContours(contours, 100);
    EXPECT_EQ(path.subpathCount(), 2u);  // the one-point contour is skipped
    std::vector<Contour> back = contoursFromPath(path, 100, 0.02);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], contours[0]);
    // Indices shift by one here because the single-point contour left no sub-path behind.
    EXPECT_EQ(back[1], contours[2]);
}

TEST(RegionPath, ExplicitlyClosedSquareRepeatingItsStartHasFourPoints) {
    Path path;
    path.moveTo({0, 0});
    path.lineTo({1000, 0});
    path.lineTo({1000, 1000});
    path.lineTo({0, 1000});
    path.lineTo({0, 0});
    path.close();
    auto contours = contoursFromPath(path, 100, 0.02);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(contours[0].closed);
    // The explicit return to (0, 0) merges with the start, since the closed flag already implies
    // that edge.
    EXPECT_EQ(contours[0].pts.size(), 4u);
}

TEST(RegionPath, TwoPointSubpathsAreDroppedWhenClosedAndOpenOtherwise) {
    Path closed;
    closed.moveTo({0, 0});
    closed.lineTo({500, 0});
    closed.close();
    // Two closed points enclose no area, so nothing is returned; the same points left open are a
    // usable 5 mm line.
    EXPECT_TRUE(contoursFromPath(closed, 100, 0.02).empty());

    Path open;
    open.moveTo({0, 0});
    open.lineTo({500, 0});
    auto contours = contoursFromPath(open, 100, 0.02);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_FALSE(contours[0].closed);
    EXPECT_EQ(contours[0].pts, (std::vector<Point>{{0, 0}, {5, 0}}));
}

TEST(RegionPath, OpenSubpathWhoseEndsMeetComesBackClosed) {
    Path path;
    path.moveTo({0, 0});
    path.lineTo({100, 0});
    path.lineTo({100, 100});
    path.lineTo({0.05, 0});  // 0.0005 mm from the start at scale 100
    path.moveTo({300, 300});
    path.lineTo({300.005, 300});  // a near repeat is skipped, leaving one point
    auto contours = contoursFromPath(path, 100, 0.02);
    // The first sub-path loses its last point, which falls on the start, and becomes a closed
    // triangle. The second is down to one point and disappears.
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(contours[0].closed);
    EXPECT_EQ(contours[0].pts.size(), 3u);
}

TEST(RegionPath, CurvesTakeStepsByControlPolygonLength) {
    struct Case {
        const char* name;
        double span;  // mm
        // The start plus one point per step: 0.1 / 0.2 is raised to 2 steps, 10 / 0.2 gives 50,
        // and 1000 / 0.2 = 5000 is cut to 200.
        std::size_t points;
    };
    // Steps of at most max(10 × 0.02, 0.05) = 0.2 mm of control polygon, 2 … 200 of them.
    for (Case c : {Case{"short", 0.1, 3}, Case{"ten millimetres", 10, 1 + 50},
                   Case{"long", 1000, 1 + 200}}) {
        SCOPED_TRACE(c.name);
        Path path;
        path.moveTo({0, 0});
        path.cubicTo({c.span / 3, 0}, {2 * c.span / 3, 0}, {c.span, 0});
        auto contours = contoursFromPath(path, 1, 0.02);
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_EQ(contours[0].pts.size(), c.points);
        // The end must match exactly, without rounding from the curve formula.
        EXPECT_EQ(contours[0].pts.back(), (Point{c.span, 0}));
    }
    Path quad;
    quad.moveTo({0, 0});
    quad.quadTo({5, 10}, {10, 0});
    quad.close();
    auto contours = contoursFromPath(quad, 1, 0.02);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_TRUE(contours[0].closed);
    // The control polygon is about 22.4 long, or some 112 steps, so the middle index lies near t =
    // 0.5, where y = 20 × 0.25 = 5.
    EXPECT_NEAR(contours[0].pts[contours[0].pts.size() / 2].y, 5, 0.01);
}

}  // namespace
}  // namespace pelkor::VectorOps
