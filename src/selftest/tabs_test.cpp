// tabs_test.cpp - Holding tabs through the whole chain: the Tabs tool with the pointer and the
// Delete key, Add Tabs, the gaps in the G-code, the layer switches, scaling, the project file
// and a curve (21 checks); "mac-tabs", then "tabs-selftest.txt".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/files/project_file.h"
#include "app/store/app_store.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/tools/holding_tab_tool.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop/shell/pelkor_app.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "platform/error.h"
#include "selftest/model/cut_checks.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_utilities.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/pointer_self_test.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

DesignElement fixture(std::string_view type, double x, double y, double w, double h) {
    DesignElement e = newSelfTestShape(type, x, y, w, h);
    e.layer = 0;  // the test layer's switches apply to it
    return e;
}

// A circle of radius 20 about (160, 40) as one closed curve, tabs a quarter turn apart.
DesignElement curveFixture() {
    // The box given here is only a start; the outline comes from the curve set below.
    DesignElement k = fixture("path", 0, 0, 40, 30);
    k.bez = std::vector<std::vector<PointF>>{
        VectorOps::ellipseBez(Rect{140, 20, 40, 40}, Affine::identity())};
    // Must follow the assignment of bez, because it brings the rest of the element in line with
    // the new curve.
    VectorOps::rebuildFromBez(k);
    // Tab positions are fractions of the outline, so 0.125 and 0.625 lie half the outline apart,
    // on opposite sides of the circle.
    k.tabs = std::vector<double>{0.125, 0.625};
    k.tabWidth = 1;
    return k;
}

// One plain line layer with index 0, matching the layer of the fixtures. The two tab switches
// start unset; checkGcode later gives them explicit values.
LayerParams testLayer() {
    return LayerParams{.index = 0,
                       .mode = "line",
                       .speed = 800,
                       .power = 60,
                       .minPower = 0,
                       .passes = 1,
                       .interval = 0.1,
                       .output = true,
                       .show = true,
                       .air = false,
                       .tabsOn = std::nullopt,
                       .tabSkipInner = std::nullopt};
}

bool near(Point a, Point b, double tolerance = 1e-6) {
    return std::hypot(a.x - b.x, a.y - b.y) <= tolerance;
}

std::size_t countStarting(const std::vector<std::string>& lines, std::string_view prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [prefix](const std::string& l) { return l.starts_with(prefix); }));
}

// The lines of the outer shape's block: after its header, up to the next comment that is not
// a tab-gap note.
std::vector<std::string> outerBlock(const std::vector<std::string>& lines) {
    // The header is found by its count of six tabs, which the outer rectangle has only after the
    // 50 mm spacing step. The inner one has two then, so it cannot be taken by mistake. Without a
    // match the block stays empty and the checks on it fail.
    auto at = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.starts_with("; rect cut tabs=6"); });
    std::vector<std::string> block;
    if (at == lines.end()) {
        return block;
    }
    for (++at; at != lines.end(); ++at) {
        if (at->starts_with("; ") && !at->starts_with("; tab gaps")) {
            break;
        }
        block.push_back(*at);
    }
    return block;
}

// Bundles the parts of the app that the checks drive and reads results back from the active
// project. The fixtures are copies from before loading and serve only for their ids, so every
// getter looks the element up again. It holds references, so the app must outlive it.
class TabsRun {
  public:
    explicit TabsRun(const SelfTestContext& context)
        : store(context.store()),
          ws(context.app().workspace()),
          tools(context.app().tools()),
          pointer(context.app().pointer()) {}

