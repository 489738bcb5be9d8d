// stroke_order_test.cpp - Freehand stroke runs in nearest-first order; element box helpers.
#include "gcode/order/stroke_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gcode/emit/element_points.h"

namespace pelkor::Gcode {
namespace {

DesignElement stroke(const std::string& id, Point first, Point last, const char* mode = "engrave") {
    DesignElement e;
    e.id = id;
    e.type = "draw";
    e.mode = mode;
    e.points =
        std::vector<PointF>{{first.x, first.y, {}, {}, {}, {}}, {last.x, last.y, {}, {}, {}, {}}};
    return e;
}

std::vector<std::string> ids(const std::vector<DesignElement>& elements) {
    std::vector<std::string> out;
    for (const DesignElement& e : elements) {
        out.push_back(e.id);
    }
    return out;
}

using Ids = std::vector<std::string>;

TEST(StrokeOrder, NearestFirstPointFromTheLastPoint) {
    // First points 5, 1 and 3 mm from the origin; B ends beside C's start.
    const std::vector<DesignElement> run = {
        stroke("A", {5, 0}, {5, 9}), stroke("B", {1, 0}, {0, 3}), stroke("C", {3, 0}, {50, 0})};
    EXPECT_EQ(ids(orderStrokeRuns(run)), (Ids{"B", "C", "A"}));
    // Equal distances keep the list order; strokes are never reversed.
    const std::vector<DesignElement> tie = {stroke("P", {0, 2}, {9, 9}),
                                            stroke("Q", {2, 0}, {8, 8})};
    std::vector<DesignElement> ordered = orderStrokeRuns(tie);
    EXPECT_EQ(ids(ordered), (Ids{"P", "Q"}));
    EXPECT_EQ(ordered[0].points->front().y, 2);
}

TEST(StrokeOrder, RunsEndAtOtherElementsAndModes) {
    DesignElement rect;
    rect.id = "R";
    DesignElement polyline = stroke("L", {0, 0}, {1, 1});
    polyline.type = "polyline";  // not named "Draw": not a stroke
    DesignElement named = stroke("N", {0.5, 0}, {0, 0});
    named.type = "polyline";
    named.name = "Draw";
    const std::vector<DesignElement> elements = {stroke("A", {9, 0}, {9, 1}),
                                                 named,
                                                 rect,
                                                 stroke("B", {30, 0}, {0, 0}),
                                                 stroke("C", {2, 0}, {3, 0}),
                                                 polyline,
                                                 stroke("D", {8, 0}, {8, 0}),
                                                 stroke("E", {1, 1}, {2, 2}, "cut"),
                                                 stroke("F", {1.5, 1}, {2, 2}, "cut")};
    // [A, N] from the origin: N first, then A, ending at (9, 1). R stays and, having no
    // points, leaves the point there. [B, C] from (9, 1): C, then B. L stays and moves the
    // point to (1, 1). [D] alone. [E, F] of mode cut from D's end (8, 0): F (6.58) before E
    // (7.07).
    EXPECT_EQ(ids(orderStrokeRuns(elements)), (Ids{"N", "A", "R", "C", "B", "L", "D", "F", "E"}));
    DesignElement empty = stroke("Z", {0, 0}, {0, 0});
    empty.points = std::vector<PointF>{};
    EXPECT_FALSE(isFreehandStroke(empty));
}

TEST(ElementPoints, BoxAndRefit) {
    DesignElement e;
    e.x = 50;
    e.w = -20;
    e.y = 5;
    e.h = 0;
    Rect box = elementBox(e);
    EXPECT_EQ(box.x, 30);
    EXPECT_EQ(box.width, 20);
    EXPECT_EQ(box.y, 5);
    EXPECT_EQ(box.height, 0.05);
    DesignElement unsized = e;
    unsized.w = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(elementBox(unsized).width, 0.05);
    EXPECT_EQ(elementBox(unsized).x, 50);

    DesignElement fitted = elementFittedToPoints(e, std::vector<PointF>{{5, 7, {}, {}, {}, {}}});
    EXPECT_EQ(fitted.x, 5);
    EXPECT_EQ(fitted.y, 7);
    EXPECT_EQ(fitted.w, 1);
    EXPECT_EQ(fitted.h, 1);
    EXPECT_EQ(elementFittedToPoints(e, {}), e);

    std::vector<PointF> points = {{1, 2, {}, {}, {}, {}},
                                  {std::numeric_limits<double>::infinity(), 0, {}, {}, {}, {}},
                                  {3, 4, 1.0, 1.0, {}, {}}};
    EXPECT_EQ(finitePointFs(points).size(), 2u);
    auto lists = pointsFromPointFPaths(std::vector<std::vector<PointF>>{points, {}});
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0][2], (Point{3, 4}));
    EXPECT_EQ(pathsOfThreeOrMore(lists).size(), 1u);
    EXPECT_EQ(pointFsFromPoints(lists[0])[2], (PointF{3, 4, {}, {}, {}, {}}));
}

}  // namespace
}  // namespace pelkor::Gcode
