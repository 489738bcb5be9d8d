// node_commands_test.cpp - The node commands with their numbers and messages, the node bar's
// enable rules, modes and dispatch, and Align Nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/model/nodes/node_bar.h"
#include "desktop/model/nodes/node_commands.h"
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

// Runs node commands by their id on an element under node editing, and checks the nodes,
// selection, message and undo depth they leave. `editNodes` opens the elements and starts editing
// one, `select` or `selectSegment` sets what the command works on, and `runNodeCommand` acts on
// that state. Results are read back from the element, from `tools->shown()` and from the store's
// flash. A `NodeRef` is a list index and a node index, and a segment goes by the node it starts
// at. A flash stays until it is replaced or cleared, so tests reset it where an old message could
// hide the result.
DesignElement square(std::string id) {
    return pathOf(std::move(id), {anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}})});
}

TEST_F(NodeTest, InsertSplitsTheSelectedSegmentAtItsMiddle) {
    editNodes({polylineOf("l", anchors({{0, 0}, {10, 4}}))}, "l");
    // With a segment selected, insert splits it at once instead of switching the mode. The middle
    // of (0,0)-(10,4) is (5,2), which becomes node 1 and the new selection; the segment selection
    // is dropped.
    selectSegment({0, 0});
    runNodeCommand("insert", *tools);
    EXPECT_EQ(nodesOf("l"), (Pts{{0, 0}, {5, 2}, {10, 4}}));
    EXPECT_EQ(tools->shown().nodeSel, (NodeRef{0, 1}));
    EXPECT_EQ(tools->shown().nodeMulti, (std::set<NodeRef>{{0, 1}}));
    EXPECT_FALSE(tools->shown().nodeSeg);

    editNodes({test::bezPolylineOf("c", {curveNode(0, 0, std::nullopt, Point{0, 10}),
                                         curveNode(10, 0, Point{10, 10}, std::nullopt)})},
              "c");
    selectSegment({0, 0});
    runNodeCommand("insert", *tools);
    const std::vector<PointF> n = lists("c")[0].pts;
    ASSERT_EQ(n.size(), 3u);
    // Halving the control polygon (0,0), (0,10), (10,10), (10,0) gives (0,5), (5,10), (10,5), then
    // (2.5,7.5), (7.5,7.5), and last the point (5,7.5). The second pair become the new node's
    // handles. The outer nodes' handles shrink to (0,5) and (10,5), which keeps the curve's shape.
    EXPECT_EQ(n[1], (PointF{5, 7.5, 2.5, 7.5, 7.5, 7.5}));
    EXPECT_EQ(n[0].ox, 0);
    EXPECT_EQ(n[0].oy, 5);
    EXPECT_EQ(n[2].ix, 10);
    EXPECT_EQ(n[2].iy, 5);
}

TEST_F(NodeTest, InsertAndDeleteToggleTheirModes) {
    editNodes({square("s")}, "s");
    struct Step {
        const char* id;
        const char* mode;
        std::optional<std::string> flash;
    };
    // The steps share one state, so their order matters: a second insert returns to select, while
    // insert after delete switches straight over. Nothing is selected, so insert changes the mode
    // and splits nothing.
    for (const Step& step : std::vector<Step>{
             {"insert", "insert", "Insert: click a segment to add a node"},
             {"insert", "select", std::nullopt},
             {"delete", "delete", "Delete: click a node to remove it"},
             {"insert", "insert", "Insert: click a segment to add a node"},
             {"select", "select", std::nullopt},
         }) {
        SCOPED_TRACE(step.id);
        store->setFlash(std::nullopt);
        runNodeCommand(step.id, *tools);
        EXPECT_EQ(tools->shown().nodeMode, step.mode);
        EXPECT_EQ(store->flash(), step.flash);
        // Exactly one of the three mode commands shows as active after each step.
        for (const char* id : {"select", "insert", "delete"}) {
            EXPECT_EQ(nodeModeActive(id, *tools), std::string(id) == step.mode);
        }
    }
    EXPECT_FALSE(nodeModeActive("smooth", *tools));
}

