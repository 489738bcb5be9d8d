// node2_test.cpp - Edit Nodes with its toolbar: node selection by click and marquee, node and
// handle drags, the nudge, B and Delete, the ten node commands, then Bézier nodes of an ellipse,
// an exact split, the G-code of a curve and SVG path data (38 checks); "mac-nodes2", then
// "node2-selftest.txt".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/import/svg_path_data.h"
#include "app/store/app_store.h"
#include "desktop/model/nodes/node_bar.h"
#include "desktop/model/nodes/node_commands.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop/shell/pelkor_app.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/element_outline.h"
#include "selftest/model/cut_checks.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_utilities.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/pointer_self_test.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// The tolerance itself still passes. A NaN on either side makes the comparison false, so the NAN
// points that Node2Run::node returns for missing nodes fail a check instead of passing it.
bool near(double a, double b, double tolerance = 1e-6) {
    return std::abs(a - b) <= tolerance;
}

// The caller chooses what an empty list stands for: kNoDistance where a small error is wanted, 0
// where a height of 5 is wanted. In both cases missing points then fail the check.
double largest(const std::vector<double>& values, double none) {
    return values.empty() ? none : *std::max_element(values.begin(), values.end());
}

// The closed length of the element's first outline contour; 0 without one.
double outlineLength(const std::optional<DesignElement>& e) {
    const std::vector<VectorOps::Contour> contours =
        e ? VectorOps::outline(*e) : std::vector<VectorOps::Contour>{};
    if (contours.empty()) {
        return 0;
    }
    std::vector<Point> pts = contours.front().pts;
    // The first point is repeated at the end so that the closing side is measured too. For a 100
    // by 60 rectangle given as four corners the sum is 320 instead of 260.
    if (!pts.empty()) {
        pts.push_back(pts.front());
    }
    return VectorOps::contourLength(pts);
}

// A NodeRef is the contour index and then the node index; the shapes edited here have one contour,
// so the first number is 0.
std::set<NodeRef> refsInFirstContour(const std::vector<std::size_t>& indices) {
    std::set<NodeRef> refs;
    for (std::size_t i : indices) {
        refs.insert({0, static_cast<int>(i)});
    }
    return refs;
}

// Drives the editor the way a user would and reads the results back from the project. It holds
// references to the app's parts, so it must not outlive the app. nodes(), node() and element()
// look up the rectangle r by its id; while other shapes are installed, the checks have to look
// those up by their own ids.
class Node2Run {
  public:
    Node2Run(PELKORApp& app, AppStore& store)
        : ws(app.workspace()), tools(app.tools()), pointer(app.pointer()), store(store) {}

    // Puts the given shapes in place of what the project holds, so a group of checks can start
    // from known geometry.
    void install(std::vector<DesignElement> elements) {
        loadElementsForSelfTest(ws, &pointer, std::move(elements));
    }
    void edit(const DesignElement& e) {
        // The element is selected before the tool is switched on, so that Edit Nodes has a shape
        // to start with.
        ws.setSel({e.id});
        activateDesktopTool(ws, "nodes");
    }
    void click(Point mm) {
        // Without this, two clicks close together could be taken for a double click, which has a
        // meaning of its own in node editing.
        pointer.forgetLastTap();
        pointer.simulateClick(ws.toView(mm));
    }
    // Positions are given in mm and converted at the time of the call, so they follow the current
    // zoom and pan.
    void drag(Point from, Point to) { pointer.simulateDrag(8, ws.toView(from), ws.toView(to)); }
    std::vector<PointF> nodes() const { return nodePointsOfElement(ws, r.id); }
    Point node(std::size_t i) const {
        const std::vector<PointF> n = nodes();
        // An index out of range gives a NaN point, which near() rejects, so a missing node turns
        // into a failed check and not a read past the end.
        return i < n.size() ? anchorOf(n[i]) : Point{NAN, NAN};
    }
    std::optional<DesignElement> element() const { return activeProjectElement(ws, r.id); }
    std::vector<DesignElement> elements() const {
        const Project* project = ws.project();
        return project != nullptr ? project->elements : std::vector<DesignElement>{};
    }
    // Replaces the node, the set and the segment in one update. Leaving out the segment clears it,
    // so no earlier segment can influence which commands are enabled.
    void select(std::optional<NodeRef> sel, std::set<NodeRef> multi,
                std::optional<NodeRef> seg = std::nullopt) {
        tools.update([&](ToolsShown& s) {
            s.nodeSel = sel;
            s.nodeMulti = std::move(multi);
            s.nodeSeg = seg;
        });
    }
    // The node alone, no segment.
    void selectSingleNode(int i) { select(NodeRef{0, i}, {NodeRef{0, i}}); }
    bool enabled(const std::string& id) const { return nodeCommandEnabled(id, tools); }
    std::size_t undoCount() const { return ws.undoStack().size(); }

