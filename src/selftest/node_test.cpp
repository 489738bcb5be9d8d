// node_test.cpp - Node editing on the open workspace: a rectangle's nodes dragged, clicked,
// inserted and deleted, a rotated ellipse entered by double click, the node tool's hit test and
// the node counts of other shapes (29 checks); "mac-nodes", then "node-selftest.txt".
#include <QAbstractButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/bars/mac_tool_strip_view.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/text/text_measure.h"
#include "library/element_builders.h"
#include "platform/ids.h"
#include "selftest/model/cut_checks.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/pointer_self_test.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// Drives the node tool with simulated pointer input on the open workspace and records each
// expectation as a check line. nodeSelfTest hands one NodeRun to the check functions in turn; each
// loads const fixtures, acts on them, and reads the result back from the workspace, the tool state
// or the store by the fixture's id. Order matters: checkRectangleClicks continues with the
// element, undo stack and node index that checkRectangleDrag leaves, and checkShapeKinds works at
// the zoom checkHitTest sets. The last scene is left on the workspace while the closing step waits
// on a delay.
struct Fixtures {
    DesignElement rect = newSelfTestShape("rect", 80, 60, 40, 30);
    DesignElement ellipse = newSelfTestShape("ellipse", 85, 65, 30, 16, 30);
    DesignElement triangle = newSelfTestPolyline({{90, 60}, {110, 60}, {100, 80}, {90, 60}});
    DesignElement bigRect = newSelfTestShape("rect", 50, 40, 100, 70);
    DesignElement line = newSelfTestPolyline({{20, 20}, {60, 35}});
    DesignElement hexagon = newSelfTestPolyline(hexagonPoints());
    DesignElement twoContours = twoContourPath();
    DesignElement text = textFixture();
    DesignElement shotRect = newSelfTestShape("rect", 70, 55, 35, 25, 20);
    DesignElement shotEllipse = newSelfTestShape("ellipse", 115, 58, 30, 22);

    // Seven points for six corners: the last repeats the first to close the outline, and the node
    // count expected later is still 6.
    static std::vector<Point> hexagonPoints() {
        std::vector<Point> points;
        for (int k = 0; k <= 6; ++k) {
            // The modulo gives k = 6 the same angle as k = 0, so both points are bit-identical.
            // Without it, sin(2π) comes out slightly off zero and the ends would not match
            // exactly.
            const double a = (k % 6) * std::numbers::pi / 3;
            points.push_back({160 + 15 * std::cos(a), 40 + 15 * std::sin(a)});
        }
        return points;
    }
    // Two closed three-node contours, the second inside the first, so the node count expected
    // across both is 6.
    static DesignElement twoContourPath() {
        DesignElement e = newSelfTestShape("path", 0, 0, 0, 0);
        e.paths = std::vector<std::vector<PointF>>{
            {plainNode({20, 100}), plainNode({50, 100}), plainNode({35, 130})},
            {plainNode({25, 105}), plainNode({45, 105}), plainNode({35, 120})}};
        // The shape starts with an all-zero box, so its bounds must be derived from the contours
        // once these are set.
        VectorOps::refitBounds(e);
        return e;
    }
    // The text is created with zero width and height, then takes both from the measured box, so
    // the size follows the font in use instead of fixed numbers.
    static DesignElement textFixture() {
        DesignElement e = textElement("A", 120, 100, 0, 0, 20, "sans", false, "engrave");
        e.id = makeId("el");
        e.fill = true;
        const DesignElement fitted = Gcode::textBoxOrigin(e);
        e.w = fitted.w;
        e.h = fitted.h;
        return e;
    }
};

// Positions pass through model-to-view conversion and back, so they are compared within a
// millionth of a unit, not for equality.
bool near(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y) <= 1e-6;
}

Point plus(Point a, double dx, double dy) {
    return {a.x + dx, a.y + dy};
}

// Bundles the workspace, tools, pointer and store with the few actions the checks repeat. It holds
// references only, so the app and store must outlive it.
class NodeRun {
  public:
    NodeRun(PELKORApp& app, AppStore& store)
        : ws(app.workspace()), tools(app.tools()), pointer(app.pointer()), store(store) {}