    std::optional<DesignElement> now(const DesignElement& e) const {
        return activeProjectElement(ws, e.id);
    }
    // A missing element and an element without tabs both give an empty list.
    std::vector<double> tabs(const DesignElement& e) const {
        const std::optional<DesignElement> el = now(e);
        return el && el->tabs ? *el->tabs : std::vector<double>{};
    }
    std::optional<double> tabWidth(const DesignElement& e) const {
        const std::optional<DesignElement> el = now(e);
        return el ? el->tabWidth : std::nullopt;
    }
    // Turns a fraction of the outline into a point on the element as it is now, so the same
    // fraction gives another point after a resize.
    std::optional<Point> tabPoint(const DesignElement& e, double t) const {
        const std::optional<DesignElement> el = now(e);
        return el ? outlinePointOfElement(*el, t) : std::nullopt;
    }
    // The points of the element's present tabs, missing ones dropped.
    std::vector<Point> tabPoints(const DesignElement& e) const {
        std::vector<Point> points;
        for (double t : tabs(e)) {
            if (const std::optional<Point> p = tabPoint(e, t)) {
                points.push_back(*p);
            }
        }
        return points;
    }
    void click(Point mm) {
        // The steps click in quick succession, and without this two of them could be taken for a
        // double click.
        pointer.forgetLastTap();
        // Positions in the checks are in millimetres and are converted with the current zoom, so a
        // change of scale between steps does no harm.
        pointer.simulateClick(ws.toView(mm));
    }
    void hover(Point mm) { pointer.hover(ws.toView(mm)); }
    void select(const std::vector<const DesignElement*>& elements) {
        IdSet ids;
        for (const DesignElement* e : elements) {
            ids.insert(e->id);
        }
        ws.setSel(std::move(ids));
    }
    void addTabsByCount(double count) {
        tools.update([count](ToolsShown& s) {
            s.tbMode = "count";
            s.tbCount = count;
        });
        // The settings are read after the update, because addTabs takes the mode and count from
        // what it is handed. It works on the current selection, so call select first.
        addTabs(ws, tools.shown());
    }
    // The first layer record of the active project changed, written back and announced.
    void editFirstLayer(const std::function<void(LayerParams&)>& change) {
        // Does nothing without a project or a layer, since front() on an empty list is undefined.
        const Project* project = ws.project();
        if (project == nullptr || !project->layers || project->layers->empty()) {
            return;
        }
        // The project is only readable through the workspace, so a copy is changed and handed back
        // to the store. The workspace is told separately.
        Project changed = *project;
        change(changed.layers->front());
        store.updateProject(std::move(changed));
        ws.announceChange(WsChange::Project);
    }
    std::vector<std::string> program() const {
        const Project* project = ws.project();
        return project != nullptr ? selfTestProgram(store, *project) : std::vector<std::string>{};
    }
    void setWidth(const DesignElement& e, double width) {
        ws.edit(false, [&](Project& p) { setElementWidth(p, e.id, width); });
    }
    std::size_t undoCount() const { return ws.undoStack().size(); }

    AppStore& store;
    MacWS& ws;
    MacTools& tools;
    MacPointer& pointer;
};

// The second rectangle lies wholly inside the first, which makes it the inner shape for the skip
// test. The outlines are 320 mm and 80 mm long, which the spacing step relies on.
struct Fixtures {
    DesignElement t1 = fixture("rect", 20, 20, 100, 60);
    DesignElement t2 = fixture("rect", 50, 40, 20, 20);
};