    MacWS& ws;
    MacTools& tools;
    MacPointer& pointer;
    AppStore& store;
    // Covers x 20 to 120 and y 20 to 80, with its centre at (70, 50); the clicks and marquees
    // below are placed by these numbers. It stays as first built, while element() returns the
    // edited state under the same id.
    const DesignElement r = newSelfTestShape("rect", 20, 20, 100, 60);
};

bool hasType(const std::optional<DesignElement>& e, std::string_view type) {
    return e && e->type == type;
}

// All three conditions matter: breaking a closed path changes its type to "polyline", opens it and
// can change the number of nodes.
bool openWith(const Node2Run& run, std::size_t count) {
    const std::optional<DesignElement> e = run.element();
    return hasType(e, "polyline") && isOpenPath(*e) && run.nodes().size() == count;
}

// Each step starts from the geometry the one before it left, so the order is fixed. The right side
// moves from x 120 to 130 and then to 145, and the nudge is undone at the end.
void checkSelectionAndDrags(Node2Run& run, const CheckLines& lines) {
    // The centre of the rectangle, away from its nodes and sides, so this tests a click on the
    // inside. The shape has to turn into four editable nodes.
    run.click({70, 50});
    recordSelfTestCheck(run.tools.shown().nodeElId == run.r.id && run.nodes().size() == 4,
                        "Edit Nodes: click inside the shape starts editing it", lines);

    // The marquee spans x 110 to 130 and y 10 to 90, which takes in the corners at (120, 20) and
    // (120, 80) and leaves out the two at x 20.
    run.drag({110, 10}, {130, 90});
    const std::set<NodeRef>& multi = run.tools.shown().nodeMulti;
    recordSelfTestCheck(
        multi.size() == 2 &&
            std::all_of(multi.begin(), multi.end(),
                        [&](const NodeRef& ref) { return near(run.node(ref.i).x, 120, 1e-9); }),
        "marquee selects the 2 right nodes", lines);
    recordSelfTestCheck(!run.ws.marquee(), "marquee cleared", lines);

    const std::size_t u0 = run.undoCount();
    // Holds the indices of the right nodes. Their positions change with the drags below, but their
    // indices do not.
    std::vector<std::size_t> k;
    const std::vector<PointF> start = run.nodes();
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (near(start[i].x, 120, 1e-9)) {
            k.push_back(i);
        }
    }
    // The fallback point lets the drag run even when no node was found; the check then fails
    // through its test on k.
    const Point f = k.empty() ? Point{120, 80} : run.node(k.front());
    // One node is pressed, but both selected ones have to follow: x goes from 120 to 130 for the
    // whole selection.
    run.drag(f, {f.x + 10, f.y + 5});
    const Point f1 = k.empty() ? Point{NAN, NAN} : run.node(k.front());
    recordSelfTestCheck(!k.empty() &&
                            std::all_of(k.begin(), k.end(),
                                        [&](std::size_t i) { return near(run.node(i).x, 130); }) &&
                            near(f1.y, f.y + 5),
                        "dragging moves the whole node selection", lines);
    recordSelfTestCheck(run.undoCount() == u0 + 1, "one undo step per drag", lines);

    // The first flag is Shift. The drag goes 15 across and 4 up, so the larger part is horizontal
    // and y has to stay as it was.
    run.pointer.setTestModifiers(MacPointer::Modifiers{true, false});
    run.drag(f1, {f1.x + 15, f1.y + 4});
    // Back to no modifier held, or the later drags and clicks would still run with Shift.
    run.pointer.setTestModifiers(MacPointer::Modifiers{});
    const Point f2 = k.empty() ? Point{NAN, NAN} : run.node(k.front());
    recordSelfTestCheck(near(f2.x, f1.x + 15) && near(f2.y, f1.y),
                        "Shift constrains the drag to horizontal", lines);

    const std::vector<PointF> b5 = run.nodes();
    // The arrow key is meant for the nodes, so no input field may count as having the focus.
    run.ws.setFieldFocused(false);
    run.select(k.empty() ? std::nullopt : std::optional(NodeRef{0, static_cast<int>(k.front())}),
               refsInFirstContour(k));
    run.ws.arrowKey(1, 0);
    const std::vector<PointF> nudged = run.nodes();
    // The nodes outside the selection, as they were before the nudge. Comparing their x as well
    // shows that the key moved nothing but the selected ones.
    const std::vector<SavedNode> others = pointsNotAtIndices(b5, k);
    recordSelfTestCheck(
        !k.empty() && nodesShiftedByOneX(k, nudged, b5) && savedNodesKeepX(others, nudged),
        "arrow key nudges the selected nodes by 1 mm", lines);
    run.ws.undo();
    // An exact comparison of all nodes: the undo has to restore the stored values, not move the
    // nodes back by calculation.
    recordSelfTestCheck(run.nodes() == b5, "nudge undoes in one step", lines);
}