    void load(std::vector<DesignElement> elements) {
        loadElementsForSelfTest(ws, &pointer, std::move(elements));
    }
    // The selection is set first because the tool is meant to open on the selected shape. Entering
    // is itself an edit: a rect becomes a path here, at the cost of one undo step.
    void enter(const DesignElement& e) {
        ws.setSel({e.id});
        activateDesktopTool(ws, "nodes");
    }
    // Takes model millimetres and converts them, whereas drag takes view coordinates as they are;
    // callers of drag must convert with toView first.
    void click(Point mm) { pointer.simulateClick(ws.toView(mm)); }
    void drag(Point from, Point to) { pointer.simulateDrag(8, from, to); }
    std::vector<PointF> nodes(const DesignElement& e) const {
        return nodePointsOfElement(ws, e.id);
    }
    // An index past the end gives nullopt, so a missing node makes a check fail instead of reading
    // out of bounds.
    std::optional<Point> node(const DesignElement& e, std::size_t i) const {
        const std::vector<PointF> n = nodes(e);
        return i < n.size() ? std::optional(anchorOf(n[i])) : std::nullopt;
    }
    bool editing(const DesignElement& e) const { return tools.shown().nodeElId == e.id; }
    // With no open project the result is empty, which the G-code check rejects separately from an
    // unchanged program.
    std::vector<std::string> program() const {
        const Project* project = ws.project();
        return project != nullptr ? selfTestProgram(store, *project) : std::vector<std::string>{};
    }
    std::size_t undoCount() const { return ws.undoStack().size(); }

    MacWS& ws;
    MacTools& tools;
    MacPointer& pointer;
    AppStore& store;
};

bool nodeAt(const std::optional<Point>& p, Point expected) {
    return p && near(*p, expected);
}

// The window's own tool strip holds an Edit Nodes button that takes clicks.
bool nodesButtonEnabled(PELKORApp& app) {
    MainWindow* window = app.mainWindow();
    if (window == nullptr) {
        return false;
    }
    // The first MacWorkspaceView found decides the answer. isVisibleTo tests visibility relative
    // to the window, so the button counts even if the window itself is not on screen.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (const auto* view = dynamic_cast<const MacWorkspaceView*>(child)) {
            const MacToolStrip* strip = view->toolStrip();
            const QAbstractButton* nodes = strip != nullptr ? strip->button("nodes") : nullptr;
            return nodes != nullptr && nodes->isEnabled() && nodes->isVisibleTo(window);
        }
    }
    return false;
}

// The index of the dragged corner.
std::size_t checkRectangleDrag(NodeRun& run, bool nodesEnabled, const DesignElement& rect,
                               const CheckLines& lines) {
    recordSelfTestCheck(nodesEnabled, "Edit Nodes is enabled in the tool strip", lines);

    run.load({rect});
    run.enter(rect);
    recordSelfTestCheck(run.ws.tool() == "nodes" && run.editing(rect),
                        "strip → Edit Nodes active on the selected rect", lines);
    const std::optional<DesignElement> path = activeProjectElement(run.ws, rect.id);
    // The undo counts here and below are absolute: 1 after the conversion, 2 after the drag. They
    // depend on load leaving an empty undo stack.
    recordSelfTestCheck(
        path && path->type == "path" && run.nodes(rect).size() == 4 && run.undoCount() == 1,
        "rect converted to a 4-node path (1 undo step)", lines);

    const std::vector<std::string> g1 = run.program();
    const std::vector<PointF> before = run.nodes(rect);
    // Finds the corner at x = 80 + 40 = 120, y = 60 + 30 = 90 by position, as the order of the
    // converted nodes is not assumed. Without a match d stays 0, and before[d] is read only when
    // the list is not empty.
    std::size_t d = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (std::abs(before[i].x - 120) <= 1e-6 && std::abs(before[i].y - 90) <= 1e-6) {
            d = i;
            break;
        }
    }
    const Point v = run.ws.toView(before.empty() ? Point{120, 90} : anchorOf(before[d]));
    // The press lands (2, 1) view units off the node and the release at (32, -17), so the pointer
    // travels (30, -18). The node must move by that travel and keep the grab offset, not jump to
    // the cursor; at zoom 3 that is 10 mm in x and 6 mm in y.
    run.drag(plus(v, 2, 1), plus(v, 32, -17));
    const Point expected = run.ws.toModel(plus(v, 30, -18));
    const std::vector<PointF> after = run.nodes(rect);
    const std::optional<Point> moved = run.node(rect, d);
    char label[100];
    std::snprintf(label, sizeof label, "mouse down/drag/up moves node (120,90) → (%.2f,%.2f)",
                  moved ? moved->x : NAN, moved ? moved->y : NAN);
    recordSelfTestCheck(after.size() == 4 && nodeAt(moved, expected), label, lines);
    bool othersKept = after.size() == 4 && before.size() == 4;
    // Every node except the dragged one is compared exactly, since an untouched node has no reason
    // to change even by rounding. Both size tests come first, so the indexing stays in range.
    for (std::size_t i = 0; othersKept && i < 4; ++i) {
        othersKept = i == d || after[i] == before[i];
    }
    recordSelfTestCheck(othersKept, "other nodes unchanged", lines);
    recordSelfTestCheck(run.undoCount() == 2, "node drag = one undo step", lines);

    run.ws.undo();
    const std::vector<PointF> undone = run.nodes(rect);
    recordSelfTestCheck(d < undone.size() && d < before.size() && undone[d] == before[d],
                        "undo restores the node", lines);
    run.ws.redo();
    recordSelfTestCheck(nodeAt(run.node(rect, d), expected), "redo re-applies the drag", lines);

    // Looks the element up in the store, not the workspace, to prove that the edit reached the
    // project held there.
    const Project* stored = run.store.activeProject();
    std::optional<DesignElement> storedRect;
    if (stored != nullptr) {
        for (const DesignElement& e : stored->elements) {
            if (e.id == rect.id) {
                storedRect = e;
            }
        }
    }
    // The first operand matters: two empty optionals compare equal, so an element missing from
    // both places would otherwise pass.
    recordSelfTestCheck(storedRect && storedRect == activeProjectElement(run.ws, rect.id),
                        "edit is in the stored project", lines);
    const std::vector<std::string> g2 = run.program();
    recordSelfTestCheck(
        !g2.empty() && g2 != g1,
        "G-code changes with the edited node (" + std::to_string(g2.size()) + " lines)", lines);
    return d;
}

