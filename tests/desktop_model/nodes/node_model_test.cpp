// node_model_test.cpp - Node lists read from and written back into elements, the commit that
// splits open pieces off, the segment hit test and the node tool's cursor.
#include <gtest/gtest.h>

#include "desktop/model/nodes/node_model.h"
#include "desktop_model/node_fixture.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"

namespace pelkor {
namespace {

using test::anchor;
using test::anchors;
using test::bezPolylineOf;
using test::curveNode;
using test::NodeTest;
using test::pathOf;
using test::polylineOf;
using test::xy;

// Reads contours from each kind of element and writes the polylines back. A polyline whose last
// point repeats its first is read as closed and without the repeat, so the node appears once;
// writing back has to add the repeat again.
TEST(NodeModel, ListsAndWriteBack) {
    // The last point lies 0.005 from the first, which is close enough to count as the same point,
    // so the contour is closed and has three nodes.
    DesignElement draw = polylineOf("d", anchors({{0, 0}, {10, 0}, {10, 10}, {0, 0.005}}));
    draw.type = "draw";
    struct Case {
        const char* name;
        DesignElement element;
        std::vector<std::vector<Point>> nodes;
        std::vector<bool> closed;
    };
    const std::vector<Case> cases = {
        {"polyline, first repeated",
         polylineOf("a", anchors({{0, 0}, {10, 0}, {10, 10}, {0, 0}})),
         {{{0, 0}, {10, 0}, {10, 10}}},
         {true}},
        {"three corners stay open",
         polylineOf("a", anchors({{0, 0}, {10, 0}, {10, 10}})),
         {{{0, 0}, {10, 0}, {10, 10}}},
         {false}},
        {"draw, ends within 0.01", draw, {{{0, 0}, {10, 0}, {10, 10}}}, {true}},
        {"path subpaths close whatever their ends",
         pathOf("p",
                {anchors({{0, 0}, {50, 0}, {50, 50}}), anchors({{1, 1}, {2, 1}, {2, 2}, {1, 1}})}),
         {{{0, 0}, {50, 0}, {50, 50}}, {{1, 1}, {2, 1}, {2, 2}}},
         {true, true}},
        {"rect has none", test::rectAt("r", 0, 0, 5, 5), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<NodeContour> lists = nodeContours(c.element);
        ASSERT_EQ(lists.size(), c.nodes.size());
        for (std::size_t i = 0; i < lists.size(); ++i) {
            EXPECT_EQ(xy(lists[i].pts), c.nodes[i]);
            EXPECT_EQ(lists[i].closed, c.closed[i]);
        }
        // The draw element is left out of the write-back check: its last point (0, 0.005) is not
        // among the contour's points and so cannot come back exactly.
        if (c.element.type == "polyline") {
            DesignElement back = c.element;
            writeNodeContours(back, lists);
            EXPECT_EQ(back.points, c.element.points) << "written back unchanged";
        }
    }
}

TEST(NodeModel, ClosedBezierPolylineCarriesTheClosingHandle) {
    // The first and last nodes share a position, but each holds one handle: the first the outgoing
    // (0, 5), the last the incoming (-3, 0). Reading merges them into one node that has both.
    std::vector<PointF> nodes = {curveNode(0, 0, std::nullopt, Point{0, 5}), anchor(10, 0),
                                 anchor(10, 10), curveNode(0, 0, Point{-3, 0}, std::nullopt)};
    const DesignElement e = bezPolylineOf("c", nodes);
    const std::vector<NodeContour> lists = nodeContours(e);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_TRUE(lists[0].closed);
    ASSERT_EQ(lists[0].pts.size(), 3u);
    EXPECT_EQ(lists[0].pts[0].ix, -3);
    EXPECT_EQ(lists[0].pts[0].ox, 0);
    // Writing back splits the merged node again: the repeated last node gets the incoming handle
    // and no outgoing one. Leaving the incoming handle out there would change the shape of the
    // closing curve.
    DesignElement back = e;
    writeNodeContours(back, lists);
    ASSERT_TRUE(back.bez);
    EXPECT_EQ(back.bez->front().size(), 4u);
    EXPECT_EQ(back.bez->front().back().ix, -3);
    EXPECT_FALSE(back.bez->front().back().ox);
}

TEST(NodeModel, StaleBezierIsEditedThroughThePoints) {
    DesignElement e =
        test::bezPathOf("p", {{curveNode(0, 0, std::nullopt, Point{0, 10}),
                               curveNode(10, 0, Point{10, 10}, std::nullopt), anchor(5, -5)}});
    // Replaces the outline while bez keeps the old curve, so the two no longer describe the same
    // shape. From then on the points decide which nodes are edited.
    e.paths = std::vector<std::vector<PointF>>{anchors({{0, 0}, {20, 0}, {20, 20}})};
    ASSERT_FALSE(VectorOps::bezMatchesPoints(e));
    const std::vector<NodeContour> lists = nodeContours(e);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(xy(lists[0].pts), (std::vector<Point>{{0, 0}, {20, 0}, {20, 20}}));
    writeNodeContours(e, lists);
    EXPECT_FALSE(e.bez) << "a write-back without handles clears bez";
}

// Closed contours stay together in the path under the old id, with its fill. Each open piece
// becomes an unfilled polyline of its own under a new id, and the single node at (40, 0) makes no
// line at all.
TEST(NodeModel, CommitResultsKeepTheIdForThePathAndSplitOpenPieces) {
    DesignElement e = pathOf("p", {anchors({{0, 0}, {10, 0}, {10, 10}})});
    e.fill = true;
    const std::vector<NodeContour> lists = {{anchors({{0, 0}, {10, 0}, {10, 10}}), true},
                                            {anchors({{20, 0}, {30, 0}}), false},
                                            {anchors({{40, 0}}), false}};
    const std::vector<DesignElement> out = nodeCommitResults(e, lists);
    ASSERT_EQ(out.size(), 2u) << "a one-node piece is dropped";
    EXPECT_EQ(out[0].id, "p");
    EXPECT_EQ(out[0].type, "path");
    EXPECT_TRUE(out[0].fill);
    EXPECT_NE(out[1].id, "p");
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    EXPECT_EQ(out[1].id.rfind("el_", 0), 0u);
    EXPECT_EQ(out[1].type, "polyline");
    EXPECT_FALSE(out[1].fill);
    EXPECT_EQ(xy(*out[1].points), (std::vector<Point>{{20, 0}, {30, 0}}));

    // With no closed contour there is no path to carry the id, so the open piece itself keeps it,
    // and here its type as well.
    DesignElement draw = polylineOf("d", anchors({{0, 0}, {5, 5}}));
    draw.type = "draw";
    const std::vector<DesignElement> one = nodeCommitResults(draw, nodeContours(draw));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].id, "d");
    EXPECT_EQ(one[0].type, "draw");
}

TEST_F(NodeTest, CommitMovesSelectionAndNodeEditingToThePath) {
    MacWS& w = editNodes({pathOf("p", {anchors({{0, 0}, {10, 0}, {10, 10}})})}, "p");
    // Taken after node editing has started, so that only the steps of the commits are counted.
    const std::size_t depth = undoDepth();
    tools->commitNodeContours(element("p"), {{anchors({{0, 0}, {10, 0}, {10, 10}}), true},
                                             {anchors({{20, 0}, {30, 0}}), false}});
    ASSERT_EQ(active().elements.size(), 2u);
    EXPECT_EQ(active().elements[0].id, "p");
    EXPECT_EQ(active().elements[1].type, "polyline");
    EXPECT_EQ(w.sel(), IdSet{"p"});
    EXPECT_EQ(tools->shown().nodeElId, "p");
    EXPECT_EQ(undoDepth(), depth + 1);

    // Two nodes are too few for a closed contour, so it is dropped and no result remains. The
    // commit must then leave the element in place rather than replace it with nothing.
    tools->commitNodeContours(element("p"), {{anchors({{0, 0}, {1, 1}}), true}});
    EXPECT_EQ(undoDepth(), depth + 1) << "nothing left to commit records nothing";
    EXPECT_EQ(active().elements.size(), 2u);
}

TEST(NodeModel, NearestSegment) {
    const DesignElement line = polylineOf("l", anchors({{0, 0}, {10, 0}}));
    // The point is 1 away from the line, inside the tolerance of 2, and its foot (4, 0) lies at 4
    // / 10 of the segment. With a tolerance of 0.5 the same point misses.
    const std::optional<NodeSegmentHit> hit = nearestSegment(line, {4, 1}, 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->c, 0);
    EXPECT_EQ(hit->i, 0);
    EXPECT_DOUBLE_EQ(hit->p.x, 4);
    EXPECT_DOUBLE_EQ(hit->p.y, 0);
    EXPECT_DOUBLE_EQ(hit->t, 0.4);
    EXPECT_FALSE(nearestSegment(line, {4, 1}, 0.5));
    // The tolerance is 7 divided by the zoom, so it shrinks in model units as the view is
    // enlarged. A zoom of 0 still gives a finite value, the one that 0.01 would give.
    EXPECT_DOUBLE_EQ(nodeTolerance(2), 3.5);
    EXPECT_DOUBLE_EQ(nodeTolerance(0), 700);

    // A closed square: the closing segment counts, and the earlier of two equal hits wins.
    const DesignElement square =
        polylineOf("s", anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    // Segment 3 runs from the fourth node (0, 10) back to node 0, although the contour lists no
    // fifth node. The point is 1 to its left and halfway along.
    const std::optional<NodeSegmentHit> closing = nearestSegment(square, {-1, 5}, 2);
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->i, 3);
    EXPECT_DOUBLE_EQ(closing->t, 0.5);
    // The corner is the start of segment 0 and the end of segment 3, both at distance 0.
    const std::optional<NodeSegmentHit> corner = nearestSegment(square, {0, 0}, 2);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->i, 0);
}