void checkBreakAndDelete(Node2Run& run, const CheckLines& lines) {
    const Point n0 = run.node(0);
    // Both right nodes may still be selected; clearing them first makes the click select node 0
    // alone, which the break needs.
    run.tools.clearNodeSelection();
    run.click(n0);
    breakAtSelectedNode(run.tools);
    // Opening a closed path at a node turns that node into both the start and the end, so 4 nodes
    // become 5.
    recordSelfTestCheck(openWith(run, 5), "B: closed rect opens at the node (5 nodes, open)",
                        lines);
    run.ws.undo();
    recordSelfTestCheck(hasType(run.element(), "path") && run.nodes().size() == 4,
                        "undo restores the closed shape", lines);

    // The nodes before the cut, kept to compare the ends of the opened path with them.
    const std::vector<PointF> b7 = run.nodes();
    const Point a = run.node(0);
    const Point b = run.node(1);
    // The middle of the first side is far from both of its nodes, so the click picks the segment
    // and not a node.
    run.click({(a.x + b.x) / 2, (a.y + b.y) / 2});
    recordSelfTestCheck(run.tools.shown().nodeSeg.has_value(), "segment selected", lines);
    // With a segment selected this removes the segment and not the element: the four nodes stay
    // and the path is open between two of them.
    run.ws.deleteSelection();
    recordSelfTestCheck(openWith(run, 4),
                        "Delete removes the selected segment (open path, 4 nodes)", lines);
    const std::vector<PointF> cut = run.nodes();
    // With the side from node 0 to node 1 gone, the path has to start at the old node 1, run
    // through 2 and 3 and end at 0.
    recordSelfTestCheck(
        b7.size() >= 2 && !cut.empty() && cut.front() == b7[1] && cut.back() == b7[0],
        "path now runs from the segment's end round to its start", lines);
    run.ws.undo();

    // Three points with the break at the middle one. Both halves keep a copy of that point, so two
    // lines with two points each are expected.
    const DesignElement p = newSelfTestPolyline({{20, 100}, {50, 110}, {80, 100}});
    run.install({p});
    run.edit(p);
    run.click({50, 110});
    breakAtSelectedNode(run.tools);
    const std::vector<DesignElement> halves = run.elements();
    recordSelfTestCheck(
        halves.size() == 2 &&
            std::all_of(halves.begin(), halves.end(),
                        [](const DesignElement& e) { return e.points && e.points->size() == 2; }),
        "B on an open path's middle node splits it in two", lines);
}

