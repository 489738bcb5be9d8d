// node_drag_test.cpp - A drag's steps written into the element match writeNodeContours, whether
// a step overwrites the last one in place or copies the base; the node lists read during a drag.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/model/nodes/node_drag.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop_model/node_fixture.h"

namespace pelkor {
namespace {

using test::anchor;
using test::anchors;
using test::bezPathOf;
using test::bezPolylineOf;
using test::curveNode;
using test::NodeTest;
using test::pathOf;
using test::polylineOf;
using test::rectAt;

using Moved = std::vector<NodeDragWriter::NodeIndex>;

// A closed curve of `n` nodes on a circle, every third one with handles.
std::vector<PointF> ring(int n, double r) {
    std::vector<PointF> out;
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        const Point p{50 + r * std::cos(a), 50 + r * std::sin(a)};
        // The handles lie one unit from the node along the tangent, whatever the radius. The mix
        // of curved and straight nodes gives the lists both kinds of segment.
        if (i % 3 == 0) {
            const Point t{-std::sin(a), std::cos(a)};
            out.push_back(curveNode(p.x, p.y, p - t, p + t));
        } else {
            out.push_back(anchor(p.x, p.y));
        }
    }
    return out;
}

// For each step, the writer's result is compared with `writeNodeContours` applied to a fresh copy
// of the element. That whole write is the reference, so the faster way of writing may not differ
// from it in any compared field.
TEST(NodeDragWriter, StepsMatchWritingTheListsWhole) {
    DesignElement closedPolyline = bezPolylineOf("e", ring(7, 20));
    // `bezPolylineOf` writes an open list, so the same nodes are written again as a closed one.
    writeNodeContours(closedPolyline, {{ring(7, 20), true}});
    DesignElement draw = polylineOf("e", anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    draw.type = "draw";
    struct Case {
        const char* name;
        DesignElement element;
        std::vector<Moved> steps;  // the nodes each drag moves
    };
    // The moved nodes include first and last ones, neighbours, nodes of two lists at once and a
    // list with a single node, since a moved node also changes the segments on both sides of it.
    const std::vector<Case> cases = {
        {"path of two curved lists",
         bezPathOf("e", {ring(9, 20), ring(5, 6)}),
         {{{0, 0}}, {{0, 8}}, {{0, 4}, {1, 0}, {1, 4}}, {{1, 2}}}},
        {"straight path",
         pathOf("e", {anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}),
         {{{0, 0}}, {{0, 3}, {0, 1}}}},
        {"open curved polyline",
         bezPolylineOf("e", {curveNode(0, 0, {}, Point{2, 5}), anchor(10, 0),
                             curveNode(20, 0, Point{18, 4}, Point{22, -4}), anchor(30, 0)}),
         {{{0, 0}}, {{0, 3}}, {{0, 2}}, {{0, 1}, {0, 2}}}},
        {"closed curved polyline", closedPolyline, {{{0, 0}}, {{0, 6}}, {{0, 3}, {0, 0}}}},
        {"closed draw", draw, {{{0, 0}}, {{0, 2}}}},
        {"lone node",
         bezPathOf("e", {ring(6, 10), {curveNode(5, 5, Point{4, 4}, Point{6, 6})}}),
         {{{1, 0}}, {{0, 0}, {1, 0}}}},
    };
    // Far moves change the curves' point counts, near ones keep them.
    const std::vector<Point> deltas = {{3, 1}, {3.05, 1}, {12, -7}, {0.01, 0}, {0.02, 0.01}};
    for (const Case& c : cases) {
        const std::vector<NodeContour> base = nodeContours(c.element);
        for (const Moved& moved : c.steps) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(moved.size()) + " moved");
            NodeDragWriter writer;
            // Called once per drag, with the element and its lists as they were before the first
            // step.
            writer.begin(c.element, base);
            Project project;
            // Another element comes first, so the writer has to find its target by id and leave
            // the neighbour in place.
            project.elements = {rectAt("other", 0, 0, 5, 5), c.element};
            for (std::size_t k = 0; k < deltas.size(); ++k) {
                // Each step starts from the base lists and applies the whole offset since the
                // press; the offsets are not added up.
                std::vector<NodeContour> lists = base;
                for (const auto& [l, i] : moved) {
                    lists[l].pts[i] = movedNode(base[l].pts[i], deltas[k]);
                }
                DesignElement expected = c.element;
                writeNodeContours(expected, lists);
                // The last argument says whether the project still holds this writer's previous
                // step. It is false for k = 0, when nothing has been written yet, and true from
                // then on.
                writer.write(project, "e", lists, moved, k > 0);
                ASSERT_EQ(project.elements.size(), 2u);
                EXPECT_EQ(project.elements[1], expected) << "step " << k;
            }
            // A step on a project that does not hold the last write starts from the base.
            project.elements[1] = c.element;
            std::vector<NodeContour> lists = base;
            DesignElement expected = c.element;
            writeNodeContours(expected, lists);
            writer.write(project, "e", lists, moved, false);
            EXPECT_EQ(project.elements[1], expected) << "back to the base";
        }
    }
}

