// settings_test.cpp - The desktop preferences: stored and read back, applied, and acting on the
// workspace; then a picture of each tab of the Settings dialog.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/project_file.h"
#include "app/store/app_store.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/model/canvas/canvas_rulers.h"
#include "desktop/model/canvas/object_snap.h"
#include "desktop/model/files/autosave_loop.h"
#include "desktop/model/files/svg_import_scale.h"
#include "desktop/model/job/job_log.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/shape_clipboard.h"
#include "desktop/shell/pelkor_app.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/program_writer.h"
#include "gcode/order/cut_optimize.h"
#include "library/element_builders.h"
#include "model/design/default_process_params.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"
#include "platform/task.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/self_test_context.h"
#include "selftest/shot_writers.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// The order gives the pictures their numbers: "editor" becomes mac-settings-1 and "camera"
// mac-settings-5.
const std::vector<std::string> kTabs = {"editor", "units", "display", "import", "camera"};

// What the set-up captured and the finish puts back.
struct SettingsRun {
    CheckLines lines = newCheckLines();
    // The preferences found at the start, saved back by finish.
    MacPrefsData p0;
    // The test's own preferences. The checks alter single fields of it as they go and save it
    // again, so it does not stay as settingsSelfTest filled it.
    MacPrefsData p1;
    std::string unit;
    std::string textFamily;
    double textSize = 0;
    SelfTestWorkspaceSnapshot snapshot;
    // Kept by id, so the checks after the autosave can look the element up afresh in the project.
    std::string elementA;
    // Held here so that the task's handle lasts beyond settingsSelfTest, until its callback takes
    // the result.
    TaskHandle<std::optional<std::filesystem::path>> autosave;
};
using Run = std::shared_ptr<SettingsRun>;

// 20 wide and 10 high with its corner at y 10, so fixtureRect(10) covers 10 to 30 across and 10 to
// 20 along. The id is made anew for each element, which lets the hit test tell which one it met.
DesignElement fixtureRect(double x) {
    DesignElement e = shapeElement("rect", x, 10, 20, 10, "cut");
    e.id = makeId("el");
    return e;
}

// Generates the whole program and counts the lines that begin with "G1". The count grows with the
// shapes that are output, which is how the caller notices a dropped one.
std::size_t g1Lines(const SelfTestContext& context, const Project& project) {
    AppStore& store = context.store();
    std::size_t count = 0;
    for (const std::string& line :
         Gcode::generate(store.keyValueStore(), project, defaultProcessParams(store.state()), 1000,
                         "M4", "", "", {}, Gcode::CutOptimize::defaults())) {
        count += line.starts_with("G1") ? 1 : 0;
    }
    return count;
}

// Gives an empty text for a file that cannot be opened as well as for an empty one; the callers
// treat both as no content.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

// Goes through the application's live preferences object and not straight to the store, so the
// checks see what a save in the running application brings about.
void savePrefs(const SelfTestContext& context, const MacPrefsData& prefs) {
    context.app().prefs().save(prefs);
}

