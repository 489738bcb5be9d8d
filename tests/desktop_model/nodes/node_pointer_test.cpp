// node_pointer_test.cpp - The node tool's press in each mode, node and handle drags, the node
// marquee, the empty click, deleting nodes and segments, and the arrow keys.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop_model/node_fixture.h"

namespace pelkor {
namespace {

using test::anchor;
using test::anchors;
using test::bezPathOf;
using test::curveNode;
using test::NodeTest;
using test::pathOf;
using test::polylineOf;
using test::xy;

using Pts = std::vector<Point>;

// At zoom 2 the reach is 3.5. The press at (5, 0.5) is about 5 from both ends but 0.5 from the
// line, so a node is inserted at the foot (5, 0), not at the pointer, and it becomes both the
// active node and the whole multiple selection.
TEST_F(NodeTest, InsertModeAddsANodeOrPicksANearNode) {
    editNodes({polylineOf("l", anchors({{0, 0}, {10, 0}}))}, "l");
    tools->update([](ToolsShown& s) { s.nodeMode = "insert"; });
    EXPECT_EQ(tools->nodePress({5, 0.5}, 2, false), "nodes");
    EXPECT_EQ(nodesOf("l"), (Pts{{0, 0}, {5, 0}, {10, 0}}));
    EXPECT_EQ(tools->shown().nodeSel, (NodeRef{0, 1}));
    EXPECT_EQ(tools->shown().nodeMulti, (std::set<NodeRef>{{0, 1}}));

    // The pointer is 1.3 from node 0 and 0.5 from the line. The node is looked for first, so
    // nothing is inserted, and the count stays at three.
    EXPECT_EQ(tools->nodePress({1.2, 0.5}, 2, false), "node") << "within 3.5 of node 0";
    EXPECT_EQ(tools->shown().nodeSel, (NodeRef{0, 0}));
    EXPECT_EQ(nodesOf("l").size(), 3u);
}

TEST_F(NodeTest, PressOnNothingStartsTheMarqueeAndASegmentPressSelectsIt) {
    editNodes({polylineOf("l", anchors({{0, 0}, {100, 0}}))}, "l");
    EXPECT_EQ(tools->nodePress({50, 50}, 1, false), "nodemarq");
    // Both nodes are 50 away, but the line is only 3 away, within the reach of 7 at zoom 1. The
    // segment and the active node exclude each other, so selecting one leaves the other empty.
    EXPECT_EQ(tools->nodePress({50, 3}, 1, false), "nodes");
    EXPECT_EQ(tools->shown().nodeSeg, (NodeRef{0, 0}));
    EXPECT_FALSE(tools->shown().nodeSel);
    tools->clearNodeEdit();
    EXPECT_EQ(tools->nodePress({0, 0}, 1, false), "nodemarq") << "no edited element";
}

TEST_F(NodeTest, ShiftTogglesTheMultipleSelection) {
    editNodes({polylineOf("l", anchors({{0, 0}, {20, 0}, {40, 0}, {60, 0}}))}, "l");
    struct Case {
        const char* name;
        std::set<NodeRef> multi;
        std::optional<NodeRef> sel;
        Point press;
        bool shift;
        std::set<NodeRef> multiAfter;
        // The nodes a drag after this press would move. They are not the same as the selection: a
        // node that shift has just removed is still the one being dragged.
        std::vector<NodeRef> dragged;
    };
    const std::vector<Case> cases = {
        {"shift on a member removes it",
         {{0, 0}, {0, 1}},
         NodeRef{0, 0},
         {20, 0},
         true,
         {{0, 0}},
         {{0, 1}}},
        {"shift on a new node adds it and the active one",
         {},
         NodeRef{0, 0},
         {40, 0},
         true,
         {{0, 0}, {0, 2}},
         {{0, 0}, {0, 2}}},
        {"a press on a member keeps all",
         {{0, 0}, {0, 1}, {0, 2}},
         NodeRef{0, 0},
         {40, 0},
         false,
         {{0, 0}, {0, 1}, {0, 2}},
         {{0, 0}, {0, 1}, {0, 2}}},
        {"a press elsewhere selects one",
         {{0, 0}, {0, 1}},
         NodeRef{0, 0},
         {60, 0},
         false,
         {{0, 3}},
         {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the whole selection for each case, so no case depends on what the previous press
        // left behind.
        tools->update([&](ToolsShown& s) {
            s.nodeMulti = c.multi;
            s.nodeSel = c.sel;
        });
        EXPECT_EQ(tools->nodePress(c.press, 1, c.shift), "node");
        EXPECT_EQ(tools->shown().nodeMulti, c.multiAfter);
        EXPECT_EQ(tools->scratch().dragRefs, c.dragged);
        // Pressing a node records an undo step for the drag that may follow. No drag comes here,
        // so the step is taken off again before the next case.
        ws->dropLastUndo();
    }
}

TEST_F(NodeTest, DragMovesFromTheBaseWithTheShiftAxisLock) {
    editNodes({polylineOf("l", anchors({{0, 0}, {20, 0}, {40, 0}}))}, "l");
    const std::size_t depth = undoDepth();
    // The step is recorded at the press, before the node moves, which lets the drags that follow
    // change the element without recording more.
    ASSERT_EQ(tools->nodePress({0, 0}, 1, false), "node");
    EXPECT_EQ(undoDepth(), depth + 1);
    struct Case {
        Point to;
        bool shift;
        Point node;
    };
    // Each move is measured from where the node was at the press, not from the last drag. With
    // shift the larger offset wins: (5, -7) keeps only -7 in y, and on a tie, (5, -5), x is kept.
    // Adding up moves would make the last case end elsewhere than (3, 4).
    for (const Case& c : std::vector<Case>{
             {{5, -7}, true, {0, -7}}, {{5, -5}, true, {5, 0}}, {{3, 4}, false, {3, 4}}}) {
        tools->dragNodes(c.to, c.shift);
        EXPECT_EQ(nodesOf("l")[0], c.node);
    }
    EXPECT_EQ(undoDepth(), depth + 1) << "the whole drag is one step";
    ws->undo();
    EXPECT_EQ(nodesOf("l")[0], (Point{0, 0}));
}

TEST_F(NodeTest, HandleDragMirrorsASmoothNodeUnlessAltIsHeld) {
    // Opens a fresh path whose middle node has the given handles and grabs its outgoing handle.
    // The press is 6 short of the handle, and that offset is kept for the whole drag.
    const auto start = [&](PointF node) {
        editNodes({bezPathOf("p", {{anchor(-20, -20), node, anchor(20, -20)}})}, "p");
        select({{0, 1}});
        // Tolerance 14: the node lies 4 away, its outgoing handle 6.
        EXPECT_EQ(tools->nodePress({4, 0}, 0.5, false), "handle") << "the handle beats the node";
    };
    start(curveNode(0, 0, Point{-10, 0}, Point{10, 0}));
    tools->dragBezierHandle({4, 10}, false);  // the out handle goes to (10, 10)
    PointF n = lists("p")[0].pts[1];
    EXPECT_DOUBLE_EQ(*n.ox, 10);
    EXPECT_DOUBLE_EQ(*n.oy, 10);
    // The opposite handle keeps its own length of 10 and only turns to point away from the dragged
    // one. The direction of (10, 10) is (1, 1) / sqrt(2), so each coordinate becomes -10 /
    // sqrt(2), about -7.07.
    EXPECT_NEAR(*n.ix, -10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(*n.iy, -10 / std::sqrt(2.0), 1e-9);

    // With the same drag but Alt held, the incoming handle returns to (-10, 0), where it was at
    // the press. The drag works from the starting state and not from the mirrored one of the
    // previous move.
    tools->dragBezierHandle({4, 10}, true);
    n = lists("p")[0].pts[1];
    EXPECT_DOUBLE_EQ(*n.ix, -10) << "Alt breaks the smooth node";
    EXPECT_DOUBLE_EQ(*n.iy, 0);

    start(curveNode(0, 0, Point{5, 0}, Point{10, 0}));
    tools->dragBezierHandle({4, 10}, false);
    n = lists("p")[0].pts[1];
    EXPECT_DOUBLE_EQ(*n.ix, 5) << "handles pointing the same way are not mirrored";
    EXPECT_DOUBLE_EQ(*n.iy, 0);
}

// A closed list needs three nodes. If a deletion leaves fewer in the only list it is refused as a
// whole, while a path with another subpath just loses the short one.
TEST_F(NodeTest, DeletingNodes) {
    struct Case {
        const char* name;
        DesignElement element;
        std::set<NodeRef> multi;
        std::optional<std::string> flash;
        std::vector<Pts> after;
    };
    const DesignElement triangle = pathOf("e", {anchors({{0, 0}, {10, 0}, {10, 10}})});
    const std::vector<Case> cases = {
        {"too few in the only list",
         triangle,
         {{0, 1}},
         "Too few nodes to delete",
         {{{0, 0}, {10, 0}, {10, 10}}}},
        {"a second subpath goes whole",
         pathOf("e",
                {anchors({{0, 0}, {10, 0}, {10, 10}}), anchors({{50, 50}, {60, 50}, {60, 60}})}),
         {{1, 0}},
         std::nullopt,
         {{{0, 0}, {10, 0}, {10, 10}}}},
        {"nodes 1 and 3 of five",
         polylineOf("e", anchors({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}})),
         {{0, 1}, {0, 3}},
         std::nullopt,
         {{{0, 0}, {2, 0}, {4, 0}}}},
        {"all nodes of the only list",
         triangle,
         {{0, 0}, {0, 1}, {0, 2}},
         "Too few nodes to delete",
         {{{0, 0}, {10, 0}, {10, 10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editNodes({c.element}, "e");
        select(c.multi);
        const std::size_t depth = undoDepth();
        // The general delete command reaches the nodes because an element is being node edited;
        // the element itself must survive, as its type shows afterwards.
        ws->deleteSelection();  // the Delete key
        EXPECT_EQ(store->flash(), c.flash);
        ASSERT_EQ(lists("e").size(), c.after.size());
        // For nodes 1 and 3 of five, the references mean places in the list before the deletion.
        // Removing node 1 first and then place 3 of the shorter list would take (4, 0) instead of
        // (3, 0).
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(nodesOf("e", i), c.after[i]);
        }
        // A refused deletion must not leave an undo step that undoes nothing.
        EXPECT_EQ(undoDepth(), depth + (c.flash ? 0 : 1));
        EXPECT_EQ(element("e").type, c.element.type);
        // After a deletion the old references could name other nodes or none, so the selection is
        // cleared.
        if (!c.flash) {
            EXPECT_FALSE(tools->shown().nodeSel);
            EXPECT_TRUE(tools->shown().nodeMulti.empty());
        }
    }
}

// Deleting a segment cuts the outline there. An open line falls into the parts before and after
// the cut, a closed one opens into a single line, and a part with only one node, such as (2, 0) in
// the last case, is dropped.
TEST_F(NodeTest, DeletingSegments) {
    struct Case {
        const char* name;
        DesignElement element;
        NodeRef seg;
        std::vector<Pts> pieces;  // the elements' points, in project order
    };
    const std::vector<Case> cases = {
        {"open, four nodes",
         polylineOf("e", anchors({{0, 0}, {1, 0}, {2, 0}, {3, 0}})),
         {0, 1},
         {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}}},
        {"closing segment of a closed path",
         pathOf("e", {anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}})}),
         {0, 3},
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
        {"open, three nodes",
         polylineOf("e", anchors({{0, 0}, {1, 0}, {2, 0}})),
         {0, 1},
         {{{0, 0}, {1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement filled = c.element;
        // Filled beforehand, so that the later check shows the fill being removed once the outline
        // is open.
        filled.fill = true;
        editNodes({filled}, "e");
        selectSegment(c.seg);
        ws->deleteSelection();
        const std::vector<DesignElement>& els = active().elements;
        ASSERT_EQ(els.size(), c.pieces.size());
        for (std::size_t i = 0; i < els.size(); ++i) {
            EXPECT_EQ(els[i].type, "polyline");
            EXPECT_EQ(xy(*els[i].points), c.pieces[i]);
            // Compares two truths: the first piece has to keep the old id, and each further piece
            // must have another one.
            EXPECT_EQ(els[i].id == "e", i == 0);
            EXPECT_FALSE(els[i].fill);
        }
        EXPECT_FALSE(tools->shown().nodeSeg);
    }
}

TEST_F(NodeTest, MarqueeSelectsInsideAndShiftAdds) {
    MacWS& w =
        editNodes({polylineOf("l", anchors({{10, 190}, {20, 190}, {30, 190}, {40, 190}}))}, "l");
    // At zoom 1 the model point (x, 190) shows at (x, 10).
    tools->selectNodesInRect({25, 0, 20, 20}, false);
    EXPECT_EQ(tools->shown().nodeMulti, (std::set<NodeRef>{{0, 2}, {0, 3}}));
    EXPECT_EQ(tools->shown().nodeSel, (NodeRef{0, 2}));
    tools->selectNodesInRect({5, 0, 15, 20}, true);  // the right edge at 20 is outside
    EXPECT_EQ(tools->shown().nodeMulti, (std::set<NodeRef>{{0, 0}, {0, 2}, {0, 3}}));
    EXPECT_EQ(tools->shown().nodeSel, (NodeRef{0, 0}));
    // An empty marquee without shift clears the node selection, but the edited shape stays
    // selected.
    tools->selectNodesInRect({100, 100, 5, 5}, false);
    EXPECT_TRUE(tools->shown().nodeMulti.empty());
    EXPECT_FALSE(tools->shown().nodeSel);
    EXPECT_EQ(w.sel(), IdSet{"l"});
}

TEST_F(NodeTest, ArrowKeysNudgeNodesOrMoveShapes) {
    MacWS& w = editNodes({polylineOf("l", anchors({{10, 10}, {20, 10}}))}, "l");
    const std::size_t depth = undoDepth();
    // Whether the arrow keys act on the shape or on nodes is decided by the node selection alone,
    // since node editing is active both times. Each key press is an undo step of its own.
    w.arrowKey(1, 0);
    EXPECT_EQ(nodesOf("l"), (Pts{{11, 10}, {21, 10}})) << "no node selected: the shape moves";
    select({{0, 1}});
    w.arrowKey(0, 2);
    EXPECT_EQ(nodesOf("l"), (Pts{{11, 10}, {21, 12}}));
    EXPECT_EQ(undoDepth(), depth + 2);
}

TEST_F(NodeTest, EmptyClickClearsTheNodesAndEndsOrMovesNodeEditing) {
    MacWS& w = editNodes({polylineOf("l", anchors({{10, 10}, {20, 10}})),
                          polylineOf("m", anchors({{10, 100}, {20, 100}}))},
                         "l");
    select({{0, 0}});
    // This point is 1 away from the line at y = 10, so it hits the edited shape itself. The next
    // click hits the other shape in the same way, and the last one hits neither.
    tools->nodeEmptyClick({15, 11});
    EXPECT_FALSE(tools->shown().nodeSel);
    EXPECT_EQ(tools->shown().nodeElId, "l") << "a click on the edited shape keeps editing it";
    tools->nodeEmptyClick({15, 101});
    EXPECT_EQ(tools->shown().nodeElId, "m");
    EXPECT_EQ(w.sel(), IdSet{"m"});
    tools->nodeEmptyClick({150, 150});
    EXPECT_FALSE(tools->shown().nodeElId);
    EXPECT_TRUE(w.sel().empty());
}

TEST_F(NodeTest, DoubleClickInsertionIsOneUndoStep) {
    editNodes({bezPathOf("p", {{curveNode(0, 0, std::nullopt, Point{0, 10}),
                                curveNode(10, 0, Point{10, 10}, std::nullopt), anchor(5, -10)}})},
              "p");
    const std::size_t depth = undoDepth();
    // Confirms first that the point lies within 1 of a segment; otherwise a failed insertion could
    // be mistaken for a fault in the undo count.
    const std::optional<NodeSegmentHit> hit = nearestSegment(element("p"), {5, 7.6}, 1);
    ASSERT_TRUE(hit);
    tools->insertNodeAt({5, 7.6}, 7);
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(tools->shown().nodeSel, (NodeRef{0, 1}));
    const PointF added = lists("p")[0].pts[1];
    EXPECT_TRUE(added.ix && added.ox) << "a split curve node";
    // The height of this curve is 30 t (1 - t), which peaks at 7.5 for t = 0.5 and is flat there.
    // A parameter found by search may be off by 0.018 and still stay within 0.01.
    EXPECT_NEAR(added.y, 7.5, 0.01);
}

}  // namespace
}  // namespace pelkor