// Leaves in b12 the nodes of the sharp rectangle, which checkModesJoinAlign later uses to place
// its click. Each change made here is taken back by its opposite command, so the shape ends as it
// began.
void checkSmoothCornerCurve(Node2Run& run, std::vector<PointF>& b12, const CheckLines& lines) {
    // Leaves the editing of the split line before its shapes are replaced.
    run.tools.exitTool();
    run.install({run.r});
    run.edit(run.r);
    recordSelfTestCheck(run.ws.tool() == "nodes" && nodeBarItems().size() == 10,
                        "node toolbar: 10 buttons while Edit Nodes is active", lines);

    const std::vector<PointF> b10 = run.nodes();
    run.selectSingleNode(1);
    // One node allows Smooth, while Curve needs a segment and Join needs end nodes, which a closed
    // path does not have.
    recordSelfTestCheck(run.enabled("smooth") && !run.enabled("curve") && !run.enabled("join"),
                        "buttons enable by selection (node: Smooth on, Curve/Join off)", lines);

    runNodeCommand("smooth", run.tools);
    const std::vector<PointF> smooth = run.nodes();
    bool opposite = false;
    // The position must be exactly the old one, as Smooth adds handles and does not move the node.
    // hasHandles has to come first, because the lines below read the handle coordinates without a
    // test.
    if (smooth.size() == 4 && b10.size() == 4 && hasHandles(smooth[1]) && smooth[1].x == b10[1].x &&
        smooth[1].y == b10[1].y) {
        const PointF& n = smooth[1];
        const Point in{*n.ix - n.x, *n.iy - n.y};
        const Point out{*n.ox - n.x, *n.oy - n.y};
        // The handles lie on one line when their cross product is 0 and point away from each other
        // when their dot product is negative. For (-10, 5) and (10, -5) the cross product is 50 -
        // 50 = 0 and the dot product -125.
        opposite = std::abs(in.x * out.y - in.y * out.x) < 1e-6 && in.x * out.x + in.y * out.y < 0;
    }
    recordSelfTestCheck(opposite,
                        "Smooth: same 4 nodes; the corner node gets two opposite (collinear) "
                        "Bezier handles",
                        lines);
    const std::optional<DesignElement> e = run.element();
    // The points of the flattened copy. More than 20 shows that it follows the curve; a copy of
    // the bare nodes would have about four.
    const std::size_t flat =
        e && e->paths && !e->paths->empty() ? e->paths->front().size() : std::size_t{0};
    recordSelfTestCheck(e && e->bez && VectorOps::bezMatchesPoints(*e) && flat > 20,
                        "Smooth: stored as Bezier; flattened copy follows the curve (" +
                            std::to_string(flat) + " pts)",
                        lines);

    runNodeCommand("corner", run.tools);
    b12 = run.nodes();
    // Equal node lists are not enough: the Bezier data must be gone as well, so that the element
    // is a plain path again.
    recordSelfTestCheck(b12 == b10 && run.element() && !run.element()->bez,
                        "Corner: handles removed — exactly the original sharp rectangle again",
                        lines);

    run.tools.clearNodeSelection();
    // As a segment, {0, 0} is the side from node 0 to node 1 of the first contour.
    run.select(std::nullopt, {}, NodeRef{0, 0});
    recordSelfTestCheck(run.enabled("curve") && run.enabled("line"),
                        "segment selected: Curve / Line enabled", lines);

    runNodeCommand("curve", run.tools);
    const std::vector<PointF> b14 = run.nodes();
    // The side from node 0 to node 1 gets an outgoing handle at its start and an incoming one at
    // its end. Node 2 is tested to show that the next side stayed straight.
    recordSelfTestCheck(
        b14.size() == 4 && hasOutHandle(b14[0]) && hasInHandle(b14[1]) && !hasInHandle(b14[2]),
        "Convert to Curve: same nodes, the segment gets two handles (" +
            std::to_string(b14.size()) + " nodes)",
        lines);

    const PointF n0 = b14.empty() ? plainNode({}) : b14.front();
    // The end of the outgoing handle, or the node itself where there is no handle. The drag below
    // has to start exactly there.
    const Point h{n0.ox.value_or(n0.x), n0.oy.value_or(n0.y)};
    const double l0 = outlineLength(run.element());
    run.drag(h, {h.x, h.y - 15});
    const std::vector<PointF> bent = run.nodes();
    const double l1 = outlineLength(run.element());
    char label[120];
    std::snprintf(label, sizeof label,
                  "dragging a handle bends the curve (outline %.1f → %.1f mm), node stays", l0, l1);
    // The handle has to arrive 15 mm lower, the node must keep its x, and the outline must grow by
    // more than 1 mm, which shows that the curve itself was rebuilt and not just the handle's
    // position stored.
    recordSelfTestCheck(!bent.empty() && near(bent[0].oy.value_or(bent[0].y), h.y - 15) &&
                            l1 > l0 + 1 && bent[0].x == n0.x,
                        label, lines);

    // Line acts on a selected segment, so the side is selected again after the handle drag.
    run.select(std::nullopt, {}, NodeRef{0, 0});
    runNodeCommand("line", run.tools);
    recordSelfTestCheck(run.nodes() == b12 && run.element() && !run.element()->bez,
                        "Convert to Line: handles dropped, the segment is straight again", lines);
}

