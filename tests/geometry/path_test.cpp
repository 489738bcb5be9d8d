// path_test.cpp - Paths, transforms and rectangles: bounds, mapping, flattening, point tests.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/path.h"
#include "geometry/shapes/rect.h"

namespace pelkor {
namespace {

// Exercises the 2D shape types: affine maps are composed and inverted, rectangles united and
// normalised, and paths built, measured, transformed, flattened and point-tested. The helper at
// the top returns one closed sub-path of four corners starting at (x, y). Its flag reverses the
// corner order, which the fill-rule cases rely on, because non-zero counting depends on direction
// and even-odd counting does not.
Path square(double x, double y, double size, bool clockwise = false) {
    Path p;
    if (clockwise) {
        p.moveTo({x, y});
        p.lineTo({x, y + size});
        p.lineTo({x + size, y + size});
        p.lineTo({x + size, y});
    } else {
        p.moveTo({x, y});
        p.lineTo({x + size, y});
        p.lineTo({x + size, y + size});
        p.lineTo({x, y + size});
    }
    p.close();
    return p;
}

TEST(Affine, ComposesInOrderAndInverts) {
    // The receiver is applied first and the argument second. The other order would turn (1, 0)
    // into (0, 1) and then shift it to (1, 1).
    Affine t = Affine::translation(1, 0).then(Affine::rotation(std::numbers::pi / 2));
    Point p = t.map({1, 0});  // (2, 0) turned a quarter: (0, 2)
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 2, 1e-12);
    auto inv = t.inverted();
    ASSERT_TRUE(inv);
    Point back = inv->map(p);
    EXPECT_NEAR(back.x, 1, 1e-12);
    EXPECT_NEAR(back.y, 0, 1e-12);
    // A zero factor squeezes the plane onto a line (determinant 0 × 1 = 0), so there is no inverse
    // and the result is empty.
    EXPECT_FALSE(Affine::scaling(0, 1).inverted());
}

TEST(Rect, NullUnitesAsNothingAndNegativeSizesNormalise) {
    Rect null = Rect::null();
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.united(Rect{1, 2, 3, 4}), (Rect{1, 2, 3, 4}));
    // Negative sizes reach left and down from the origin, so the normalised corner is 10 - 4 = 6,
    // 10 - 2 = 8.
    Rect negative{10, 10, -4, -2};
    EXPECT_EQ(negative.standardized(), (Rect{6, 8, 4, 2}));
    // A point's rectangle has no size but still counts in a union, unlike the null one.
    EXPECT_EQ(Rect::ofPoint({1, 1}).united(Rect::ofPoint({-1, 3})), (Rect{-1, 1, 2, 2}));
    // The minimum corner is inside; a point on the x = 10 edge is not.
    EXPECT_TRUE((Rect{0, 0, 10, 10}).contains({0, 0}));
    EXPECT_FALSE((Rect{0, 0, 10, 10}).contains({10, 5}));
}

TEST(Path, BuildsSubpathsAndContinuesFromAClosedStart) {
    Path p;
    p.lineTo({1, 1});  // no current point: begins a sub-path there
    p.lineTo({2, 1});
    p.close();
    p.lineTo({5, 5});  // continues from the closed sub-path's start
    // The first lineTo stores a Move and a Line to (1, 1), giving Move, Line, Line, Close, Move,
    // Line. Close has no point of its own, so the reopened start is points()[3].
    ASSERT_EQ(p.verbs().size(), 6u);
    EXPECT_EQ(p.verbs()[0], PathVerb::Move);
    EXPECT_EQ(p.verbs()[4], PathVerb::Move);
    EXPECT_EQ(p.points()[3], (Point{1, 1}));
    EXPECT_EQ(p.subpathCount(), 2u);
}

TEST(Path, BoundsFollowCurveExtremesNotControlPoints) {
    Path p;
    p.moveTo({0, 0});
    // Here y = 30t(1 - t), largest at t = 0.5; the control points alone would give 10.
    p.cubicTo({0, 10}, {10, 10}, {10, 0});  // peaks at y = 7.5
    Rect b = p.bounds();
    EXPECT_DOUBLE_EQ(b.x, 0);
    EXPECT_DOUBLE_EQ(b.width, 10);
    EXPECT_NEAR(b.height, 7.5, 1e-12);

    Path q;
    q.moveTo({0, 0});
    q.quadTo({5, 10}, {10, 0});  // peaks at y = 5
    EXPECT_NEAR(q.bounds().height, 5, 1e-12);
    EXPECT_TRUE(Path().bounds().isNull());
}