TEST_F(NodeTest, DeleteModeRemovesThePressedNode) {
    editNodes({square("s")}, "s");
    runNodeCommand("delete", *tools);
    // In this mode the press itself deletes the node under it, here index 2, and returns "nodes"
    // rather than the "node" that starts a drag.
    EXPECT_EQ(tools->nodePress({10, 10}, 1, false), "nodes");
    EXPECT_EQ(nodesOf("s"), (Pts{{0, 0}, {10, 0}, {0, 10}}));
}

TEST_F(NodeTest, BreakAtNode) {
    editNodes({square("s")}, "s");
    // Sets the single selection and leaves the multiple one empty; break works from the former.
    select({}, NodeRef{0, 0});
    runNodeCommand("break", *tools);
    ASSERT_EQ(active().elements.size(), 1u);
    EXPECT_EQ(element("s").type, "polyline");
    // Opening the closed list at node 0 puts that node at both ends. The last point stops 0.02
    // short, back along the edge from (0,10), because ends that meet would read as a closed list
    // again.
    EXPECT_EQ(xy(*element("s").points), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.02}}));
    EXPECT_EQ(store->flash(), "Path broken at node");
    EXPECT_FALSE(tools->shown().nodeSel);

    editNodes({polylineOf("l", anchors({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}))}, "l");
    for (const int end : {0, 4}) {
        select({}, NodeRef{0, end});
        runNodeCommand("break", *tools);
        EXPECT_EQ(store->flash(), "Already an end node");
    }
    // Breaking inside an open list makes two elements that both hold the broken node (2,0). The
    // first half keeps the id and the place in the element order.
    select({}, NodeRef{0, 2});
    runNodeCommand("break", *tools);
    ASSERT_EQ(active().elements.size(), 2u);
    EXPECT_EQ(active().elements[0].id, "l");
    EXPECT_EQ(xy(*active().elements[0].points), (Pts{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_EQ(xy(*active().elements[1].points), (Pts{{2, 0}, {3, 0}, {4, 0}}));

    tools->clearNodeSelection();
    store->setFlash(std::nullopt);
    breakAtSelectedNode(*tools);
    EXPECT_EQ(store->flash(), "Select a node first");
}

TEST_F(NodeTest, SmoothAndCorner) {
    editNodes({polylineOf("l", anchors({{0, 0}, {5, 5}, {10, 0}}))}, "l");
    select({{0, 1}});
    runNodeCommand("smooth", *tools);
    PointF n = lists("l")[0].pts[1];
    // The handles lie parallel to the line between the neighbours, here horizontal, each a third
    // of its segment long. The segment length is 7.071, a third is 2.357, so they sit at 5 - 2.357
    // and 5 + 2.357.
    EXPECT_NEAR(*n.ix, 2.643, 1e-3);
    EXPECT_NEAR(*n.iy, 5, 1e-9);
    EXPECT_NEAR(*n.ox, 7.357, 1e-3);
    EXPECT_NEAR(*n.oy, 5, 1e-9);
    EXPECT_EQ(store->flash(), std::nullopt);
    runNodeCommand("smooth", *tools);
    EXPECT_EQ(store->flash(), "Selected nodes are already smooth or are end nodes");

    select({{0, 0}});
    runNodeCommand("smooth", *tools);
    n = lists("l")[0].pts[0];
    // An end node has no incoming segment, so it gets one handle, a third of the way to its
    // neighbour (5,5).
    EXPECT_FALSE(n.ix);
    EXPECT_NEAR(*n.ox, 5.0 / 3, 1e-9);
    EXPECT_NEAR(*n.oy, 5.0 / 3, 1e-9);

    select({{0, 1}});
    runNodeCommand("corner", *tools);
    EXPECT_FALSE(hasHandles(lists("l")[0].pts[1]));
    store->setFlash(std::nullopt);
    runNodeCommand("corner", *tools);
    EXPECT_EQ(store->flash(), "This node is already a corner");

    tools->clearNodeSelection();
    for (const char* id : {"smooth", "corner"}) {
        store->setFlash(std::nullopt);
        runNodeCommand(id, *tools);
        EXPECT_EQ(store->flash(), "Select nodes first");
    }
}

TEST_F(NodeTest, CurveAndLineOnASegment) {
    editNodes({polylineOf("l", anchors({{0, 0}, {9, 3}}))}, "l");
    selectSegment({0, 0});
    runNodeCommand("curve", *tools);
    std::vector<PointF> n = lists("l")[0].pts;
    // The handles go to the thirds of the segment, (3,1) and (6,2), so it becomes a curve without
    // changing shape. It stays selected, which lets the next command act on it.
    EXPECT_EQ(n[0].ox, 3);
    EXPECT_EQ(n[0].oy, 1);
    EXPECT_EQ(n[1].ix, 6);
    EXPECT_EQ(n[1].iy, 2);
    EXPECT_EQ(tools->shown().nodeSeg, (NodeRef{0, 0}));
    runNodeCommand("curve", *tools);
    EXPECT_EQ(store->flash(), "This segment is already a curve");

    runNodeCommand("line", *tools);
    n = lists("l")[0].pts;
    // Making a line clears the handles at both ends of the segment.
    EXPECT_FALSE(hasHandles(n[0]) || hasHandles(n[1]));
    EXPECT_EQ(tools->shown().nodeSeg, (NodeRef{0, 0}));
    runNodeCommand("line", *tools);
    EXPECT_EQ(store->flash(), "This segment is already a line");

    tools->clearNodeSelection();
    runNodeCommand("curve", *tools);
    EXPECT_EQ(store->flash(), "Select a segment first");
}

TEST_F(NodeTest, LineBetweenSelectedNodes) {
    editNodes({polylineOf("l", anchors({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}))}, "l");
    // The nodes between the two selected ones, 2 and 3, are removed, so (1,1) now runs straight to
    // (4,0). The selection is emptied, since the indices after the gap have shifted.
    select({{0, 1}, {0, 4}});
    runNodeCommand("line", *tools);
    EXPECT_EQ(nodesOf("l"), (Pts{{0, 0}, {1, 1}, {4, 0}, {5, 1}}));
    EXPECT_TRUE(tools->shown().nodeMulti.empty());

    select({{0, 1}, {0, 2}});
    runNodeCommand("line", *tools);
    EXPECT_EQ(store->flash(), "Already a straight line between the selected nodes");

    editNodes({square("s")}, "s");
    // Nodes 1 and 2 lie between these two by index; without them the closed list would have two
    // nodes. The undo depth must stay the same, so a refused edit leaves no empty step.
    select({{0, 0}, {0, 3}});
    const std::size_t depth = undoDepth();
    runNodeCommand("line", *tools);
    EXPECT_EQ(nodesOf("s").size(), 4u) << "a two-node closed list is dropped: nothing changes";
    EXPECT_EQ(undoDepth(), depth);
}

TEST_F(NodeTest, CommandsTurnAClosedPolylineIntoAPathWithTheSameId) {
    // The first point repeated at the end makes this polyline closed. Smoothing rewrites it as a
    // path, and node editing must still refer to the element by the same id.
    editNodes({polylineOf("c", anchors({{0, 0}, {10, 0}, {10, 10}, {0, 0}}))}, "c");
    select({{0, 1}});
    runNodeCommand("smooth", *tools);
    EXPECT_EQ(element("c").type, "path");
    EXPECT_EQ(tools->shown().nodeElId, "c");

    editNodes({polylineOf("c", anchors({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}))}, "c");
    select({{0, 1}});
    runNodeCommand("delete", *tools);
    EXPECT_EQ(element("c").type, "polyline") << "deleting writes in place";
}

TEST_F(NodeTest, JoinClosesOrJoinsTheNearestOpenPath) {
    // Two ends of one polyline selected: closed, the duplicate end merged.
    editNodes({polylineOf("a", anchors({{0, 0}, {10, 0}, {10, 10}, {0.01, 0.01}}))}, "a");
    // Both ends are selected, so the path joins itself. The ends are about 0.014 apart and merge
    // into one node, leaving three.
    select({{0, 0}, {0, 3}}, NodeRef{0, 0});
    runNodeCommand("join", *tools);
    EXPECT_EQ(store->flash(), "Path closed");
    EXPECT_EQ(element("a").type, "path");
    EXPECT_EQ(nodesOf("a"), (Pts{{0, 0}, {10, 0}, {10, 10}}));

    // The nearer end of another polyline: its last node 80 away beats its first 100 away.
    DesignElement locked = polylineOf("locked", anchors({{0, 30}, {5, 30}}));
    // The locked element (30 away) and the closed one (20 away) are both nearer than "b", so the
    // test fails if either is taken as a candidate.
    locked.locked = true;
    const DesignElement closed = pathOf("closed", {anchors({{0, 20}, {1, 20}, {1, 21}})});
    editNodes({polylineOf("a", anchors({{-10, 0}, {0, 0}})), locked, closed,
               polylineOf("b", anchors({{100, 0}, {50, 50}, {80, 0}}))},
              "a");
    select({}, NodeRef{0, 1});
    runNodeCommand("join", *tools);
    EXPECT_EQ(store->flash(), "Nodes joined");
    ASSERT_EQ(active().elements.size(), 3u);
    EXPECT_EQ(active().elements[0].id, "a");
    // "b" is joined by its last node, so its nodes are added in reverse: (80,0), (50,50), (100,0).
    // "a" keeps its id and place, and "b" goes, leaving three elements of four.
    EXPECT_EQ(nodesOf("a"), (Pts{{-10, 0}, {0, 0}, {80, 0}, {50, 50}, {100, 0}}));
    EXPECT_EQ(ws->sel(), IdSet{"a"});

    // No candidate: the path is closed in place.
    editNodes({polylineOf("a", anchors({{0, 0}, {10, 0}, {10, 10}}))}, "a");
    select({}, NodeRef{0, 2});
    runNodeCommand("join", *tools);
    EXPECT_EQ(store->flash(), "Path closed");
    EXPECT_TRUE(lists("a")[0].closed);

    // The path was closed just above, so it has no end nodes and join refuses.
    select({}, NodeRef{0, 1});
    runNodeCommand("join", *tools);
    EXPECT_EQ(store->flash(), "Select an end node of an open path");
}

// A two-node open path cannot close (a closed list needs three nodes): no success is shown and
// no undo step is left.
TEST_F(NodeTest, JoinOnATwoNodePathWithoutCandidateChangesNothing) {
    editNodes({polylineOf("a", anchors({{0, 0}, {10, 0}}))}, "a");
    for (const std::set<NodeRef>& multi :
         std::vector<std::set<NodeRef>>{{{0, 1}}, {{0, 0}, {0, 1}}}) {
        // Covers both ways to ask for the join: one end selected, and both ends selected.
        select(multi, NodeRef{0, 1});
        store->setFlash(std::nullopt);
        const std::size_t depth = undoDepth();
        runNodeCommand("join", *tools);
        EXPECT_NE(store->flash(), "Path closed");
        EXPECT_EQ(undoDepth(), depth);
        EXPECT_EQ(nodesOf("a"), (Pts{{0, 0}, {10, 0}}));
        EXPECT_FALSE(lists("a")[0].closed);
    }
}

TEST_F(NodeTest, AlignLinesNodesUp) {
    struct Case {
        Pts nodes;
        Pts after;
    };
    // Nodes line up across their wider spread, at the average of the other coordinate. In the
    // first case x spans 20 and y spans 2, so y becomes (0+2+1)/3 = 1; in the second y is wider
    // and x becomes 1. In the third both span 10, and the tie goes to a common y of 20/3.
    for (const Case& c : std::vector<Case>{
             {{{0, 0}, {10, 2}, {20, 1}}, {{0, 1}, {10, 1}, {20, 1}}},
             {{{0, 0}, {1, 10}, {2, 20}}, {{1, 0}, {1, 10}, {1, 20}}},
             {{{0, 0}, {10, 10}, {0, 10}}, {{0, 20.0 / 3}, {10, 20.0 / 3}, {0, 20.0 / 3}}},
         }) {
        editNodes({polylineOf("l", anchors(c.nodes))}, "l");
        select({{0, 0}, {0, 1}, {0, 2}});
        runNodeCommand("align", *tools);
        const Pts got = nodesOf("l");
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.after[i].x, 1e-9);
            EXPECT_NEAR(got[i].y, c.after[i].y, 1e-9);
        }
    }
    // Two references are enough to pass the count check, but the list has three nodes, so neither
    // names one.
    select({{0, 7}, {0, 9}});
    const std::size_t depth = undoDepth();
    runNodeCommand("align", *tools);
    EXPECT_EQ(undoDepth(), depth) << "no reference names a node";
    select({{0, 0}});
    runNodeCommand("align", *tools);
    EXPECT_EQ(store->flash(), "Select at least two nodes");
}

