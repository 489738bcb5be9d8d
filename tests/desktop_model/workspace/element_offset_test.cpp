// element_offset_test.cpp - Moving elements with their Bézier data, refits and open paths.
#include <gtest/gtest.h>

#include "desktop/model/workspace/element_offset.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"

namespace pelkor {
namespace {

using test::anchor;
using test::polylineOf;
using test::rectAt;

// Checks that moving an element carries its box, its points and its Bézier data along together,
// and that open paths and refits are recognised by element type. The Bézier test relies on the
// points being the flattened form of the curve before the move, and requires the same afterwards.
TEST(ElementOffset, ARectangleMovesOnlyItsBox) {
    DesignElement e = rectAt("el_r", 10, 20, 30, 40);
    DesignElement expected = e;
    expected.x = 15;
    expected.y = 15;
    offsetElement(e, 5, -5);
    EXPECT_EQ(e, expected);
}

// A handle moves only when both of its coordinates are present: (17, -4) becomes (22, -2), while
// b's lone ix stays at 7. The flattened curve still matches the moved points, so the half handle
// has no part in the shape.
TEST(ElementOffset, BezierDataInAgreementMovesWithCompleteHandlesOnly) {
    PointF a = anchor(0, 0);
    a.ox = 3;
    a.oy = 5;
    PointF b = anchor(10, 0);
    b.ix = 7;  // half a handle: no iy
    PointF c = anchor(20, 0);
    c.ix = 17;
    c.iy = -4;
    std::vector<PointF> bez = {a, b, c};
    DesignElement e = polylineOf("el_p", VectorOps::flattenBez(bez, false));
    e.bez = std::vector<std::vector<PointF>>{bez};
    ASSERT_TRUE(VectorOps::bezMatchesPoints(e));

    offsetElement(e, 5, 2);

    const std::vector<PointF>& moved = (*e.bez)[0];
    EXPECT_EQ(moved[0].x, 5);
    EXPECT_EQ(moved[0].y, 2);
    EXPECT_EQ(moved[0].ox, 8);
    EXPECT_EQ(moved[0].oy, 7);
    EXPECT_EQ(moved[1].x, 15);
    EXPECT_EQ(moved[1].ix, 7);  // stays where it was
    EXPECT_EQ(moved[2].ix, 22);
    EXPECT_EQ(moved[2].iy, -2);
    EXPECT_TRUE(VectorOps::pointsNearlyEqual(*e.points, VectorOps::flattenBez(moved, false)));
    EXPECT_TRUE(VectorOps::bezMatchesPoints(e));
}

// Handles stored in the points themselves stay at 1 when there is no Bézier data, although their
// point moves from 0 to 2.
TEST(ElementOffset, PointsWithoutBezierDataMoveButKeepTheirStoredHandles) {
    PointF a = anchor(0, 0);
    a.ox = 1;
    a.oy = 1;
    DesignElement e = polylineOf("el_p", {a, anchor(10, 0)});
    e.x = 0;
    e.y = 0;
    offsetElement(e, 2, 3);
    EXPECT_EQ(e.x, 2);
    EXPECT_EQ(e.y, 3);
    EXPECT_EQ((*e.points)[0].x, 2);
    EXPECT_EQ((*e.points)[0].y, 3);
    EXPECT_EQ((*e.points)[0].ox, 1);
    EXPECT_EQ((*e.points)[1].x, 12);

    DesignElement path;
    path.type = "path";
    path.paths = std::vector<std::vector<PointF>>{{anchor(0, 0), anchor(1, 0)}, {anchor(5, 5)}};
    offsetElement(path, -1, 1);
    EXPECT_EQ((*path.paths)[0][1].x, 0);
    EXPECT_EQ((*path.paths)[1][0].y, 6);
}

// The limit lies between the two gaps: 0.005 on both axes gives about 0.0071 mm and counts as
// closed, 0.01 on both gives about 0.0141 mm and is open.
TEST(ElementOffset, OpenPaths) {
    struct Case {
        const char* name;
        std::string type;
        std::vector<PointF> points;
        bool open;
    };
    const Case cases[] = {
        {"ends 0.0071 mm apart",
         "polyline",
         {anchor(0, 0), anchor(10, 0), anchor(0.005, 0.005)},
         false},
        {"ends 0.0141 mm apart",
         "polyline",
         {anchor(0, 0), anchor(10, 0), anchor(0.01, 0.01)},
         true},
        {"a draw stroke", "draw", {anchor(0, 0), anchor(3, 4)}, true},
        {"one point", "polyline", {anchor(0, 0)}, false},
        {"a path is never open", "path", {anchor(0, 0), anchor(10, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement e = polylineOf("el", c.points);
        e.type = c.type;
        EXPECT_EQ(isOpenPath(e), c.open);
    }
}

// Text and rectangles are left alone even if they carry points. The polyline's box comes from its
// points: 60 - 50 = 10 wide and 70 - 50 = 20 high.
TEST(ElementOffset, RefitTouchesPointBasedElementsOnly) {
    for (const char* type : {"text", "rect"}) {
        SCOPED_TRACE(type);
        DesignElement e = polylineOf("el", {anchor(50, 50), anchor(60, 70)});
        e.type = type;
        const DesignElement before = e;
        refitIfPathLike(e);
        EXPECT_EQ(e, before);
    }
    DesignElement p = polylineOf("el", {anchor(50, 50), anchor(60, 70)});
    refitIfPathLike(p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 50);
    EXPECT_EQ(p.w, 10);
    EXPECT_EQ(p.h, 20);
}

}  // namespace
}  // namespace pelkor