TEST(Path, TransformMapsEveryPoint) {
    Path p = square(0, 0, 2);
    // The corner (0, 0) shifts to (3, 4) and then doubles to (6, 8).
    Path moved = p.transformed(Affine::translation(3, 4).then(Affine::scaling(2, 2)));
    EXPECT_EQ(moved.bounds(), (Rect{6, 8, 4, 4}));
    // Source and destination are the same object, so append must copy only the points present at
    // the start.
    p.append(p, Affine::translation(10, 0));
    EXPECT_EQ(p.subpathCount(), 2u);
    EXPECT_EQ(p.bounds(), (Rect{0, 0, 12, 2}));
}

TEST(Path, FlattensCurvesWithinTheTolerance) {
    Path circle;
    double k = 0.5522847498 * 10;
    circle.moveTo({10, 0});
    circle.cubicTo({10, k}, {k, 10}, {0, 10});
    circle.cubicTo({-k, 10}, {-10, k}, {-10, 0});
    circle.cubicTo({-10, -k}, {-k, -10}, {0, -10});
    circle.cubicTo({k, -10}, {10, -k}, {10, 0});
    circle.close();
    for (double tolerance : {0.1, 0.01}) {
        SCOPED_TRACE(tolerance);
        auto contours = circle.flatten(tolerance);
        ASSERT_EQ(contours.size(), 1u);
        EXPECT_TRUE(contours[0].closed);
        // The last curve ends on the start point, yet the contour does not repeat it. The loop
        // below wraps its index to cover the closing chord as well.
        EXPECT_NE(contours[0].pts.back(), contours[0].pts.front());
        for (std::size_t i = 0; i < contours[0].pts.size(); ++i) {
            Point a = contours[0].pts[i];
            Point b = contours[0].pts[(i + 1) % contours[0].pts.size()];
            Point mid = lerp(a, b, 0.5);
            // The chord's middle lies inside the circle by at most the tolerance (plus the
            // Bézier circle's own error of 0.03 %).
            EXPECT_LT(10 - length(mid), tolerance + 0.003);
        }
    }
    EXPECT_GT(circle.flatten(0.01).front().pts.size(), circle.flatten(0.1).front().pts.size());
}

TEST(Path, PointTestsByFillRule) {
    // Two squares wound the same way, one inside the other.
    Path nested = square(0, 0, 10);
    nested.append(square(3, 3, 4));
    // The same with the inner square wound the other way: a hole under both rules.
    Path ring = square(0, 0, 10);
    ring.append(square(3, 3, 4, true));
    struct Case {
        const char* name;
        const Path& path;
        Point p;
        bool nonZero;
        bool evenOdd;
    };
    // Inside both nested squares the winding is 2: non-zero, but even. In the ring's hole it is 1
    // - 1 = 0.
    const Case cases[] = {
        {"nested, in the inner square", nested, {5, 5}, true, false},
        {"nested, between the squares", nested, {1, 5}, true, true},
        {"ring, in the hole", ring, {5, 5}, false, false},
        {"ring, in the band", ring, {1, 1}, true, true},
        {"outside", ring, {11, 5}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path.contains(c.p, FillRule::NonZero), c.nonZero);
        EXPECT_EQ(c.path.contains(c.p, FillRule::EvenOdd), c.evenOdd);
    }
}

TEST(Path, PointTestOnCurvesAndOpenSubpaths) {
    Path lens;
    lens.moveTo({0, 0});
    lens.quadTo({5, 10}, {10, 0});  // closed implicitly for filling
    // The curve peaks at y = 5 above x = 5, so these two points straddle it.
    EXPECT_TRUE(lens.contains({5, 4.5}, FillRule::NonZero));
    EXPECT_FALSE(lens.contains({5, 5.5}, FillRule::NonZero));
}

}  // namespace
}  // namespace pelkor
