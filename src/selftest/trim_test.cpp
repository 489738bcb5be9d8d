// trim_test.cpp - The Trim tool on the open workspace: the hovered piece between crossings, a
// click, a drag, a shape without crossings, hover speed over 180 shapes and Esc (15 checks);
// "mac-trim", then "trim-selftest.txt".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/element_offset.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/pointer_self_test.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// Compares by straight-line distance, not per axis. Crossing points are computed in floating
// point, so an exact comparison could miss (80, 30) by a rounding error.
bool near(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y) <= 1e-6;
}

// A missing point prints as "-", so a check's label can still be built when the highlight is
// empty.
std::string describePoint(const std::optional<Point>& p) {
    return p ? "(" + describeNumber(p->x) + ", " + describeNumber(p->y) + ")" : "-";
}

// Drives the Trim tool the way a user would. Positions are given in workspace millimetres and
// converted with toView at the moment of each call, so a zoom between two calls is taken into
// account. It holds references only and must not outlive the application.
class TrimRun {
  public:
    explicit TrimRun(PELKORApp& app)
        : ws(app.workspace()), tools(app.tools()), pointer(app.pointer()) {}

    // The tool is chosen after the load, so the pointer calls that follow act as Trim. The checks
    // count undo steps from zero after this call.
    void install(std::vector<DesignElement> elements) {
        loadElementsForSelfTest(ws, &pointer, std::move(elements));
        ws.setTool("trim");
    }
    void hover(Point mm) { pointer.hover(ws.toView(mm)); }
    void click(Point mm) { pointer.simulateClick(ws.toView(mm)); }
    // A reference, not a copy: a caller that needs the old piece after another pointer event must
    // copy it first, as checkHovers does into h1.
    const std::vector<Point>& highlight() const { return tools.shown().trimHover; }
    // Returns a copy. Without a project the list is empty, so the checks on it fail in the report
    // instead of reading through a null pointer.
    std::vector<DesignElement> elements() const {
        const Project* project = ws.project();
        return project != nullptr ? project->elements : std::vector<DesignElement>{};
    }
    std::vector<std::string> types() const {
        std::vector<std::string> types;
        for (const DesignElement& e : elements()) {
            types.push_back(e.type);
        }
        return types;
    }
    std::size_t undoCount() const { return ws.undoStack().size(); }

    MacWS& ws;
    MacTools& tools;
    MacPointer& pointer;
};

// Rectangle a covers x 20 to 80 and y 20 to 60, b covers x 50 to 110 and y 30 to 70. Their
// outlines cross at (80, 30) and (50, 60), and the points and lengths expected below follow from
// these numbers. One instance must serve the whole run, because ids and whole elements are
// compared with it.
struct Fixtures {
    DesignElement a = newSelfTestShape("rect", 20, 20, 60, 40);
    DesignElement b = newSelfTestShape("rect", 50, 30, 60, 40);
};

// Fills h1 with the piece highlighted at (80, 45), which checkClick later compares with the
// highlight after the trim. On return the pointer rests on the outer part of a.
void checkHovers(TrimRun& run, const Fixtures& f, std::vector<Point>& h1, const CheckLines& lines) {
    run.hover({80, 45});
    h1 = run.highlight();
    const std::optional<Point> first = h1.empty() ? std::nullopt : std::optional(h1.front());
    const std::optional<Point> last = h1.empty() ? std::nullopt : std::optional(h1.back());
    // The piece may run in either direction, so both orders of its ends pass. The size test comes
    // first and keeps the empty optionals from being dereferenced.
    const bool ends = h1.size() >= 2 && ((near(*first, {80, 30}) && near(*last, {50, 60})) ||
                                         (near(*first, {50, 60}) && near(*last, {80, 30})));
    recordSelfTestCheck(ends,
                        "hover highlights exactly the piece between the crossings: " +
                            describePoint(first) + " … " + describePoint(last),
                        lines);
    // all_of holds for an empty list, so it is the ends check above that rejects a missing
    // highlight. The bounds are the left and top edges of b with a little slack for rounding.
    recordSelfTestCheck(
        std::all_of(h1.begin(), h1.end(),
                    [](Point p) { return p.x >= 49.999999999 && p.y >= 29.999999999; }),
        "highlighted piece lies inside the other shape", lines);
    recordSelfTestCheck(run.elements() == std::vector{f.a, f.b}, "hover changes nothing", lines);

    // This point lies on the left edge of a, outside b. The piece there must contain the corner
    // (20, 20), which the inner piece lacks, and no point well inside b. The crossings themselves
    // don't count as inside: (80, 30) fails the y test and (50, 60) the x test.
    run.hover({20, 40});
    const std::vector<Point>& outer = run.highlight();
    const bool corner = std::any_of(outer.begin(), outer.end(), [](Point p) {
        return near(p, {20, 20});
    });
    const bool inside = std::any_of(outer.begin(), outer.end(),
                                    [](Point p) { return p.x > 50.001 && p.y > 30.001; });
    recordSelfTestCheck(corner && !inside,
                        "hovering the outer part highlights the piece between the same "
                        "crossings, outside the other shape (" +
                            std::to_string(outer.size()) + " pts)",
                        lines);
}

