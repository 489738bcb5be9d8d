// tool_overlay_test.cpp - The editing tools' overlay display list: group boxes, trim piece, tab
// gaps and marks, the node editor's outline, segment, handles and markers, the trace preview.
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/model/select/tool_overlay.h"
#include "desktop_model/node_fixture.h"
#include "geometry/shapes/element_outline.h"
#include "i18n/palette.h"

namespace pelkor {
namespace {

using test::anchor;
using test::anchors;
using test::curveNode;
using test::NodeTest;
using test::polylineOf;
using test::rectAt;

// The shapes drawn in a colour, width and fill.
std::vector<OverlayShape> shapesOf(const ToolOverlay& o, Rgba color, double width,
                                   bool fill = false) {
    // Gathers the parts in the order below, fixed outline, live, handle dots, above. Node markers
    // are not shapes and are left out, so tests compare them separately.
    std::vector<OverlayShape> out;
    std::vector<OverlayShape> all = o.below.shapes;
    // An outline without lines, like dots without circles below, is skipped, so that an empty
    // shape does not add to the counts the tests check.
    if (o.nodes.fixed != nullptr && !o.nodes.fixed->outline.lines.empty()) {
        all.push_back(o.nodes.fixed->outline);
    }
    all.insert(all.end(), o.nodes.live.shapes.begin(), o.nodes.live.shapes.end());
    if (!o.nodes.handleDots.circles.empty()) {
        all.push_back(o.nodes.handleDots);
    }
    all.insert(all.end(), o.above.shapes.begin(), o.above.shapes.end());
    // Colour and width are compared exactly. For filled shapes the width is ignored, which is why
    // callers pass 0 with fill set.
    std::copy_if(all.begin(), all.end(), std::back_inserter(out), [&](const OverlayShape& s) {
        return s.color == color && s.fill == fill && (fill || s.width == width);
    });
    return out;
}

// A tab position holds the contour in its whole part and the place along that contour in its
// fraction: 0.25 lies on contour 0, 3.5 on contour 3. The result pairs a contour's index with its
// gap pieces.
TEST(ToolOverlay, TabGapPiecesPerContourWithPositions) {
    DesignElement r = rectAt("r", 0, 0, 40, 10);
    r.tabs = std::vector<double>{0.25, 0.75};
    r.tabWidth = 2;
    const std::vector<VectorOps::Contour> contours = VectorOps::outline(r);
    const auto gaps = tabGapPieces(r, contours);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].first, 0);
    ASSERT_EQ(gaps[0].second.size(), 2u);
    // A gap is a polyline and may bend round a corner, so its length is summed over the steps
    // instead of taken between the ends.
    for (const std::vector<Point>& gap : gaps[0].second) {
        double len = 0;
        for (std::size_t i = 1; i < gap.size(); ++i) {
            len += distance(gap[i - 1], gap[i]);
        }
        EXPECT_NEAR(len, 2, 1e-9);
    }
    // A position on a contour that does not exist is dropped without an entry, so the result is
    // empty rather than holding an empty list.
    r.tabs = std::vector<double>{3.5};
    EXPECT_TRUE(tabGapPieces(r, contours).empty()) << "no contour 3";
    // With no tab width set, a default still yields a piece for the tab.
    r.tabWidth.reset();
    r.tabs = std::vector<double>{0.5};
    const auto narrow = tabGapPieces(r, contours);
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_EQ(narrow[0].second.size(), 1u);
}

TEST_F(NodeTest, SegmentCurveSteps) {
    MacWS& w = editNodes({polylineOf("l", anchors({{0, 0}, {1, 0}}))}, "l");
    // Two neighbouring nodes and the number of points the segment between them adds. The start is
    // not appended, so a straight segment adds just its end.
    struct Case {
        PointF a;
        PointF b;
        std::size_t points;  // appended after the start
    };
    // The steps follow the length of the control polygon but are not proportional to it: 0.1 + 0.2
    // + 0.1 mm gives 8, 2 mm gives 10 and 100 + 100 + 100 mm gives 400.
    const std::vector<Case> cases = {
        {anchor(0, 0), anchor(100, 0), 1},
        {curveNode(0, 0, std::nullopt, Point{0, 0.1}), curveNode(0.2, 0, Point{0.2, 0.1}, {}), 8},
        {curveNode(0, 0, std::nullopt, Point{0, 100}), curveNode(100, 0, Point{100, 100}, {}), 400},
        // A lone `ox` still bends the segment towards a complete incoming handle.
        // Control polygon 1 + 0.5 + 0.5 mm: 10 steps.
        {PointF{0, 0, std::nullopt, std::nullopt, 1.0, std::nullopt},
         curveNode(1, 0, Point{1, 0.5}, {}), 10},
    };
    for (const Case& c : cases) {
        std::vector<Point> line;
        appendSegmentCurve(c.a, c.b, line, w);
        EXPECT_EQ(line.size(), c.points);
        // The curve ends exactly on the second node in view coordinates, with no rounding gap
        // where the next segment joins.
        EXPECT_EQ(line.back(), w.toView({c.b.x, c.b.y}));
    }
}