void checkRectangleClicks(NodeRun& run, const DesignElement& rect, std::size_t d,
                          const CheckLines& lines) {
    const std::vector<PointF> before = run.nodes(rect);
    run.click(before.empty() ? Point{} : anchorOf(before.front()));
    // The undo count is still 2 because the earlier undo was followed by a redo. A plain click
    // must add no step of its own.
    recordSelfTestCheck(run.tools.shown().nodeSel == NodeRef{0, 0} && run.nodes(rect) == before &&
                            run.undoCount() == 2,
                        "click selects a node, nothing changes", lines);

    const std::vector<PointF> now = run.nodes(rect);
    const Point a = now.size() == 4 ? anchorOf(now[d]) : Point{};
    // The modulo wraps to node 0 when d is 3, so the side from the last node back to the first
    // works too.
    const Point b = now.size() == 4 ? anchorOf(now[(d + 1) % 4]) : Point{};
    const Point m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // Clears the remembered tap so that the next click counts as a single one. The click after it
    // deliberately follows without a reset, which makes the pair a double click on the same spot.
    run.pointer.forgetLastTap();
    run.click(m);
    recordSelfTestCheck(run.tools.shown().nodeSeg.has_value() && !run.tools.shown().nodeSel,
                        "click on a segment selects the segment", lines);

    run.click(m);
    const std::vector<PointF> inserted = run.nodes(rect);
    recordSelfTestCheck(inserted.size() == 5 &&
                            std::any_of(inserted.begin(), inserted.end(),
                                        [m](const PointF& p) { return near(anchorOf(p), m); }) &&
                            run.tools.shown().nodeSel.has_value(),
                        "double-click on a segment inserts a node", lines);

    // The insertion left the new node selected, so this delete takes the path from 5 nodes back to
    // 4. The second call then runs with no node selected and must leave the shape alone.
    run.ws.deleteSelection();
    recordSelfTestCheck(run.nodes(rect).size() == 4 && activeProjectElement(run.ws, rect.id),
                        "Delete removes the selected node", lines);
    run.ws.deleteSelection();
    recordSelfTestCheck(activeProjectElement(run.ws, rect.id) && run.nodes(rect).size() == 4,
                        "Delete with no node selected does not delete the shape", lines);

    run.tools.exitTool();
    recordSelfTestCheck(
        run.ws.tool() == "select" && run.ws.sel() == IdSet{rect.id} && !run.tools.shown().nodeElId,
        "Esc exits to Select, shape stays selected", lines);
}