// The element that kept A's id, else the first that is not B.
std::optional<DesignElement> trimmedShape(const TrimRun& run, const Fixtures& f) {
    const std::vector<DesignElement> elements = run.elements();
    auto at = std::find_if(elements.begin(), elements.end(),
                           [&](const DesignElement& e) { return e.id == f.a.id; });
    // Reached when no element carries the id of a any more, so a trim that gives its result a new
    // id is still found.
    if (at == elements.end()) {
        at = std::find_if(elements.begin(), elements.end(),
                          [&](const DesignElement& e) { return e.id != f.b.id; });
    }
    return at != elements.end() ? std::optional(*at) : std::nullopt;
}

// Expects the state right after a single click on a freshly loaded pair; t is the trimmed shape
// and h1 the piece highlighted before the click.
void checkClick(TrimRun& run, const DesignElement& t, const std::vector<Point>& h1,
                const CheckLines& lines) {
    recordSelfTestCheck(t.type == "polyline" && isOpenPath(t),
                        "click: the closed rect becomes an open path", lines);
    recordSelfTestCheck(run.elements().size() == 2 && run.undoCount() == 1,
                        "one undo step per click (" + std::to_string(run.undoCount()) + ")", lines);
    // The pointer still rests where the piece was cut away, so the highlight must be gone or show
    // something else.
    recordSelfTestCheck(run.highlight().empty() || run.highlight() != h1,
                        "highlight refreshed after the trim", lines);
    const std::vector<VectorOps::Contour> contours = VectorOps::outline(t);
    // The outline of a measures 2 · (60 + 40) = 200. The removed piece runs from (80, 30) to the
    // corner (80, 60) and on to (50, 60), 30 + 30 = 60, which leaves 140. Without a contour the
    // length is 0 and the check fails.
    const double length = contours.empty() ? 0 : VectorOps::contourLength(contours.front().pts);
    char label[120];
    std::snprintf(label, sizeof label,
                  "remaining length %.3f = 200 − 60 (the piece inside the other shape)", length);
    recordSelfTestCheck(std::abs(length - 140) < 1e-6, label, lines);
}

// Every contour, closed ones with their closing stretch, has 2 points and 0.05 mm at least.
bool noTinyFragments(const std::vector<DesignElement>& elements) {
    for (const DesignElement& e : elements) {
        for (const VectorOps::Contour& c : VectorOps::outline(e)) {
            std::vector<Point> pts = c.pts;
            if (c.closed && !pts.empty()) {
                pts.push_back(pts.front());
            }
            if (pts.size() < 2 || VectorOps::contourLength(pts) < 0.05) {
                return false;
            }
        }
    }
    return true;
}

// Must follow the click in trimSelfTest, because its first step undoes exactly that trim.
void checkDragAndCrossless(TrimRun& run, const Fixtures& f, const CheckLines& lines) {
    run.ws.undo();
    recordSelfTestCheck(run.elements() == std::vector{f.a, f.b}, "undo restores both shapes",
                        lines);

    // Empties the history so that the single undo step counted below can only come from the drag.
    run.ws.clearHistory();
    // The drag starts on the right edge of a, inside b, and ends on the edge y = 30 of b, inside
    // a. Each shape loses a piece, so both must end up as polylines.
    run.pointer.simulateDrag(12, run.ws.toView({80, 45}), run.ws.toView({65, 30}));
    const std::vector<std::string> types = run.types();
    const bool allOpen = std::all_of(types.begin(), types.end(),
                                     [](const std::string& t) { return t == "polyline"; });
    recordSelfTestCheck(allOpen && run.undoCount() == 1,
                        "drag across trims both touched pieces, one undo step (" +
                            describeList(types) + ", undo " + std::to_string(run.undoCount()) + ")",
                        lines);
    recordSelfTestCheck(noTinyFragments(run.elements()), "no tiny leftover fragments", lines);

    run.ws.undo();
    recordSelfTestCheck(run.elements() == std::vector{f.a, f.b},
                        "undo of the drag restores everything", lines);

    // The circle spans x 150 to 170 and b ends at x 110, so nothing crosses it. The click at (170,
    // 30) hits its rightmost point, which makes this a hit without crossings and not a miss.
    const DesignElement c = newSelfTestShape("ellipse", 150, 20, 20, 20);
    run.install({f.a, f.b, c});
    run.click({170, 30});
    recordSelfTestCheck(run.elements().size() == 3 && run.undoCount() == 0,
                        "no crossings: no change, no undo entry", lines);
}