// Works without waiting, and leaves the two rectangles loaded: the autosave that follows writes
// them, and checksAfterAutosave expects to find exactly two elements.
void checksBeforeAutosave(const SelfTestContext& context, const Run& run) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    MacPrefs& prefs = app.prefs();
    KeyValueStore& kv = context.store().keyValueStore();
    const CheckLines& lines = run->lines;

    savePrefs(context, run->p1);
    // Compares both copies, the one loaded afresh from the store and the one held in memory, so a
    // save that reached only one of them fails.
    recordSelfTestCheck(MacPrefs::load(kv) == run->p1 && prefs.d() == run->p1,
                        "all Settings values saved and reloaded (key-value store mac.prefs.v1)",
                        lines);
    const double handleSize = 8 * handleScaleOf(ws);
    recordSelfTestCheck(kv.getBool(Gcode::kIgnoreOutOfBoundsKey).value_or(false) &&
                            prefs.clickTolerance() == 5 && handleScaleOf(ws) > 1,
                        "mirrored: ignore-OOB flag, click tolerance 5 px, larger handles (" +
                            describeNumber(handleSize) + " pt)",
                        lines);

    const DesignElement a = fixtureRect(10);
    run->elementA = a.id;
    // Starts 50 beyond the bed's width, so the whole rectangle lies outside.
    const DesignElement b = fixtureRect(ws.bedW() + 50);
    loadElementsForSelfTest(ws, &app.pointer(), {a, b});
    const Project* project = ws.project();
    // A missing project counts as 0 lines, which then fails the on > 0 condition.
    const std::size_t on = project != nullptr ? g1Lines(context, *project) : 0;
    run->p1.ignoreOOB = false;
    savePrefs(context, run->p1);
    project = ws.project();
    const std::size_t off = project != nullptr ? g1Lines(context, *project) : 0;
    // Asking for more than 0 lines with the switch on keeps an empty program from passing as one
    // with a dropped shape.
    recordSelfTestCheck(on > 0 && on < off,
                        "Ignore Out-of-Bounds Shapes: on " + std::to_string(on) +
                            " G1 lines, off " + std::to_string(off) +
                            " (the outside rectangle is dropped)",
                        lines);

    // At scale 4, the point at x 31 is 1 mm from the rectangle's right edge at 30, which makes 4
    // px on screen: inside a tolerance of 5, outside one of 1.
    zoomAndCenterForSelfTest(ws, 20, 15, 4);
    const std::optional<DesignElement> near = ws.hitTest({31, 15});
    run->p1.clickTol = 1;
    savePrefs(context, run->p1);
    const std::optional<DesignElement> tight = ws.hitTest({31, 15});
    recordSelfTestCheck(near && near->id == a.id && !tight,
                        "Click-Selection Tolerance: 4 px outside hits with 5 px, misses with 1 px",
                        lines);

    // Three positions of a box 10 wide: left edge, centre and right edge. The closest pair is 51.2
    // and 52, so the offset is 0.8 and within the reach of 1.0.
    const std::vector<double> movingX = {41.2, 46.2, 51.2};
    const std::vector<double> otherX = {52, 57, 62};
    // Along y the closest pair is 20.4 and 30, which are 9.6 apart, so nothing is in reach.
    const std::vector<double> movingY = {10.4, 15.4, 20.4};
    const std::vector<double> otherY = {30, 35, 40};
    const std::optional<double> dx = nearestSnapDelta(movingX, otherX, 1.0);
    const std::optional<double> dy = nearestSnapDelta(movingY, otherY, 1.0);
    // For y, no offset and an offset of 0 are both accepted, as neither moves the shape.
    recordSelfTestCheck(
        dx && std::abs(*dx - 0.8) < 1e-9 && (!dy || *dy == 0),
        "Snap to Objects: right edge 51.2 snaps to 52 (dx " + describeNumber(dx.value_or(0)) + ")",
        lines);
    const Point grid = objectSnapOffset({}, 2.5, Rect{41.2, 10.4, 10, 10}, 0, 1.25);
    recordSelfTestCheck(std::abs(grid.x + 1.2) < 1e-9 && std::abs(grid.y + 0.4) < 1e-9,
                        "Snap to Grid 2.5 mm: corner 41.2, 10.4 → 40, 10", lines);

    // At scale 4 a spacing of 7.5 mm is 30 px on screen and is used as set. At 0.3 it would shrink
    // to 2.25 px, so a wider step must come back.
    ws.setScale(4);
    const double step = canvasGridStep(prefs.d().gridSpacing, ws.scale());
    recordSelfTestCheck(
        std::abs(step - 7.5) < 1e-9,
        "Visual Grid Spacing 7.5 mm used by the canvas grid (" + describeNumber(step) + ")", lines);
    ws.setScale(0.3);
    const double coarse = canvasGridStep(prefs.d().gridSpacing, ws.scale());
    recordSelfTestCheck(coarse > 7.5,
                        "grid coarsens when zoomed out (" + describeNumber(coarse) + " mm)", lines);
}

