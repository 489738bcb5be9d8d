// element_geometry_test.cpp - Local bounds, world transforms and world edges of elements.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/shapes/element_edges.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {
namespace {

// The size is stored as given, so a test can pass negative or very small values and see how each
// function treats them.
DesignElement element(const std::string& type, double x, double y, double w, double h) {
    DesignElement e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

std::vector<PointF> points(std::initializer_list<Point> list) {
    std::vector<PointF> out;
    for (Point p : list) {
        out.push_back(PointF{p.x, p.y, {}, {}, {}, {}});
    }
    return out;
}

// Turns go through sine and cosine, so results are compared within a tolerance, not exactly.
void expectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST(ElementLocalBounds, BoxesAndPointLists) {
    DesignElement sameX = element("polyline", 0, 0, 40, 30);
    // The points share x = 5, so their true width is 0, which is floored to 1; the height of 8
    // comes from y = 0 to 8.
    sameX.points = points({{5, 0}, {5, 8}, {5, 3}});
    DesignElement emptyPoints = element("polyline", 2, 3, 4, 5);
    emptyPoints.points = std::vector<PointF>{};
    DesignElement path = element("path", 0, 0, 1, 1);
    // The sub-paths count together: x from −1 to 3 and y from 2 to 7 give a box of 4 × 5 at (−1,
    // 2).
    path.paths = std::vector<std::vector<PointF>>{points({{1, 2}, {3, 2}}), points({{-1, 7}})};
    DesignElement nanPoint = element("draw", 0, 0, 1, 1);
    // A point with one bad coordinate is skipped whole; otherwise its y of 100 would stretch the
    // height far beyond 4.
    nanPoint.points = points({{NAN, 100}, {2, 2}, {4, 6}});
    struct Case {
        const char* name;
        DesignElement e;
        Rect expected;
    };
    // For a type without points the bounds come from the box, and a negative size is turned round:
    // x = 50 with width −20 becomes x = 30 with width 20.
    const Case cases[] = {
        {"negative width", element("rect", 50, 5, -20, 10), {30, 5, 20, 10}},
        {"negative height", element("ellipse", 0, 5, 10, -4), {0, 1, 10, 4}},
        {"narrow box floored to 1 mm", element("rect", 0, 0, 0.2, 3), {0, 0, 1, 3}},
        {"points on one vertical line", sameX, {5, 0, 1, 8}},
        {"empty point list uses the box", emptyPoints, {2, 3, 4, 5}},
        {"path sub-paths joined", path, {-1, 2, 4, 5}},
        {"points that are not finite are skipped", nanPoint, {2, 2, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elementLocalBounds(c.e), c.expected);
    }
}

TEST(ElementWorldTransform, RotatesAboutTheFlooredBoxCentre) {
    // The raw centre would be (0.1, 1) and send the corner to (0.2, 2); the width floored to 1 is
    // what gives (1, 2).
    DesignElement narrow = element("rect", 0, 0, 0.2, 2);
    narrow.rotation = 180;
    // Centre (0.5, 1): the box corner (0, 0) lands on (1, 2).
    expectNear(elementWorldTransform(narrow).map({0, 0}), {1, 2});
}

// The order matters: turning first and mirroring afterwards would put this point at (5, 6), not
// (5, 4).
TEST(ElementWorldTransform, MirrorsBeforeRotating) {
    DesignElement e = element("rect", 0, 0, 10, 10);
    e.flipH = true;
    e.rotation = 90;
    // (c.x + 1, c.y) → mirrored (c.x − 1, c.y) → turned a quarter (c.x, c.y − 1).
    expectNear(elementWorldTransform(e).map({6, 5}), {5, 4});
    EXPECT_TRUE(elementWorldTransform(element("rect", 1, 2, 3, 4)).isIdentity());
}

TEST(ElementPointToWorld, MirrorsAndRotatesTheRawBox) {
    expectNear(elementPointToWorld(false, false, 0, 0, 10, 10, 0, {3, 4}), {3, 4});
    // Both mirrors act about the centre (5, 5), so 3 becomes 10 − 3 = 7 and 4 becomes 10 − 4 = 6.
    expectNear(elementPointToWorld(true, true, 0, 0, 10, 10, 0, {3, 4}), {7, 6});
    // No flooring: a box of width −10 has its centre at x = −5.
    expectNear(elementPointToWorld(true, false, 0, 0, -10, 10, 0, {0, 0}), {-10, 0});
    // A positive angle turns the x axis towards the y axis: the point 5 to the right of the centre
    // ends up 5 further along y.
    expectNear(elementPointToWorld(false, false, 0, 0, 10, 10, 90, {10, 5}), {5, 10});
}

TEST(UnionBounds, EmptyOneAndMany) {
    EXPECT_TRUE(VectorOps::unionBounds({}).isNull());
    Point one[] = {{3, 4}};
    // A single point gives a rectangle of zero size; the 1 mm floor of the element bounds is not
    // applied here. No points at all give a null rectangle.
    EXPECT_EQ(VectorOps::unionBounds(one), (Rect{3, 4, 0, 0}));
    Point many[] = {{3, 4}, {-1, 6}, {2, -2}};
    EXPECT_EQ(VectorOps::unionBounds(many), (Rect{-1, -2, 4, 8}));
}

TEST(EdgesOfElement, CountsByType) {
    DesignElement path = element("path", 0, 0, 1, 1);
    // A single point gives no edge, a two-point sub-path gives one, and only the four-point one is
    // closed, giving four: 0 + 1 + 4 = 5.
    path.paths = std::vector<std::vector<PointF>>{points({{0, 0}}), points({{0, 0}, {1, 0}}),
                                                  points({{0, 0}, {4, 0}, {4, 4}, {0, 4}})};
    DesignElement barcode = element("barcode", 0, 0, 1, 1);
    // Bar code points are read in pairs, one edge for each stroke, so the fifth point has no
    // partner and is ignored.
    barcode.points = points({{0, 0}, {0, 5}, {1, 0}, {1, 5}, {2, 0}});
    DesignElement polyline = element("polyline", 0, 0, 1, 1);
    // The ends meet, yet no closing edge is added: four points give three edges.
    polyline.points = points({{0, 0}, {5, 0}, {5, 5}, {0, 0}});
    struct Case {
        const char* name;
        DesignElement e;
        std::size_t edges;
    };
    // The ellipse has 180 edges even at 1 × 1 mm, so a small size does not reduce the count. An
    // unknown type gives no edges and is not treated as its box.
    const Case cases[] = {
        {"rect", element("rect", 0, 0, 10, 5), 4},
        {"image", element("image", 0, 0, 10, 5), 4},
        {"tiny ellipse", element("ellipse", 0, 0, 1, 1), 180},
        {"path of 1, 2 and 4 points", path, 5},
        {"barcode of 5 points", barcode, 2},
        {"polyline stays open", polyline, 3},
        {"unknown type", element("star", 0, 0, 10, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(edgesOfElement(c.e).size(), c.edges);
    }
}

TEST(EdgesOfElement, LineKeepsItsRawDirection) {
    // A line of zero length still yields one edge, with both ends at the same point.
    auto zero = edgesOfElement(element("line", 3, 4, 0, 0));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].a, zero[0].b);
    // The edge runs from (x, y) to (x + w, y + h) with the signs kept, so from (10, 10) to (5, 8);
    // turning the negative size round would lose the direction.
    auto backwards = edgesOfElement(element("line", 10, 10, -5, -2));
    ASSERT_EQ(backwards.size(), 1u);
    expectNear(backwards[0].a, {10, 10});
    expectNear(backwards[0].b, {5, 8});
}

TEST(EdgesOfElement, RotatedRectangleEdgesAreInWorldSpace) {
    DesignElement e = element("rect", 0, 0, 10, 4);
    e.rotation = 90;
    auto edges = edgesOfElement(e);
    ASSERT_EQ(edges.size(), 4u);
    // The corner lies at (−5, −2) from the centre; a quarter turn makes that (2, −5), which is (7,
    // −3) in the world.
    expectNear(edges[0].a, {7, -3});  // (0, 0) about the centre (5, 2)
    expectNear(edges[3].b, edges[0].a);
}

// Closing always adds a stretch from the last point back to the first, so two points give 0 → 1
// and 1 → 0. Two-point sub-paths of a path element are counted once, as the case table above
// shows.
TEST(EdgesFromPoints, TwoPointsClosedGiveTheStretchTwice) {
    std::vector<GeometryAudit::Edge> edges;
    Point two[] = {{0, 0}, {1, 0}};
    edgesFromPoints(two, true, Affine::identity(), edges);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[1].a, edges[0].b);
    Point one[] = {{0, 0}};
    // Edges are appended to the list passed in, which still holds the two from before; a single
    // point adds none, so the count stays at 2.
    edgesFromPoints(one, true, Affine::identity(), edges);
    EXPECT_EQ(edges.size(), 2u);
}

}  // namespace
}  // namespace pelkor