TEST(NodeModel, SplittingKeepsTheCurve) {
    const std::vector<PointF> cubic = {curveNode(0, 0, std::nullopt, Point{0, 10}),
                                       curveNode(10, 0, Point{10, 10}, std::nullopt)};
    std::vector<NodeContour> lists = {{cubic, false}};
    // The new node comes from the parameter, not from the point passed in, which is far off on
    // purpose. Halving the handle polygon gives (0, 5), (5, 10), (10, 5), then (2.5, 7.5) and
    // (7.5, 7.5) as the new handles, and (5, 7.5) as the node between them.
    splitBezierSegment(lists, 0, 0, 0.5, {99, 99});
    ASSERT_EQ(lists[0].pts.size(), 3u);
    const PointF& mid = lists[0].pts[1];
    EXPECT_DOUBLE_EQ(mid.x, 5);
    EXPECT_DOUBLE_EQ(mid.y, 7.5);
    EXPECT_EQ(*mid.ix, 2.5);
    EXPECT_EQ(*mid.ox, 7.5);
    const std::vector<PointF> before = VectorOps::flattenBez(cubic, false);
    const std::vector<PointF> after = VectorOps::flattenBez(lists[0].pts, false);
    // Both halves sample the same curve: every point after lies on the curve before.
    DesignElement a = bezPolylineOf("a", cubic);
    // The halves are sampled at other places than the whole curve, so the points cannot be
    // compared one by one; each is tested for its distance to the original instead.
    for (const PointF& p : after) {
        const std::optional<NodeSegmentHit> near = nearestSegment(a, {p.x, p.y}, 0.05);
        EXPECT_TRUE(near) << p.x << "," << p.y;
    }
    EXPECT_FALSE(before.empty());

    std::vector<NodeContour> straight = {{anchors({{0, 0}, {10, 4}}), false}};
    // Without handles there is nothing to subdivide: the new node goes between the two and gets no
    // handles. Here the parameter 0.3 and the given point describe the same place.
    splitBezierSegment(straight, 0, 0, 0.3, {3, 1.2});
    EXPECT_EQ(xy(straight[0].pts), (std::vector<Point>{{0, 0}, {3, 1.2}, {10, 4}}));
    splitBezierSegment(straight, 3, 0, 0.5, {1, 1});
    EXPECT_EQ(straight[0].pts.size(), 3u) << "a stale reference does nothing";
}

TEST_F(NodeTest, CursorFollowsNodesAndSegments) {
    MacWS& w = editNodes({polylineOf("l", anchors({{10, 10}, {50, 10}}))}, "l");
    struct Case {
        Point model;
        const char* cursor;
    };
    // The first point is about 2.8 from the node (10, 10), the second 5 from the segment but 20
    // from either node's x, the third 20 from the segment. A near node has to win over the segment
    // that ends in it.
    for (const Case& c :
         std::vector<Case>{{{12, 12}, "move"}, {{30, 15}, "point"}, {{30, 30}, "arrow"}}) {
        EXPECT_EQ(tools->nodeCursorName(c.model), c.cursor);
        // This entry point takes view coordinates and has to reach the same answer as the one in
        // model coordinates.
        EXPECT_EQ(tools->cursorNameAt(w.toView(c.model)), c.cursor);
    }
    tools->clearNodeEdit();
    // The same point gave the move cursor before; without an edited element the nodes no longer
    // count.
    EXPECT_EQ(tools->nodeCursorName({12, 12}), "arrow");
}

}  // namespace
}  // namespace pelkor