void checkSpeedAndEsc(TrimRun& run, const CheckLines& lines) {
    std::vector<DesignElement> grid;
    // 15 × 12 = 180 rectangles of 20 × 17 at a pitch of 18 × 15, so direct neighbours overlap by 2
    // mm and the tool has many crossings to search.
    for (int i = 0; i < 15; ++i) {
        for (int j = 0; j < 12; ++j) {
            grid.push_back(newSelfTestShape("rect", 18.0 * i, 15.0 * j, 20, 17));
        }
    }
    run.install(std::move(grid));
    const double s = run.ws.scale();
    const Point o = run.ws.offset();
    const double b = run.ws.bedH();
    const auto start = std::chrono::steady_clock::now();
    // x cycles through 19, 37, 55, 73 and 91, so no two hovers in a row share a position. Each
    // lies 1 mm from two vertical edges; 19, for example, sits between the edges at 18 and 20.
    for (int k = 0; k < 20; ++k) {
        const double x = 19 + 18.0 * (k % 5);
        run.pointer.hover(Point{o.x + x * s, o.y + (b - 8) * s});
    }
    const double t20 =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        20;
    char label[80];
    std::snprintf(label, sizeof label, "180 shapes: %.1f ms per hover", t20);
    // The highlight must not be empty, so hovers that find nothing can't pass merely by being
    // quick.
    recordSelfTestCheck(t20 < 60 && !run.highlight().empty(), label, lines);

    run.tools.exitTool();
    recordSelfTestCheck(run.ws.tool() == "select" && run.highlight().empty(), "Esc exits Trim",
                        lines);
}

}  // namespace

// The phases depend on their order: hovers, click, drag, speed and Esc each start from what the
// one before left behind. Once a snapshot exists, both ways out hand it to finishPointerSelfTest,
// at once when the trimmed shape is missing and otherwise after the picture.
void trimSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    const CheckLines lines = newCheckLines();
    const std::optional<SelfTestWorkspaceSnapshot> snapshot =
        beginPointerSelfTest(context, {70, 50}, 4);
    if (!snapshot) {
        return;
    }
    TrimRun run(app);
    const Fixtures f;
    run.install({f.a, f.b});

    std::vector<Point> h1;
    checkHovers(run, f, h1, lines);
    // checkHovers left the pointer at (20, 40), so it returns to the inner piece before the click.
    run.hover({80, 45});
    run.click({80, 45});
    const std::optional<DesignElement> t = trimmedShape(run, f);
    if (!t) {
        recordSelfTestCheck(false, "trimmed shape missing (" + describeList(run.types()) + ")",
                            lines);
        finishPointerSelfTest(context, *snapshot, lines, false, "trim", "trim-selftest.txt");
        return;
    }
    checkClick(run, *t, h1, lines);
    checkDragAndCrossless(run, f, lines);
    checkSpeedAndEsc(run, lines);

    // The speed check left the grid loaded and Trim closed, so the pair is installed again for the
    // picture. The view centres on (65, 45), the middle of the overlap, and the hover comes after
    // the zoom because its view position depends on it.
    run.install({f.a, f.b});
    zoomAndCenterForSelfTest(ws, 65, 45, 6);
    run.hover({80, 45});
    app.pointer().setTestModifiers(std::nullopt);
    context.store().setFlash(std::nullopt);  // the crossless click's notice would cover the shot
    // The callback runs after this function has returned, so it keeps its own copies of the
    // snapshot and lines. The context is held by reference and must still exist then.
    context.runAfter("mac-trim", Millis(1200), [&context, snapshot = *snapshot, lines] {
        finishPointerSelfTest(context, snapshot, lines, false, "trim", "trim-selftest.txt");
    });
}

}  // namespace pelkor