// The larger distance of the outline from the test ellipse (centre (100, 73), semi-axes 15 and
// 8, turned 30°), in the sense of rotation that fits better.
double rotatedEllipseDeviation(const DesignElement& element) {
    const std::vector<VectorOps::Contour> contours = VectorOps::outline(element);
    const double c = 0.8660254037844387;
    const double s = 0.49999999999999994;
    // An outline without points scores 99, far above the 0.1 limit, so it cannot pass as a perfect
    // fit.
    double first = contours.empty() || contours.front().pts.empty() ? 99 : 0;
    double second = first;
    if (!contours.empty()) {
        // Each point is turned back by 30° and scaled by the semi-axes, so a point on the ellipse
        // has length 1. The excess times 8 approximates millimetres: 0.1 mm beyond the short axis
        // gives 8.1 / 8 - 1 = 0.0125, times 8 = 0.1. At the long axis the same gap reads only
        // about 0.053.
        for (Point p : contours.front().pts) {
            const double dx = p.x - 100;
            const double dy = p.y - 73;
            first = std::max(
                first, std::abs(std::hypot((dx * c + dy * s) / 15, (dy * c - dx * s) / 8) - 1) * 8);
            second = std::max(
                second,
                std::abs(std::hypot((dx * c - dy * s) / 15, (dx * s + dy * c) / 8) - 1) * 8);
        }
    }
    return std::min(first, second);
}

void checkEllipse(NodeRun& run, const DesignElement& ellipse, const CheckLines& lines) {
    zoomAndCenterForSelfTest(run.ws, 100, 75, 5.5);
    // The outline is taken from the untouched fixture, giving a reference that the conversion to a
    // path cannot influence.
    const std::vector<VectorOps::Contour> outline = VectorOps::outline(ellipse);
    const std::vector<Point> polygon = outline.empty() ? std::vector<Point>{} : outline.front().pts;
    run.load({ellipse});
    const Point start = polygon.empty() ? Point{100, 73} : polygon.front();
    // Two clicks on the same outline point form the double click. Select is the active tool at
    // this stage, as checkRectangleClicks ended by leaving the node tool.
    run.click(start);
    run.click(start);
    recordSelfTestCheck(run.ws.tool() == "nodes" && run.editing(ellipse),
                        "double-click a shape in Select mode → Edit Nodes", lines);

    const std::vector<PointF> nodes = run.nodes(ellipse);
    const std::optional<DesignElement> path = activeProjectElement(run.ws, ellipse.id);
    const double deviation = path ? rotatedEllipseDeviation(*path) : 99;
    // A node counts as smooth only when it has both coordinates of its incoming and its outgoing
    // handle. all_of is true for an empty list, so the check below also demands exactly 4 nodes.
    const bool smooth = std::all_of(nodes.begin(), nodes.end(),
                                    [](const PointF& p) { return p.ix && p.iy && p.ox && p.oy; });
    char label[200];
    std::snprintf(label, sizeof label,
                  "rotated ellipse → path, rotation baked, 4 smooth Bezier nodes on the same "
                  "ellipse (max %.3f mm off, was %d polyline pts)",
                  deviation, static_cast<int>(polygon.size()));
    recordSelfTestCheck(path && path->type == "path" && path->rotation == 0 && nodes.size() == 4 &&
                            smooth && deviation < 0.1,
                        label, lines);
    recordSelfTestCheck(std::all_of(nodes.begin(), nodes.end(),
                                    [&](const PointF& p) {
                                        return distanceToPolygon(polygon, anchorOf(p)) < 0.03;
                                    }),
                        "every node lies on the rotated outline (< 0.03 mm)", lines);

    // With 4 nodes this picks index 1. At zoom 5.5 the drag of (-20, 25) view units comes to about
    // 3.6 mm by 4.5 mm.
    const std::size_t k = nodes.size() / 3;
    const Point v = run.ws.toView(k < nodes.size() ? anchorOf(nodes[k]) : Point{});
    run.drag(v, plus(v, -20, 25));
    recordSelfTestCheck(nodeAt(run.node(ellipse, k), run.ws.toModel(plus(v, -20, 25))),
                        "drag at 5.5× zoom lands under the cursor", lines);
}