// The steps form a chain, each starting from the tab that the last one left, so their order
// matters. The undo counts hold only if the history was empty at the start.
void checkPointerSteps(TabsRun& run, const Fixtures& f, const CheckLines& lines) {
    recordSelfTestCheck(run.ws.tool() == "tabs", "Tabs tool active", lines);

    // The point lies 0.5 mm above the bottom edge at y 20, so the hover mark must be pulled down
    // onto the edge.
    run.hover({70, 20.5});
    const std::optional<Point> hover = run.tools.shown().tabHover;
    recordSelfTestCheck(hover && near(*hover, {70, 20}), "hover snaps to the outline", lines);

    run.click({70, 20.5});
    recordSelfTestCheck(
        run.tabs(f.t1).size() == 1 && run.tabWidth(f.t1) == 0.5 && run.undoCount() == 1,
        "click on an outline adds a tab (width 0.5 mm, one undo step)", lines);

    const std::vector<double> first = run.tabs(f.t1);
    const std::optional<Point> placed = run.tabPoint(f.t1, first.empty() ? -1 : first.front());
    recordSelfTestCheck(placed && near(*placed, {70, 20}), "tab sits where clicked", lines);

    // The end point is 1.5 mm off the edge, so the tab must land at (95,20), the nearest place on
    // its outline. The undo count of 2 is one step for the click and one for the whole drag.
    run.pointer.simulateDrag(10, run.ws.toView({70, 20}), run.ws.toView({95, 21.5}));
    const std::vector<Point> moved = run.tabPoints(f.t1);
    recordSelfTestCheck(run.tabs(f.t1).size() == 1 && moved.size() == 1 &&
                            near(moved.front(), {95, 20}) && run.undoCount() == 2,
                        "dragging moves the tab along its outline (one undo step)", lines);

    // Hits the tab where the drag left it. The outline is empty afterwards, so the next click must
    // give exactly one tab.
    run.click({95, 20});
    recordSelfTestCheck(run.tabs(f.t1).empty(), "click on a tab removes it", lines);

    run.click({20.4, 50});
    recordSelfTestCheck(run.tabs(f.t1).size() == 1 && run.tools.shown().tabSel.has_value(),
                        "new tab on the left edge is selected", lines);

    // With a tab selected, deletion must take the tab; both shapes have to remain in the project.
    run.ws.deleteSelection();
    const Project* project = run.ws.project();
    recordSelfTestCheck(
        run.tabs(f.t1).empty() && project != nullptr && project->elements.size() == 2,
        "Delete removes the selected tab, not the shape", lines);

    // Leaves one tab on the outer shape, which the automatic tabs must then replace.
    run.ws.undo();
    recordSelfTestCheck(run.tabs(f.t1).size() == 1, "undo brings the tab back", lines);
}

void checkAddTabs(TabsRun& run, const Fixtures& f, const CheckLines& lines) {
    run.select({&f.t1, &f.t2});
    // Clearing is on, so the tab left by the pointer steps must not be added to the four new ones.
    // The width of 1 mm likewise takes the place of the earlier 0.5 mm.
    run.tools.update([](ToolsShown& s) {
        s.tbWidth = 1;
        s.tbClear = true;
        s.tbSkipInner = false;
    });
    run.addTabsByCount(4);
    recordSelfTestCheck(
        run.tabs(f.t1).size() == 4 && run.tabs(f.t2).size() == 4 && run.tabWidth(f.t1) == 1,
        "Auto Tabs (count 4): 4 tabs per shape, width 1 mm, existing replaced", lines);

    // Tabs at the same place share a key and collapse in the set, so four keys mean four different
    // places.
    std::set<std::string> keys;
    for (const Point& p : run.tabPoints(f.t1)) {
        keys.insert(tabPointKey(p));
    }
    recordSelfTestCheck(keys.size() == 4, "auto tabs are spread around the outline", lines);

    // At one tab every 50 mm, 320 mm gives 6.4 and 80 mm gives 1.6, and the expected counts are 6
    // and 2, the nearest whole numbers. Clearing is still on, so the four tabs per shape are
    // replaced. checkGcode builds on these eight.
    run.tools.update([](ToolsShown& s) {
        s.tbMode = "spacing";
        s.tbSpacing = 50;
    });
    addTabs(run.ws, run.tools.shown());
    const std::size_t n1 = run.tabs(f.t1).size();
    const std::size_t n2 = run.tabs(f.t2).size();
    recordSelfTestCheck(n1 == 6 && n2 == 2,
                        "Auto Tabs (every 50 mm): 320 mm → 6, 80 mm → 2 (" + std::to_string(n1) +
                            ", " + std::to_string(n2) + ")",
                        lines);
}