TEST_F(NodeTest, NodeMarkersHandlesAndSegment) {
    MacWS& w = editNodes(
        {test::bezPathOf("p", {{curveNode(10, 10, std::nullopt, Point{10, 20}),
                                curveNode(30, 10, Point{30, 20}, std::nullopt), anchor(20, 0),
                                PointF{15, 2, std::nullopt, std::nullopt, 16.0, std::nullopt}}})},
        "p");
    w.setScale(10);
    // Node 2, the corner at (20, 0), is selected, and so is the segment that starts at node 0,
    // from (10, 10) to (30, 10). The two selections are drawn apart, the node by its marker and
    // the segment by a red line.
    select({{0, 2}}, std::nullopt, NodeRef{0, 0});
    const ToolOverlay d = toolOverlayDrawing(w, *tools);

    const auto outline = shapesOf(d, Palette::accent, 1.5);
    ASSERT_EQ(outline.size(), 1u);
    ASSERT_EQ(outline[0].lines.size(), 1u);
    EXPECT_EQ(outline[0].lines[0].front(), w.toView({10, 10}));
    // The path is closed, so the outline runs on from its last node to the first and ends where it
    // began.
    EXPECT_EQ(outline[0].lines[0].back(), w.toView({10, 10})) << "closed back to the first";

    const auto segment = shapesOf(d, CanvasColors::systemRed, 2.5);
    ASSERT_EQ(segment.size(), 1u);
    // A straight segment would have only its two ends; more than 8 points show that the highlight
    // follows the curve.
    EXPECT_GT(segment[0].lines[0].size(), 8u);

    // Handles of the segment's ends (the selected corner has none).
    const auto handleLines = shapesOf(d, {0.1, 0.6, 0.85}, 1);
    ASSERT_EQ(handleLines.size(), 1u);
    // One shape carries both handle lines: the outgoing handle of node 0 and the incoming one of
    // node 1. The dots at their ends are likewise two circles in one filled shape.
    EXPECT_EQ(handleLines[0].lines.size(), 2u);
    const auto dots = shapesOf(d, {0.1, 0.6, 0.85}, 0, true);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].circles.size(), 2u);
    EXPECT_EQ(dots[0].circles[0].radius, 3.5);

    // Markers: circles for curve nodes, squares for corners and for a node whose only handle
    // lacks a coordinate; the selected one red, drawn after the others.
    const std::vector<NodeMarker> plain = {{w.toView({10, 10}), true, false},
                                           {w.toView({30, 10}), true, false},
                                           {w.toView({15, 2}), false, false}};
    ASSERT_NE(d.nodes.fixed, nullptr);
    // A marker holds its view point, whether it is round and whether it is selected. The node at
    // (15, 2) has only an x for its outgoing handle, so it counts as a corner and is square.
    EXPECT_EQ(d.nodes.fixed->markers, plain);
    EXPECT_EQ(d.nodes.markers, (std::vector<NodeMarker>{{w.toView({20, 0}), false, true}}));
    // Markers travel in their own lists; none may also appear as a white filled shape, or it would
    // be drawn twice.
    EXPECT_TRUE(shapesOf(d, CanvasColors::white(1), 0, true).empty());

    w.setTool("select");
    const ToolOverlay none = toolOverlayDrawing(w, *tools);
    EXPECT_TRUE(none.below.shapes.empty() && none.nodes == NodeOverlay{})
        << "only in the node tool";
}