void checksAfterAutosave(const SelfTestContext& context, const Run& run,
                         const std::optional<std::filesystem::path>& saved) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    MacPrefs& prefs = app.prefs();
    AppStore& store = context.store();
    KeyValueStore& kv = store.keyValueStore();
    const CheckLines& lines = run->lines;

    std::optional<PKProjectFile::Decoded> decoded;
    // No file, an empty file and one that cannot be decoded all leave decoded empty and end in the
    // same failure line.
    if (saved) {
        const std::string bytes = readText(*saved);
        decoded =
            bytes.empty() ? std::nullopt : PKProjectFile::decode(bytes, store.importsFolder());
    }
    if (!decoded) {
        lines->push_back("FAIL Auto-save writes the open project");
    } else {
        recordSelfTestCheck(
            !decoded->projects.empty() && decoded->projects.front().elements.size() == 2 &&
                saved->string().find("Autosave") != std::string::npos,
            "Auto-save writes the open project (" + saved->filename().string() + ")", lines);
        // Removes the file the test caused to be written. The form with an error code is used
        // because the other one throws when the removal fails.
        std::error_code ignored;
        std::filesystem::remove(*saved, ignored);
    }

    const std::filesystem::path log = store.dataDir() / kJobLogFileName;
    // Keeps the full text of the log, both to see that it grew and to write it back afterwards.
    const std::string before = readText(log);
    const Project* active = store.activeProject();
    appendJobLogRecord(log,
                       jobLogRecord(nowMs(), active != nullptr ? active->name : "", "test", 0));
    const std::string after = readText(log);
    recordSelfTestCheck(after.size() > before.size() && after.find(",test,") != std::string::npos,
                        "Save Job Log appends to JobLog.csv", lines);
    std::error_code ignored;
    // An empty text means that the log was missing or had no content before the test, so the file
    // is removed; otherwise the earlier text replaces it.
    if (before.empty()) {
        std::filesystem::remove(log, ignored);
    } else {
        try {
            writeFileAtomically(log, before);
        } catch (const Error&) {
            // The log keeps the test's row.
        }
    }

    if (const std::optional<DesignElement> a = activeProjectElement(ws, run->elementA)) {
        app.shapeClipboard().copyShapesToSystemClipboard({*a});
    }
    recordSelfTestCheck(app.pasteboard().readShapes().has_value(),
                        "Use System Clipboard: copy puts shapes on the system clipboard", lines);

    // The switch is stored in the project as on, then turned off in the workspace alone, so it can
    // be on again only through restoreStateFromProject.
    ws.setCutSelected(true);
    prefs.saveStateToProject();
    const Project* project = store.activeProject();
    recordSelfTestCheck(
        project != nullptr && project->desk && project->desk->cutSelected.value_or(false),
        "Save Cut Selected to Project: stored in the project", lines);
    {
        // As a user's switch would reach the project only after this turn: the workspace
        // reports the change once the batch ends, when the switch is back.
        auto batch = ws.batch();
        ws.setCutSelected(false);
        prefs.restoreStateFromProject();
    }
    recordSelfTestCheck(ws.cutSelected(), "…and restored when the project is opened", lines);

    // A width in plain pixels scales by 25.4 / DPI: about 0.2646 at 96 and 0.3528 at 72. With 100
    // mm across a viewBox of 200 units the scale is 100 / 200 = 0.5, whatever the DPI. The last
    // case passes 96, but the Illustrator comment in the text makes it 72.
    const double s1 = svgImportScale(R"(<svg width="100" height="50">)", 96, true);
    const double s2 = svgImportScale(R"(<svg width="100">)", 72, false);
    const double s3 =
        svgImportScale(R"(<svg width="100mm" height="50mm" viewBox="0 0 200 100">)", 96, true);
    const double s4 =
        svgImportScale(R"(<!-- Generator: Adobe Illustrator 27 --><svg width="100">)", 96, true);
    recordSelfTestCheck(std::abs(s1 - 25.4 / 96) < 1e-9 && std::abs(s2 - 25.4 / 72) < 1e-9 &&
                            std::abs(s3 - 0.5) < 1e-9 && std::abs(s4 - 25.4 / 72) < 1e-9,
                        "SVG import scale: 96 DPI, 72 DPI, width in mm with viewBox, Illustrator "
                        "auto-detect",
                        lines);

    const std::string curveKey = precisionKey(kv, "curve");
    const std::string tolKey = precisionKey(kv, "curveTolMm");
    // Level and tolerance are both read before the test writes its own tolerance, as they are
    // needed for the restore below.
    const std::string level = kv.getString(curveKey).value_or("high");
    const std::optional<double> stored = kv.getDouble(tolKey);
    kv.set(tolKey, 0.033);
    const double tolerance = curveToleranceMm(kv);
    recordSelfTestCheck(std::abs(tolerance - 0.033) < 1e-9,
                        "Curve Tolerance 0.033 mm used for output", lines);
    // A stored tolerance of zero or less is handled as none. The level is written after this call,
    // so the earlier level stands whatever the call does to it.
    setCurveToleranceMm(kv, stored && *stored > 0 ? stored : std::nullopt);
    kv.set(curveKey, level);

    run->p1.iconSize = 2;
    savePrefs(context, run->p1);
    // 28.5 times 1.15 is 32.775, so the check holds only if size 2 gives a scale of 1.15.
    const double icon = 28.5 * prefs.iconScale();
    recordSelfTestCheck(
        std::abs(icon - 32.775) < 1e-6,
        "Toolbar Icon Size Large scales toolbar icons (" + describeNumber(icon) + " pt)", lines);
    run->p1.iconSize = run->p0.iconSize;
    savePrefs(context, run->p1);
    // The user's own preferences are back before the dialog opens, so the pictures of the tabs
    // show those and not the test's values.
    savePrefs(context, run->p0);
}