void checkGcode(TabsRun& run, const Fixtures& f, const CheckLines& lines) {
    // The points are taken once and used again after the layer changes, because the switches do
    // not move the tabs.
    std::vector<Point> points = run.tabPoints(f.t1);
    const std::vector<Point> inner = run.tabPoints(f.t2);
    points.insert(points.end(), inner.begin(), inner.end());

    std::vector<std::string> program = run.program();
    const double closest = closestCutDistance(program, points);
    char label[120];
    std::snprintf(label, sizeof label,
                  "G-code: no burning within ±0.5 mm of any of the 8 tabs (closest %.3f mm)",
                  closest);
    // A tab 1 mm wide keeps the laser off for 0.5 mm on either side of its centre; the limit of
    // 0.499 leaves room for rounding in the program text. Each of the two shapes has its own gap
    // note.
    recordSelfTestCheck(countStarting(program, "; tab gaps") == 2 && closest >= 0.499, label,
                        lines);

    const std::vector<std::string> block = outerBlock(program);
    // Six gaps cut a closed outline into six pieces, each begun by one G0. A piece that goes round
    // a corner needs more than one G1, hence at least six.
    recordSelfTestCheck(countStarting(block, "G0") == 6 && countStarting(block, "G1") >= 6,
                        "outer shape: 6 pieces, each starts with a laser-off G0 jump across its "
                        "gap",
                        lines);

    // With tabs off the cut must run straight through the tab points, so the closest distance
    // drops to almost zero. The points were collected earlier and are still valid.
    run.editFirstLayer([](LayerParams& l) { l.tabsOn = false; });
    program = run.program();
    recordSelfTestCheck(
        countStarting(program, "; tab gaps") == 0 && closestCutDistance(program, points) < 1e-6,
        "layer Tabs switch off: full outline burned, tabs kept in the file", lines);
    // The layer switch changes only the program; the six positions stay on the element.
    recordSelfTestCheck(run.tabs(f.t1).size() == 6, "tabs still stored on the shape", lines);

    // Tabs have to be switched on again here, or there would be no gaps at all and skipping the
    // inner shape would show nothing.
    run.editFirstLayer([](LayerParams& l) {
        l.tabsOn = true;
        l.tabSkipInner = true;
    });
    program = run.program();
    recordSelfTestCheck(countStarting(program, "; tab gaps") == 1,
                        "Skip inner shapes: only the outer shape keeps its gaps", lines);
}

// The project's tabs, widths and layers against those of its own file, encoded and read back.
void checkScaleAndFile(TabsRun& run, const Fixtures& f, const CheckLines& lines) {
    run.ws.resetFirstLayerTabSkip(false);
    // Only the width changes, from 100 to 150 mm. Tabs stored as plain positions would be left off
    // the new right edge, while fractions move with the outline.
    run.setWidth(f.t1, 150);
    recordSelfTestCheck(allOnRectOutline(run.tabPoints(f.t1)),
                        "after scaling, tabs stay on the outline (stored as fractions)", lines);

    // The width goes back to 100 mm, so the later steps find the rectangle in its first size.
    run.setWidth(f.t1, 100);
    const Project* project = run.ws.project();
    std::optional<Project> decoded;
    if (project != nullptr) {
        try {
            const std::filesystem::path imports = run.store.importsFolder();
            // The project goes through the encoder and decoder in memory, with the same imports
            // folder on both sides.
            std::optional<PKProjectFile::Decoded> read =
                PKProjectFile::decode(PKProjectFile::encode(*project, imports), imports);
            if (read && !read->projects.empty()) {
                decoded = std::move(read->projects.front());
            }
        } catch (const Error&) {
        }
    }
    // Covers a missing project, a thrown Error and a file without projects alike. The failure is
    // written as a line of its own and the comparison skipped; past this point project is not
    // null, because decoded is set only when there was one.
    if (!decoded) {
        lines->push_back("FAIL save / load failed");
        return;
    }
    // Compares just the tab positions, the widths and the layers, not the whole project.
    recordSelfTestCheck(
        elementTabs(decoded->elements) == elementTabs(project->elements) &&
            elementTabWidths(decoded->elements) == elementTabWidths(project->elements) &&
            decoded->layers == project->layers,
        "tabs, tab width and layer tab settings survive save / load", lines);
}