// The outline and markers that a drag of the selected nodes cannot move stay one object between
// frames; the view, the selection or a change of another node makes them again.
TEST_F(NodeTest, FixedPartKeptWhileOnlySelectedNodesMove) {
    MacWS& w =
        editNodes({polylineOf("l", anchors({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}))}, "l");
    w.setScale(2);
    // Pressing on node 2 selects it, which decides the split: whatever touches a selected node is
    // live, the rest goes into the fixed part.
    ASSERT_EQ(tools->nodePress({20, 0}, 2, false), "node");
    const ToolOverlay first = toolOverlayDrawing(w, *tools);
    ASSERT_NE(first.nodes.fixed, nullptr);
    // Compares the pointers, not the contents: a second drawing with nothing changed must hand
    // back the same object.
    EXPECT_EQ(toolOverlayDrawing(w, *tools).nodes.fixed, first.nodes.fixed);
    // Segments 0-1 and 3-4 are fixed, 1-2 and 2-3 drawn each frame; node 2's marker is live.
    ASSERT_EQ(first.nodes.fixed->outline.lines.size(), 2u);
    EXPECT_EQ(first.nodes.fixed->markers.size(), 4u);
    ASSERT_EQ(first.nodes.live.shapes.size(), 1u);
    // The two live segments meet at node 2 and form one line of three points, so the join there
    // stays connected during a drag.
    EXPECT_EQ(first.nodes.live.shapes[0].lines,
              (std::vector<std::vector<Point>>{
                  {w.toView({10, 0}), w.toView({20, 0}), w.toView({30, 0})}}));

    tools->dragNodes({20, 6}, false);
    const ToolOverlay dragged = toolOverlayDrawing(w, *tools);
    // The drag moved only node 2, which is in neither the fixed outline nor its markers, so the
    // object is kept while the live line and marker show the new place.
    EXPECT_EQ(dragged.nodes.fixed, first.nodes.fixed);
    EXPECT_EQ(dragged.nodes.live.shapes[0].lines[0][1], w.toView({20, 6}));
    EXPECT_EQ(dragged.nodes.markers, (std::vector<NodeMarker>{{w.toView({20, 6}), false, true}}));

    w.setScale(3);
    const ToolOverlay zoomed = toolOverlayDrawing(w, *tools);
    // The fixed part holds view coordinates, so a new scale makes the kept points wrong and it has
    // to be made again.
    EXPECT_NE(zoomed.nodes.fixed, first.nodes.fixed);
    EXPECT_EQ(zoomed.nodes.fixed->markers.front().at, w.toView({0, 0}));
    // With node 4 selected, node 2 now belongs to the fixed part, at its dragged place (20, 6).
    select({{0, 4}});
    const ToolOverlay reselected = toolOverlayDrawing(w, *tools);
    EXPECT_NE(reselected.nodes.fixed, zoomed.nodes.fixed);
    EXPECT_EQ(reselected.nodes.fixed->markers.size(), 4u);
    // Undo changes a node that is not selected. Neither the view nor the selection changed, so the
    // fixed part must notice the path itself; kept as it was, it would still show node 2 at (20,
    // 6).
    w.undo();  // node 2 back in its place, under the fixed outline now
    const ToolOverlay undone = toolOverlayDrawing(w, *tools);
    EXPECT_NE(undone.nodes.fixed, reselected.nodes.fixed);
    EXPECT_EQ(undone.nodes.fixed->markers[2].at, w.toView({20, 0}));
}

// Several shapes share a colour, so the width tells them apart: in red, 2 is the mark of the
// selected tab and 1.2 the trace; in orange, 1.2 is the group box.
TEST_F(NodeTest, GroupBoxesTabsTrimAndTrace) {
    DesignElement a = rectAt("a", 10, 10, 20, 20);
    a.groupId = "g";
    DesignElement b = rectAt("b", 40, 10, 10, 10);
    b.groupId = "g";
    DesignElement tabbed = rectAt("t", 100, 100, 40, 10);
    tabbed.tabs = std::vector<double>{0.25};
    // A copy of the tabbed element that differs in its id and visibility, so a second line in the
    // gap band could only come from drawing hidden elements.
    DesignElement hidden = tabbed;
    hidden.id = "h";
    hidden.visible = false;
    MacWS& w = editNodes({a, b, tabbed, hidden}, "a");
    w.setTool("select");
    w.setScale(10);
    // Only a is selected, yet the box must surround the whole group.
    w.setSel({"a"});
    tools->update([](ToolsShown& s) {
        s.tabSel = TabRef{"t", 0.25};
        s.tracePreview = {{{0, 0}, {1, 0}, {1, 1}}, {{5, 5}}};
    });
    ToolOverlay d = toolOverlayDrawing(w, *tools);
    const auto boxes = shapesOf(d, CanvasColors::systemOrange, 1.2);
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].lines.size(), 1u);
    EXPECT_EQ(boxes[0].dash, (std::vector<double>{6, 3}));
    // The members a and b span x from 10 to 50 and y from 10 to 30, so the top-left corner is (10,
    // 30) in millimetres; the box lies 4 view points outside it at any scale.
    const Point topLeft = w.toView({10, 30});
    EXPECT_EQ(boxes[0].lines[0][0], (Point{topLeft.x - 4, topLeft.y - 4}));

    const auto band = shapesOf(d, {1.0, 0.55, 0.0}, 7);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].lines.size(), 1u) << "the hidden element shows no gap";
    EXPECT_EQ(shapesOf(d, CanvasColors::white(1), 2).size(), 1u);
    const auto marks = shapesOf(d, CanvasColors::systemRed, 2);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].circles.size(), 1u);
    EXPECT_EQ(marks[0].circles[0].radius, 5);
    const auto trace = shapesOf(d, CanvasColors::systemRed, 1.2);
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0].lines.size(), 1u) << "a one-point loop is left out";

    tools->update([](ToolsShown& s) {
        // The tab reference is off by one ten-millionth, so it names no tab and the mark vanishes.
        s.tabSel = TabRef{"t", 0.2500001};
        // Inside the entered group the 1.2 wide box gives way to a thinner, half-transparent one.
        s.enteredGroup = "g";
    });
    d = toolOverlayDrawing(w, *tools);
    EXPECT_TRUE(shapesOf(d, CanvasColors::systemRed, 2).empty()) << "positions match exactly";
    EXPECT_TRUE(shapesOf(d, CanvasColors::systemOrange, 1.2).empty());
    EXPECT_EQ(shapesOf(d, CanvasColors::withAlpha(CanvasColors::systemOrange, 0.5), 1).size(), 1u);
}