void checkHitTest(NodeRun& run, const Fixtures& f, const CheckLines& lines) {
    zoomAndCenterForSelfTest(run.ws, 100, 75, 3);
    run.load({f.triangle, f.bigRect});
    run.ws.setTool("nodes");
    // The point is on the triangle's top edge but also inside the big rect, which spans 50 to 150
    // by 40 to 110. The general hit test returns the rect, so the click that follows shows that
    // the node tool goes by outlines instead.
    const std::optional<DesignElement> hit = run.ws.hitTest({100, 60});
    recordSelfTestCheck(hit && hit->id == f.bigRect.id,
                        "(bounding-box hit would pick the big rect)", lines);

    run.click({100, 60});
    recordSelfTestCheck(run.editing(f.triangle) && run.nodes(f.triangle).size() == 3,
                        "click on the triangle's edge edits the triangle (3 nodes)", lines);
    // Inside the big rect but 10 mm from its nearest edge, so for the node tool this is empty
    // space.
    run.click({70, 100});
    recordSelfTestCheck(!run.tools.shown().nodeElId && run.ws.sel().empty(),
                        "click on empty area leaves the shape", lines);
    run.click({150, 70});
    const std::optional<DesignElement> big = activeProjectElement(run.ws, f.bigRect.id);
    recordSelfTestCheck(run.editing(f.bigRect) && big && big->type == "path",
                        "click on the big rect's edge edits it", lines);
}

void checkShapeKinds(NodeRun& run, const Fixtures& f, const CheckLines& lines) {
    run.load({f.line, f.hexagon, f.twoContours, f.text});
    // The elements are held by reference, not copied; the fixtures outlive the table.
    const struct {
        const DesignElement& element;
        std::size_t count;
        const char* name;
    } kinds[] = {{f.line, 2, "line"},
                 {f.hexagon, 6, "polygon"},
                 {f.twoContours, 6, "imported SVG path (2 contours)"}};
    for (const auto& kind : kinds) {
        run.enter(kind.element);
        const std::size_t n = run.nodes(kind.element).size();
        recordSelfTestCheck(run.editing(kind.element) && n == kind.count,
                            std::string(kind.name) + ": " + std::to_string(n) + " nodes", lines);
        run.tools.exitTool();
    }

    run.enter(f.text);
    const std::size_t n = run.nodes(f.text).size();
    const std::optional<DesignElement> text = activeProjectElement(run.ws, f.text.id);
    // The glyph's node count depends on the font, so only a lower bound is checked. The text data
    // must be gone as well as the type changed.
    recordSelfTestCheck(
        run.editing(f.text) && text && text->type == "path" && !text->text && n >= 6,
        "text → path, " + std::to_string(n) + " nodes", lines);
    run.tools.exitTool();

    // The loop above already converted the line, so its end node can be read before the tool is
    // entered again.
    const std::optional<Point> p1 = run.node(f.line, 1);
    run.enter(f.line);
    const Point v = run.ws.toView(p1.value_or(Point{}));
    run.drag(v, plus(v, 10, 0));
    const std::optional<Point> moved = run.node(f.line, 1);
    // Only x is compared: 10 view units divided by the scale, about 3.33 mm at zoom 3.
    recordSelfTestCheck(p1 && moved && std::abs(moved->x - p1->x - 10 / run.ws.scale()) < 1e-6,
                        "open line end node drags", lines);
    run.tools.exitTool();
}

}  // namespace

void nodeSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    const CheckLines lines = newCheckLines();
    const std::optional<SelfTestWorkspaceSnapshot> snapshot =
        beginPointerSelfTest(context, {100, 75}, 3);
    // Without a snapshot there is no state to hand to the closing step, so no check runs.
    if (!snapshot) {
        return;
    }
    NodeRun run(app, context.store());
    const Fixtures f;

    const std::size_t d = checkRectangleDrag(run, nodesButtonEnabled(app), f.rect, lines);
    checkRectangleClicks(run, f.rect, d, lines);
    checkEllipse(run, f.ellipse, lines);
    checkHitTest(run, f, lines);
    checkShapeKinds(run, f, lines);

    // Builds the closing scene: a rotated rect with one corner pulled out, beside an ellipse. No
    // check is recorded here, and a missing corner just skips the drag.
    run.load({f.shotRect, f.shotEllipse});
    zoomAndCenterForSelfTest(ws, 108, 68, 6);
    run.enter(f.shotRect);
    const std::optional<Point> corner = run.node(f.shotRect, 2);
    if (corner) {
        const Point v = ws.toView(*corner);
        run.drag(v, plus(v, 40, -30));
    }
    app.pointer().setTestModifiers(std::nullopt);
    // Runs after this function has returned, so it copies the snapshot and the lines. The context
    // is captured by reference and must still exist when the 1200 ms have passed.
    context.runAfter("mac-nodes", Millis(1200), [&context, snapshot = *snapshot, lines] {
        finishPointerSelfTest(context, snapshot, lines, false, "node", "node-selftest.txt");
    });
}

}  // namespace pelkor