TEST_F(NodeTest, EnableRules) {
    editNodes({square("s"), polylineOf("l", anchors({{50, 0}, {60, 0}, {70, 0}})),
               pathOf("two", {anchors({{0, 50}, {10, 50}, {10, 60}}),
                              anchors({{20, 50}, {30, 50}, {30, 60}})})},
              "s");
    const std::vector<std::string> ids = {"select", "insert", "delete", "break", "smooth",
                                          "corner", "join",   "curve",  "line",  "align"};
    // Packs the answers into one string of 0 and 1 in the order of `ids`, so a failure shows the
    // whole bar at once.
    const auto enabled = [&] {
        std::string out;
        for (const std::string& id : ids) {
            out += nodeCommandEnabled(id, *tools) ? '1' : '0';
        }
        return out;
    };
    struct Case {
        const char* name;
        const char* element;
        std::set<NodeRef> multi;
        std::optional<NodeRef> sel;
        std::optional<NodeRef> seg;
        const char* flags;  // in the order of `ids`
    };
    // `select` also sets the single selection to the first node of the set, which is why break is
    // on in the rows with nodes. Enabled does not mean the command will act: break is on for an
    // end node, where running it gives "Already an end node". Line needs a segment or two nodes of
    // one list, while align also takes nodes of different lists.
    const std::vector<Case> cases = {
        {"nothing selected", "s", {}, std::nullopt, std::nullopt, "1110000000"},
        {"a corner of a closed square", "s", {{0, 1}}, std::nullopt, std::nullopt, "1111110000"},
        {"a segment", "s", {}, std::nullopt, NodeRef{0, 1}, "1110000110"},
        {"first node of an open path", "l", {{0, 0}}, std::nullopt, std::nullopt, "1111111000"},
        {"last node of an open path", "l", {{0, 2}}, std::nullopt, std::nullopt, "1111111000"},
        {"middle node of an open path", "l", {{0, 1}}, std::nullopt, std::nullopt, "1111110000"},
        {"two nodes of one list", "l", {{0, 0}, {0, 1}}, std::nullopt, std::nullopt, "1111111011"},
        {"nodes of two lists", "two", {{0, 0}, {1, 0}}, std::nullopt, std::nullopt, "1111110001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools->beginNodeEdit(element(c.element));
        select(c.multi, c.sel, c.seg);
        EXPECT_EQ(enabled(), c.flags);
    }
    tools->clearNodeEdit();
    // Without an element under node editing even the three mode commands are off.
    EXPECT_EQ(enabled(), "0000000000");
    EXPECT_FALSE(nodeCommandEnabled("nonsense", *tools));
}

TEST(NodeBar, TheTenCommandsWithTheirLetters) {
    std::string order;
    std::string keys;
    for (const NodeBarItem& item : nodeBarItems()) {
        order += item.id + " ";
        // A command without a letter is written as "-", so each position in `keys` still matches
        // its place in `order`.
        keys += item.key.empty() ? "-" : item.key;
        EXPECT_FALSE(item.title.empty());
        EXPECT_FALSE(item.detail.empty());
    }
    EXPECT_EQ(order, "select insert delete break smooth corner join curve line align ");
    EXPECT_EQ(keys, "-IDBSVJCLA");
}

}  // namespace
}  // namespace pelkor