TEST(NodeDragWriter, HandleDragAndListsItCannotFollow) {
    const DesignElement path = bezPathOf("e", {ring(6, 10)});
    const std::vector<NodeContour> base = nodeContours(path);
    NodeDragWriter writer;
    writer.begin(path, base);
    Project project;
    project.elements = {path};
    std::vector<NodeContour> lists = base;
    // Unlike the node moves above, the changes to `lists` stay from step to step. Node 3 sits at
    // (40,50) with its outgoing handle at y = 49, and the handle goes to 55, 70 and 71 while the
    // node stays put.
    for (const double y : {55.0, 70.0, 71.0}) {
        lists[0].pts[3].oy = y;  // an outgoing handle moves
        DesignElement expected = path;
        writeNodeContours(expected, lists);
        writer.write(project, "e", lists, {{0, 3}}, true);
        EXPECT_EQ(project.elements[0], expected);
    }
    // Handles gone, a node fewer: written whole all the same.
    lists[0].pts[0] = anchor(lists[0].pts[0].x, lists[0].pts[0].y);
    DesignElement expected = path;
    writeNodeContours(expected, lists);
    writer.write(project, "e", lists, {{0, 0}}, true);
    EXPECT_EQ(project.elements[0], expected);
    // The list now has five nodes against six in the base, so positions worked out from the base
    // no longer fit.
    lists[0].pts.pop_back();
    expected = path;
    writeNodeContours(expected, lists);
    writer.write(project, "e", lists, {{0, 0}}, true);
    EXPECT_EQ(project.elements[0], expected);
}

// `readsBackUnchanged` tells from the type and the lists whether writing and reading them again
// would give the same lists. The expected answer is not tabulated: each case does the round trip
// on a new element and compares.
TEST(NodeModel, ReadsBackUnchangedAgreesWithReadingBack) {
    const std::vector<PointF> square = anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The last node is 0.005 from the first, close enough for the two ends to count as meeting.
    const std::vector<PointF> meeting = anchors({{0, 0}, {10, 0}, {10, 10}, {0, 0.005}});
    std::vector<PointF> lone = square;
    lone[1].ox = 12.0;  // half a handle: no curve, dropped when written
    struct Case {
        std::string type;
        std::vector<NodeContour> lists;
    };
    const std::vector<Case> cases = {
        {"path", {{square, true}, {ring(5, 3), true}}},
        {"path", {{square, true}}},
        {"path", {{meeting, true}}},
        {"path", {{ring(5, 3), false}}},
        {"path", {{lone, true}}},
        {"path", {}},
        {"polyline", {{square, false}}},
        {"polyline", {{square, true}}},
        {"polyline", {{meeting, false}}},
        {"polyline", {{ring(4, 3), true}}},
        {"polyline", {{anchors({{0, 0}, {1, 0}}), true}}},
        {"polyline", {{square, false}, {square, false}}},
        {"draw", {{ring(5, 3), false}}},
        {"draw", {{lone, false}}},
        {"ellipse", {{square, false}}},
    };
    for (const Case& c : cases) {
        DesignElement e;
        e.id = "e";
        e.type = c.type;
        writeNodeContours(e, c.lists);
        SCOPED_TRACE(c.type + ", " + std::to_string(c.lists.size()) + " lists");
        EXPECT_EQ(readsBackUnchanged(c.type, c.lists), nodeContours(e) == c.lists);
    }
}

// The node lists the overlay and the hit tests read during a drag are the element's.
TEST_F(NodeTest, NodeListsFollowTheDrag) {
    MacWS& w = editNodes({polylineOf("l", anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}})),
                          bezPathOf("p", {ring(8, 20)})},
                         "l");
    w.setScale(10);
    // The last node dragged onto the first closes the polyline.
    ASSERT_EQ(tools->nodePress({0, 10}, 10, false), "node");
    // The first target leaves the ends 5 apart and the list open; the second leaves them 0.004
    // apart, which closes it. The lists must follow that change in the middle of the drag.
    for (const Point to : {Point{0, 5}, Point{0, 0.004}}) {
        tools->dragNodes(to, false);
        EXPECT_EQ(tools->nodeLists(), nodeContours(element("l")));
    }
    EXPECT_TRUE(tools->nodeLists().front().closed);

    tools->beginNodeEdit(element("p"));
    // Node 3 of the ring has handles, so this drag moves a curved node.
    const Point node = anchorOf(nodeContours(element("p")).front().pts[3]);
    ASSERT_EQ(tools->nodePress(node, 10, false), "node");
    for (int k = 1; k <= 3; ++k) {
        // The target is measured from the node's starting position, 1.5, 3 and then 4.5 to the
        // right, not from the previous step.
        tools->dragNodes(node + Point{1.5 * k, 0}, false);
        EXPECT_EQ(tools->nodeLists(), nodeContours(element("p")));
    }
    // Undo changes the element without going through the drag, so lists kept from the last step
    // would be out of date here.
    w.undo();
    EXPECT_EQ(tools->nodeLists(), nodeContours(element("p"))) << "the drag undone";
}

}  // namespace
}  // namespace pelkor