void checkModesJoinAlign(Node2Run& run, const std::vector<PointF>& b12, const CheckLines& lines) {
    // Insert and Delete act on a selection when there is one and switch the mode when there is
    // none, so the selection is cleared before both commands.
    run.tools.clearNodeSelection();
    runNodeCommand("insert", run.tools);
    recordSelfTestCheck(run.tools.shown().nodeMode == "insert",
                        "Insert with nothing selected toggles Insert mode", lines);
    const Point a = b12.size() >= 2 ? anchorOf(b12[0]) : Point{};
    const Point b = b12.size() >= 2 ? anchorOf(b12[1]) : Point{};
    // A quarter of the way from the first node to the second, clear of both ends: between x 20 and
    // x 120 it would be x 45.
    run.click({(3 * a.x + b.x) / 4, (3 * a.y + b.y) / 4});
    recordSelfTestCheck(run.nodes().size() == 5, "Insert mode: clicking a segment adds a node",
                        lines);

    // Ends Insert mode before the next mode is tested, as the click further down has to remove a
    // node and not add one.
    runNodeCommand("select", run.tools);
    run.tools.clearNodeSelection();
    runNodeCommand("delete", run.tools);
    recordSelfTestCheck(run.tools.shown().nodeMode == "delete",
                        "Delete with nothing selected toggles Delete mode", lines);
    // Node 1 is the one just inserted between the first two corners, so removing it brings back
    // the rectangle with 4 nodes.
    run.click(run.node(1));
    recordSelfTestCheck(run.nodes().size() == 4, "Delete mode: clicking a node removes it", lines);

    runNodeCommand("select", run.tools);
    run.selectSingleNode(0);
    // Opens the path at node 0, which gives 5 nodes with both ends in the same place. The last
    // index is therefore read afterwards, for the selection of the two ends.
    breakAtSelectedNode(run.tools);
    const int n = static_cast<int>(run.nodes().size());
    run.select(NodeRef{0, 0}, {NodeRef{0, 0}, NodeRef{0, n - 1}});
    recordSelfTestCheck(run.enabled("join"), "end nodes selected: Join enabled", lines);
    runNodeCommand("join", run.tools);
    const std::optional<DesignElement> joined = run.element();
    // The two ends at the same place become one node again, so 5 nodes turn into 4 and the path is
    // closed.
    recordSelfTestCheck(joined && !isOpenPath(*joined) && run.nodes().size() == 4,
                        "Join closes the path (" + std::to_string(run.nodes().size()) + " nodes)",
                        lines);

    run.select(NodeRef{0, 0}, {NodeRef{0, 0}, NodeRef{0, 1}});
    runNodeCommand("align", run.tools);
    const Point p0 = run.node(0);
    const Point p1 = run.node(1);
    // Sharing either coordinate is enough, so the check does not depend on which axis the command
    // picks.
    recordSelfTestCheck(near(p0.y, p1.y, 1e-9) || near(p0.x, p1.x, 1e-9),
                        "Align lines up the selected nodes", lines);

    // The selected end is (40, 120). Of the other line's ends, (42, 121) is about 2.2 mm away and
    // (70, 130) about 31.6 mm, so the second line has to be attached by its last point and run
    // backwards.
    const DesignElement q1 = newSelfTestPolyline({{20, 120}, {40, 120}});
    const DesignElement q2 = newSelfTestPolyline({{70, 130}, {42, 121}});
    run.install({q1, q2});
    run.edit(q1);
    run.select(NodeRef{0, 1}, {NodeRef{0, 1}});
    runNodeCommand("join", run.tools);
    const std::vector<DesignElement> after = run.elements();
    bool ends = false;
    // One element with all four points must remain. Its last point is then (70, 130), the far end
    // of the second line, and it has no handles because both lines were straight.
    if (after.size() == 1 && after.front().points && after.front().points->size() == 4) {
        const PointF& last = after.front().points->back();
        ends = last.x == 70 && last.y == 130 && !last.ix && !last.iy && !last.ox && !last.oy;
    }
    recordSelfTestCheck(ends,
                        "Join connects the nearest end of another open path (" +
                            std::to_string(after.size()) + " shapes)",
                        lines);

    run.tools.exitTool();
    recordSelfTestCheck(run.ws.tool() != "nodes", "node toolbar hidden after leaving Edit Nodes",
                        lines);
}