TEST_F(NodeTest, TrimAndTabHoverFollowTheTool) {
    MacWS& w = editNodes({rectAt("r", 0, 0, 10, 10)}, "r");
    tools->update([](ToolsShown& s) {
        s.trimHover = {{0, 0}, {5, 5}};
        s.tabHover = Point{1, 1};
    });
    w.setTool("trim");
    // The hover is written again after the tool change, so the check holds whether or not the
    // change clears it. The tab hover below is set the same way.
    tools->update([](ToolsShown& s) { s.trimHover = {{0, 0}, {5, 5}}; });
    const auto trim = shapesOf(toolOverlayDrawing(w, *tools), CanvasColors::systemRed, 3);
    ASSERT_EQ(trim.size(), 1u);
    EXPECT_TRUE(trim[0].roundCaps && trim[0].roundJoins);
    // One point makes no line, so a trim piece needs at least two to be drawn.
    tools->update([](ToolsShown& s) { s.trimHover = {{0, 0}}; });
    EXPECT_TRUE(shapesOf(toolOverlayDrawing(w, *tools), CanvasColors::systemRed, 3).empty());
    w.setTool("tabs");
    tools->update([](ToolsShown& s) { s.tabHover = Point{1, 1}; });
    const auto hover = shapesOf(toolOverlayDrawing(w, *tools), CanvasColors::systemOrange, 1.5);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].circles[0].radius, 6);
}

// The hover and the trace carry their own points and need no element, so they draw without a
// project. The node editor's id names an element that cannot be found, and its part must stay
// empty instead of failing.
TEST_F(NodeTest, WithoutAProjectOnlyTheHoversAndTheTraceDraw) {
    MacWS& w = makeWorkspace();  // no store
    w.setScale(1);
    w.setOffset({0, 0});
    // The tools are made anew for this workspace, since those of the fixture would not belong to
    // it.
    tools = std::make_unique<MacTools>(w, arrange);
    w.setTool("trim");
    tools->update([](ToolsShown& s) {
        s.nodeElId = "a";
        s.trimHover = {{0, 0}, {10, 0}};
        s.tracePreview = {{{0, 0}, {1, 0}, {1, 1}}};
    });
    const ToolOverlay d = toolOverlayDrawing(w, *tools);
    const auto trim = shapesOf(d, CanvasColors::systemRed, 3);
    ASSERT_EQ(trim.size(), 1u);
    // At scale 1 and no offset the view's y is the bed height minus the model's y, so the origin
    // lands at 200.
    EXPECT_EQ(trim[0].lines[0].front(), (Point{0, 200})) << "a bed 200 high";
    EXPECT_EQ(shapesOf(d, CanvasColors::systemRed, 1.2).size(), 1u);
    // The trim line and the trace are the only shapes in both lists; a count over the whole
    // drawing also catches extra shapes in colours not asked for above.
    EXPECT_EQ(d.below.shapes.size() + d.above.shapes.size(), 2u);
    EXPECT_EQ(d.nodes, NodeOverlay{});
}

}  // namespace
}  // namespace pelkor