// Closes the dialog first, then restores preferences, unit, text settings and workspace. The
// report comes last, because writeReport saves the state and may queue the end of the process.
void finish(const SelfTestContext& context, const Run& run) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    ws.setSheet(std::nullopt);
    app.dialogs().close("settings");
    savePrefs(context, run->p0);
    context.store().edit([&](AppState& s) { s.settings.unit = run->unit; });
    context.store().persist(false);
    ws.setTextFamily(run->textFamily);
    ws.setTextSize(run->textSize);
    resetWorkspaceForSelfTest(ws, run->snapshot);
    context.writeReport(*run->lines, "Settings", "settings-test.txt");
}

// Takes one picture per call and passes itself on as the continuation with the next index. Index 5
// is past the last tab and leads to finish.
void tabShot(const SelfTestContext& context, const Run& run, std::size_t index) {
    if (index >= kTabs.size()) {
        finish(context, run);
        return;
    }
    context.app().prefs().setSettingsTab(kTabs[index]);
    // The first picture waits 2 s, as the dialog has only just been asked to open; a change of tab
    // gets 1 s.
    context.runAfter("mac-settings-" + std::to_string(index + 1), Millis(index == 0 ? 2000 : 1000),
                     [&context, run, index] { tabShot(context, run, index + 1); });
}

}  // namespace

void settingsSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    // The autosave loop is checked here because it is used further down without another test.
    if (ws.store() == nullptr || app.prefs().autosaveLoop() == nullptr) {
        return;
    }
    auto run = std::make_shared<SettingsRun>();
    // Everything is captured before the first save, and the early return below still comes before
    // any change.
    run->p0 = app.prefs().d();
    run->unit = context.store().state().settings.unit;
    run->textFamily = ws.textFamily();
    run->textSize = ws.textSize();
    std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    if (!snapshot) {
        return;
    }
    run->snapshot = *snapshot;
    MacPrefsData& p1 = run->p1;
    // Starts as a copy, so fields that are not set below keep the user's values.
    p1 = run->p0;
    // Later checks rely on several of these numbers: a grid spacing of 7.5, a click tolerance of 5
    // and the out-of-bounds switch being on. Changing one means changing its check too.
    p1.autosaveMin = 7;
    p1.sysClipboard = true;
    p1.ignoreOOB = true;
    p1.invertWheel = true;
    p1.saveCutSel = true;
    p1.defCutSel = true;
    p1.gridContrast = 2;
    p1.gridSpacing = 7.5;
    p1.gridSnap = 2.5;
    p1.clickTol = 5;
    p1.objSnapPx = 12;
    p1.nudgeFine = 0.25;
    p1.nudge = 2;
    p1.nudgeBig = 20;
    p1.paletteLabels = false;
    p1.lineCursor = true;
    p1.centerCross = true;
    p1.cursorSize = 1;
    p1.svgDpi = 72;

    checksBeforeAutosave(context, run);
    // The autosave encodes and writes on a worker; the checks go on when it has ended.
    run->autosave = spawn(context.executor(), app.prefs().autosaveLoop()->autosave());
    // The rest of the test runs from this callback, which holds run by value, so the data is still
    // there after this function has returned.
    run->autosave.onDone([&context, run] {
        // The result is asked for only when the task did not fail; a failure is passed on as no
        // file and becomes a failed check.
        const std::optional<std::filesystem::path> saved =
            run->autosave.failed() ? std::nullopt : run->autosave.result();
        // Dropped once the result has been copied out. The callback holds run and run holds the
        // handle, so keeping it could keep both alive.
        run->autosave = {};
        checksAfterAutosave(context, run, saved);
        // Cleared so that no flash message appears in the pictures.
        context.store().setFlash(std::nullopt);
        context.app().workspace().setSheet("settings");
        tabShot(context, run, 0);
    });
}

}  // namespace pelkor