bool smoothNodes(const std::vector<PointF>& nodes) {
    // True for an empty list as well, so the caller tests the number of nodes first.
    return std::all_of(nodes.begin(), nodes.end(), [](const PointF& p) { return hasHandles(p); });
}

void checkCurves(Node2Run& run, const CheckLines& lines) {
    // A shape with an id of its own, so the helpers of the run that read r do not apply; nodes and
    // element are looked up by e.id instead.
    const DesignElement e = newSelfTestShape("ellipse", 40, 20, 60, 40);
    run.install({e});
    run.edit(e);
    const std::vector<PointF> nodes = nodePointsOfElement(run.ws, e.id);
    const std::optional<DesignElement> path = activeProjectElement(run.ws, e.id);
    recordSelfTestCheck(
        hasType(path, "path") && nodes.size() == 4 && smoothNodes(nodes),
        "ellipse → path with 4 smooth Bezier nodes (" + std::to_string(nodes.size()) + ")", lines);
    // Without a path the error is kNoDistance, so the check fails instead of passing on a missing
    // shape.
    const double error = path ? ellipseDeviation(*path) : kNoDistance;
    char label[160];
    std::snprintf(label, sizeof label, "flattened copy stays on the ellipse (max %.4f mm)", error);
    recordSelfTestCheck(error < 0.02, label, lines);

    std::vector<NodeContour> contours = path ? nodeContours(*path) : std::vector<NodeContour>{};
    bool split = false;
    if (!contours.empty() && contours.front().pts.size() >= 2) {
        const PointF& a = contours.front().pts[0];
        const PointF& b = contours.front().pts[1];
        // The control points of the first segment; a missing handle counts as lying on its node,
        // which makes that end straight.
        const Point p1{a.ox.value_or(a.x), a.oy.value_or(a.y)};
        const Point p2{b.ix.value_or(b.x), b.iy.value_or(b.y)};
        // The point of the cubic at its middle, t = 0.5, with the weights 1, 3, 3, 1 over 8. For
        // the x values 0, 4, 8, 12 it is (0 + 12 + 24 + 12) / 8 = 6.
        const Point m{(a.x + 3 * p1.x + 3 * p2.x + b.x) / 8, (a.y + 3 * p1.y + 3 * p2.y + b.y) / 8};
        splitBezierSegment(contours, 0, 0, 0.5, m);
        // The split contours are written to a copy, so the ellipse in the project keeps its 4
        // nodes for the G-code check below.
        DesignElement copy = *path;
        writeNodeContours(copy, contours);
        // An exact split adds one node and leaves the curve where it was, so the same deviation
        // limit has to hold as before the split.
        split = contours.front().pts.size() == 5 && ellipseDeviation(copy) < 0.02;
    }
    recordSelfTestCheck(split, "Insert on a curve splits the cubic exactly (shape unchanged)",
                        lines);

    std::vector<Point> moves;
    if (const Project* project = run.ws.project(); project != nullptr && path) {
        Project copy = *project;
        // The ellipse alone, so that the cutting moves read below belong to no other shape.
        copy.elements = {*path};
        std::vector<std::string> g1;
        for (const std::string& line : selfTestProgram(run.store, copy)) {
            // Keeps the G1 lines; rapid moves to and from the shape would not lie on the ellipse
            // and would spoil the largest error.
            if (line.starts_with("G1")) {
                g1.push_back(line);
            }
        }
        moves = gcodeXYPoints(g1);
    }
    const double worst = largest(ellipseErrors(moves), kNoDistance);
    std::snprintf(label, sizeof label, "G-code follows the curve (%d moves, max %.4f mm off)",
                  static_cast<int>(moves.size()), worst);
    // The number of moves is tested too, since a few points that happen to lie on the ellipse
    // would give a small error without following the curve.
    recordSelfTestCheck(worst < 0.03 && moves.size() > 100, label, lines);

    // Five nodes are expected: (10, 10), (50, 10), (90, 10), (90, 40) and (10, 40). C, S and Q
    // start at the first, second and fourth, which makes three outgoing handles; the sides drawn
    // by L and Z are straight and have none.
    std::vector<DesignElement> parsed =
        parseSvgPathData("M10 10 C 20 0 40 0 50 10 S 80 20 90 10 L 90 40 Q 50 60 10 40 Z");
    // A line from x 0 to 10 and then an arc of radius 5 to x 20. The ends are 10 apart, twice the
    // radius, so the arc is a half circle. The path is open and is therefore looked up as a
    // polyline.
    const std::vector<DesignElement> arc = parseSvgPathData("M0 0 l 10 0 a 5 5 0 0 1 10 0");
    parsed.insert(parsed.end(), arc.begin(), arc.end());
    const std::optional<DesignElement> svg = firstPathElement(parsed);
    bool curves = false;
    if (svg && svg->bez && !svg->bez->empty()) {
        const std::vector<PointF>& first = svg->bez->front();
        curves = first.size() == 5 && pointsWithOutHandle(first).size() == 3 &&
                 VectorOps::bezMatchesPoints(*svg);
    }
    recordSelfTestCheck(parsed.size() == 2 && curves,
                        "SVG <path> import keeps C / S / Q curves as Bezier nodes (" +
                            std::to_string(parsed.size()) + " shapes)",
                        lines);
    const std::optional<DesignElement> line = firstPolylineElement(parsed);
    const std::vector<PointF> points = line && line->points ? *line->points : std::vector<PointF>{};
    // The absolute value makes the check independent of the side the arc bulges to; its top must
    // be 5, the radius, away from y 0.
    const double height = largest(nodeAbsY(points), 0);
    // Points before x 10 belong to the straight part and are left out, since they do not lie on
    // the circle.
    const double radius = largest(circleErrors(pointsFromX10(points)), kNoDistance);
    std::snprintf(label, sizeof label,
                  "SVG arc → Bezier half circle (height %.3f, radius error %.4f mm)", height,
                  radius);
    recordSelfTestCheck(line && line->bez && std::abs(height - 5) < 0.01 && radius < 0.01, label,
                        lines);
}

}  // namespace