void checkCurve(TabsRun& run, const CheckLines& lines) {
    const DesignElement k = curveFixture();
    const Project* project = run.ws.project();
    std::vector<Point> points;
    for (double t : *k.tabs) {
        if (const std::optional<Point> p = outlinePointOfElement(k, t)) {
            points.push_back(*p);
        }
    }
    std::vector<CutSegment> cuts;
    if (project != nullptr) {
        Project copy = *project;
        // The curve never enters the workspace: it replaces the elements in a copy, which keeps
        // the project's layers. The fixtures stay in place for the final picture.
        copy.elements = {k};
        cuts = gcodeCutSegments(selfTestProgram(run.store, copy));
    }
    const bool gaps = std::all_of(points.begin(), points.end(), [&cuts](const Point& p) {
        return isTabGapOnTestCircle(p, cuts);
    });
    // all_of is true for an empty list, so the count of two points is checked as well.
    recordSelfTestCheck(points.size() == 2 && gaps,
                        "tabs on a curve: gaps on the circle, laser off across them", lines);

    // Leaving the tool must clear both the hover mark and the selected tab, not just switch back
    // to selecting.
    run.tools.exitTool();
    recordSelfTestCheck(
        run.ws.tool() == "select" && !run.tools.shown().tabHover && !run.tools.shown().tabSel,
        "Esc leaves the Tabs tool and clears its state", lines);
}

// The tabs back on both shapes, one of them selected under the pointer, for the shot.
void showTabs(TabsRun& run, const Fixtures& f) {
    run.select({&f.t1, &f.t2});
    // Clearing and the 1 mm width are still set from checkAddTabs, so each shape ends up with four
    // fresh tabs.
    run.addTabsByCount(4);
    // The tool was left at the end of checkCurve, so it is started again before the hover.
    activateDesktopTool(run.ws, "tabs");
    // The zoom is set before the hover, because the hover converts millimetres to view coordinates
    // with the scale in force at that moment.
    zoomAndCenterForSelfTest(run.ws, 70, 50, 6);
    run.hover({20.3, 35});
    const std::vector<double> tabs = run.tabs(f.t1);
    // The list is empty if the element is gone or adding failed, and front() may not be called
    // then.
    if (!tabs.empty()) {
        run.tools.update([&](ToolsShown& s) { s.tabSel = TabRef{f.t1.id, tabs.front()}; });
    }
    run.pointer.setTestModifiers(std::nullopt);
}

}  // namespace

// Sets up the two rectangles and one known layer, then runs the checks in a fixed order, each
// building on the project and tool settings left by the one before. The report is finished later,
// from a delayed call.
void tabsSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    const CheckLines lines = newCheckLines();
    const std::optional<SelfTestWorkspaceSnapshot> snapshot =
        beginPointerSelfTest(context, {70, 50}, 4);
    // Without a snapshot there would be nothing to go back to, so the test stops before it loads
    // anything.
    if (!snapshot) {
        return;
    }
    TabsRun run(context);
    const Fixtures f;
    loadElementsForSelfTest(ws, &run.pointer, {f.t1, f.t2});
    if (const Project* project = ws.project()) {
        Project withLayer = *project;
        // All layers are replaced by the single test layer, so the first layer that editFirstLayer
        // changes is the one the fixtures are on.
        withLayer.layers = std::vector<LayerParams>{testLayer()};
        run.store.updateProject(std::move(withLayer));
        ws.announceChange(WsChange::Project);
    }
    // Comes after loading and the layer change, so that the first click is undo step number one.
    ws.clearHistory();
    activateDesktopTool(ws, "tabs");

    checkPointerSteps(run, f, lines);
    checkAddTabs(run, f, lines);
    checkGcode(run, f, lines);
    checkScaleAndFile(run, f, lines);
    checkCurve(run, lines);
    showTabs(run, f);

    // The delay leaves the window 1.2 seconds to show the tabs before the test is finished. The
    // snapshot and the lines are captured by value because this function has returned by then; the
    // context is held by reference and must still exist.
    context.runAfter("mac-tabs", Millis(1200), [&context, snapshot = *snapshot, lines] {
        finishPointerSelfTest(context, snapshot, lines, true, "tabs", "tabs-selftest.txt");
    });
}

}  // namespace pelkor