void node2SelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    const CheckLines lines = newCheckLines();
    const std::optional<SelfTestWorkspaceSnapshot> snapshot =
        beginPointerSelfTest(context, {70, 50}, 4);
    // Without a snapshot there is nothing to restore afterwards, so no check is run.
    if (!snapshot) {
        return;
    }
    Node2Run run(app, context.store());
    run.install({run.r});
    // The tool is set directly and the edited element cleared, unlike in Node2Run::edit: the first
    // check has to show that a click on the shape is what starts the editing.
    ws.setTool("nodes");
    run.tools.update([](ToolsShown& s) { s.nodeElId.reset(); });

    // The groups run in this order because they share state: the second goes on with the rectangle
    // as the first left it, and the fourth needs the nodes that the third stores in b12.
    checkSelectionAndDrags(run, lines);
    checkBreakAndDelete(run, lines);
    std::vector<PointF> b12;
    checkSmoothCornerCurve(run, b12, lines);
    checkModesJoinAlign(run, b12, lines);
    checkCurves(run, lines);

    // The checks end with other shapes in the project, so the rectangle is set up again with its
    // two right nodes selected by marquee, for the view that "mac-nodes2" finds.
    run.tools.exitTool();
    run.install({run.r});
    run.edit(run.r);
    zoomAndCenterForSelfTest(ws, 70, 50, 5);
    run.drag({110, 10}, {130, 90});
    // None removes the test modifiers altogether, whereas the empty Modifiers used in the checks
    // still stood for keys that are not held.
    app.pointer().setTestModifiers(std::nullopt);
    // The callback runs after this function has returned, so the snapshot and the lines are copied
    // into it. The local run is gone by then and must not be used there; the context is held by
    // reference and has to live until the callback is done.
    context.runAfter("mac-nodes2", Millis(1200), [&context, snapshot = *snapshot, lines] {
        finishPointerSelfTest(context, snapshot, lines, true, "node2", "node2-selftest.txt");
    });
}

}  // namespace pelkor
