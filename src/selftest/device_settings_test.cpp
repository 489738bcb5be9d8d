// device_settings_test.cpp - The machine model's device profile: its defaults, the dialog's OK,
// and what it changes in the program, the framing outline, jogs, the start confirmation and
// the estimate; then a picture of each tab of the Device settings dialog.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/model/dialogs/device_settings.h"
#include "desktop/model/job/start_checklist.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop/shell/pelkor_app.h"
#include "gcode/check/program_check.h"
#include "gcode/emit/frame_program.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/program_writer.h"
#include "i18n/mac_i18n.h"
#include "library/element_builders.h"
#include "model/design/default_process_params.h"
#include "model/device/device_profile.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_utilities.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// The pictures are taken in this order. tabShot walks the list by index, and running past its last
// entry is what ends the test.
const std::vector<std::string> kTabs = {"dims", "basic", "gcode", "more"};

// What the set-up captured and the finish puts back.
struct DeviceRun {
    // Gathers the result lines for the report. Unlike the other fields it is not put back
    // anywhere.
    CheckLines lines = newCheckLines();
    std::string model;
    std::string profileKey;
    // Empty when the model had no stored profile. The finish then removes the key, so the model
    // does not end up with a stored profile it never had.
    std::optional<KvValue> storedProfile;
    // A copy of all settings, though the finish reads just three fields from it.
    Settings settings;
    SelfTestWorkspaceSnapshot snapshot;
};
using Run = std::shared_ptr<DeviceRun>;

DesignElement fixtureRect(double x) {
    DesignElement e = shapeElement("rect", x, 10, 20, 10, "cut");
    e.id = makeId("el");
    e.fontSize = 16;
    e.fontFamily = "sans";
    e.layer = 0;
    return e;
}

// The numbers feed later checks: 50% power with an S maximum of 500 gives S250, and air on makes
// the layer emit the profile's air command.
LayerParams fixtureLayer() {
    return LayerParams{.index = 0,
                       .mode = "line",
                       .speed = 1000,
                       .power = 50,
                       .minPower = 0,
                       .passes = 1,
                       .interval = 0.1,
                       .output = true,
                       .show = true,
                       .air = true,
                       .tabsOn = std::nullopt,
                       .tabSkipInner = std::nullopt};
}

// The active project's program as an export makes it, adapted by the stored profile.
std::vector<std::string> activeProjectGcodeLines(const SelfTestContext& context) {
    AppStore& store = context.store();
    const Project* project = context.app().workspace().project();
    // No active project gives an empty list, which makes the searches for expected lines in
    // programChecks fail.
    if (project == nullptr) {
        return {};
    }
    // The device profile is not a parameter here: it is read through the key-value store. A
    // changed profile therefore has to be saved before this call, or the program still follows the
    // previous one.
    return Gcode::generate(store.keyValueStore(), *project, defaultProcessParams(store.state()),
                           store.state().settings.grblMaxS, "M4", "", "", {},
                           context.cutOrder().options());
}

// Compares whole lines, so "M7" does not match "M70" or a line with "M7" inside it.
bool contains(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool anyStartsWith(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [prefix](const std::string& l) { return l.starts_with(prefix); });
}

// Writes the profile under the run's model, using the key-value store alone. The app settings stay
// as they are, unlike with DeviceSettings::apply.
void save(const SelfTestContext& context, const Run& run, const DeviceProfile& profile) {
    static_cast<void>(profile.save(context.store().keyValueStore(), run->model));
}

DeviceProfile workingProfile(const KeyValueStore& kv, const std::string& model) {
    // Starts from the loaded profile, so fields not set below keep their stored or default values.
    DeviceProfile p = DeviceProfile::load(kv, model);
    p.startG = "M117 start\nG4 P0";
    p.endG = "M117 done";
    p.sMax = 500;
    p.air = "M7";
    p.retFinish = true;
    // The two coordinates differ on purpose for the checks: swapped axes turn X10 Y20 into X20
    // Y10, which equal values could not show.
    p.finX = 10;
    p.finY = 20;
    p.scanOn = true;
    // Two rows are enough to test interpolation, as profileChecks asks for a speed halfway between
    // them.
    ScanOffsetRow slow;  // each with a new id
    slow.speed = 100;
    slow.shift = 0.2;
    ScanOffsetRow fast;
    fast.speed = 300;
    fast.shift = 0.6;
    p.scan = {slow, fast};
    p.checklistOn = true;
    p.checklist = "Lid closed\nFocus set";
    p.ptrOn = true;
    p.ptrX = 1.5;
    p.ptrY = -2.0;
    return p;
}

void defaultChecks(const CheckLines& lines) {
    const DeviceProfile v75 = DeviceProfile::defaultsFor("v75");
    const DeviceProfile v9 = DeviceProfile::defaultsFor("v9");
    recordSelfTestCheck(
        v75.width == 400 && v75.height == 400 && v9.width == 160 && v9.height == 160,
        "V75 400×400 and V9 160×160 defaults", lines);
    recordSelfTestCheck(!v75.autoHome && !v75.fireBtn && !v75.fetchOnConnect && !v75.checkOffsets &&
                            v75.framePct == 0,
                        "safety defaults: nothing sent on connect, laser fire off, framing power 0",
                        lines);
}

void scriptChecks(const std::vector<std::string>& g, const CheckLines& lines) {
    // Skips the leading comment lines. In a program with nothing but comments, or an empty one,
    // the index below falls back to 0 and the check fails.
    const auto firstCommand =
        std::find_if(g.begin(), g.end(), [](const std::string& l) { return !l.starts_with(";"); });
    const std::size_t f =
        firstCommand == g.end() ? 0 : static_cast<std::size_t>(firstCommand - g.begin());
    const auto start = std::find(g.begin(), g.end(), "M117 start");
    // The script has to be the first command itself, directly after its own marker comment. The
    // test for f != 0 must stand before g[f - 1], which would otherwise read before the start of
    // the list.
    recordSelfTestCheck(start != g.end() && static_cast<std::size_t>(start - g.begin()) == f &&
                            f != 0 && g[f - 1] == "; start gcode" && contains(g, "G4 P0"),
                        "Start GCode inserted before the first command", lines);

    // Both searches run backwards from the end of the program, so they find the last occurrence of
    // each line.
    const auto end = std::find(g.rbegin(), g.rend(), "; end");
    const auto done = std::find(g.rbegin(), g.rend(), "M117 done");
    // Handled apart because end + 1 may not be formed when end is already g.rend().
    if (end == g.rend() || done == g.rend()) {
        lines->push_back("FAIL End GCode inserted");
    } else {
        // With reverse iterators, + 1 means one line earlier in the program: for "M117 done", ";
        // end" as the last two lines, end is rbegin() and done is rbegin() + 1.
        recordSelfTestCheck(done == end + 1, "End GCode inserted before the end", lines);
    }
}

// Changes p2 one option at a time, saves it, makes the program again and looks for the effect. The
// steps build on each other, so each one first undoes what would disturb it. The caller gets p2
// back with these options in their final state, and the same state is stored.
void programChecks(const SelfTestContext& context, const Run& run, DeviceProfile& p2) {
    const CheckLines& lines = run->lines;
    std::vector<std::string> g = activeProjectGcodeLines(context);
    scriptChecks(g, lines);

    // 50% of 500 is 250. No value may exceed it and at least one must reach it, so a program with
    // S0 throughout fails. The test for an empty list is needed because all_of is true for one.
    const std::vector<std::int64_t> s = sValues(g, true);
    recordSelfTestCheck(
        !s.empty() && std::all_of(s.begin(), s.end(), [](std::int64_t v) { return v <= 250; }) &&
            std::find(s.begin(), s.end(), 250) != s.end(),
        "S max 500: 50% power → S250", lines);
    recordSelfTestCheck(contains(g, "M7") && !contains(g, "M8") && contains(g, "M9"),
                        "Air assist layer uses M7 (Device Settings), M9 after", lines);
    recordSelfTestCheck(contains(g, "G0 X10 Y20 S0"), "Return to Finish Position: ends at X10 Y20",
                        lines);
    const double bedH = context.app().workspace().bedH();

    // g still holds the program made before this change, so the two programs differ by the origin
    // alone.
    p2.origin = 0;
    save(context, run, p2);
    const std::vector<std::string> flipped = activeProjectGcodeLines(context);
    const std::vector<double> ya = g1YValues(g);
    const std::vector<double> yb = g1YValues(flipped);
    // Starts false when there are no Y values or the counts differ, because the loop pairs values
    // by index and would otherwise pass on nothing or read past the end of yb.
    bool mirrored = !ya.empty() && ya.size() == yb.size();
    for (std::size_t i = 0; mirrored && i < ya.size(); ++i) {
        // A point and its mirror image add up to the bed height: on a bed 400 high, Y10 becomes
        // Y390. The tolerance absorbs the rounding of the printed coordinates.
        mirrored = std::abs(ya[i] + yb[i] - bedH) < 0.001;
    }
    // The finish position is mirrored too: Y20 on a bed 400 high must come out as Y380.
    recordSelfTestCheck(
        mirrored && contains(flipped, "G0 X10 Y" + DeviceProfile::formatNumber(bedH - 20) + " S0"),
        "Origin top-left: every Y becomes bed height − Y (" +
            describeNumber(ya.empty() ? 0 : ya.front()) + " → " +
            describeNumber(yb.empty() ? 0 : yb.front()) + ")",
        lines);

    // Leaves the flipped origin before the next checks, which expect unmirrored coordinates.
    p2.origin = 2;
    p2.retFinish = false;
    save(context, run, p2);
    g = activeProjectGcodeLines(context);
    // Tests prefixes for the finish position and for a move to zero in both number formats, so a
    // fallback return to the origin also counts as a failure.
    recordSelfTestCheck(!anyStartsWith(g, "G0 X10 Y20") && !anyStartsWith(g, "G0 X0 Y0 S0") &&
                            !anyStartsWith(g, "G0 X0.000 Y0.000 S0"),
                        "Return to Finish off: no return move", lines);

    // The return move is switched on again here and stays on, as the swap check further down looks
    // for it.
    p2.retFinish = true;
    p2.imperial = true;
    save(context, run, p2);
    g = activeProjectGcodeLines(context);
    const std::vector<double> inches = g1YValues(g);
    // 1.2 inches are 30.48 mm. A Y of 20 mm becomes about 0.787 and passes, while the same value
    // left in millimetres would fail.
    recordSelfTestCheck(
        contains(g, "G20") && !contains(g, "G21") &&
            std::all_of(inches.begin(), inches.end(), [](double y) { return y < 1.2; }),
        "Imperial: G20 and inch coordinates", lines);

    p2.imperial = false;
    p2.sEvery = false;
    save(context, run, p2);
    g = activeProjectGcodeLines(context);
    // Counts the G1 lines and, among them, those that carry an S word.
    std::size_t g1 = 0;
    std::size_t withS = 0;
    for (const std::string& line : g) {
        if (line.starts_with("G1")) {
            ++g1;
            withS += line.find(" S") != std::string::npos ? 1 : 0;
        }
    }
    // At least one G1 must lack its S word. A program without G1 lines fails as well, since 0 < 0
    // is false.
    recordSelfTestCheck(withS < g1, "Emit S with every G1 off: S only when it changes", lines);

    p2.sEvery = true;
    p2.swapXY = true;
    save(context, run, p2);
    g = activeProjectGcodeLines(context);
    recordSelfTestCheck(contains(g, "G0 X20 Y10 S0"), "Swap X/Y: finish move becomes X20 Y10",
                        lines);
    // Stores the unswapped profile again, because the framing, start and estimate checks read what
    // is stored.
    p2.swapXY = false;
    save(context, run, p2);
}

// Gives no value when there is no active project or when the outline result is not a frame
// program. Like the export, it follows the stored profile.
std::optional<std::vector<std::string>> framingProgram(const SelfTestContext& context) {
    AppStore& store = context.store();
    const Project* project = context.app().workspace().project();
    if (project == nullptr) {
        return std::nullopt;
    }
    Gcode::FrameResult frame = Gcode::outlineProgram(store.keyValueStore(), *project,
                                                     defaultProcessParams(store.state()), 2.0);
    if (frame.kind != Gcode::FrameResult::Kind::FrameProgram) {
        return std::nullopt;
    }
    // The move is written out because a member of a local object is not moved implicitly on
    // return. Without it the lines would be copied.
    return std::move(frame.lines);
}

void framingChecks(const SelfTestContext& context, const Run& run, const DeviceProfile& p2) {
    const std::optional<std::vector<std::string>> frame = framingProgram(context);
    if (!frame) {
        run->lines->push_back("FAIL frame plan");
        return;
    }
    // Works on the profile as programChecks stored it, whose start script must not show up in a
    // framing program.
    const std::vector<std::int64_t> off = sValues(*frame, false);
    recordSelfTestCheck(
        !contains(*frame, "M117 start") &&
            std::all_of(off.begin(), off.end(), [](std::int64_t s) { return s == 0; }),
        "Frame: no start/end scripts, laser off (fire button off)", run->lines);

    // Changes a copy, so p2 can be stored again unchanged at the end.
    DeviceProfile firing = p2;
    firing.fireBtn = true;
    firing.framePct = 50;
    save(context, run, firing);
    // The profile asks for 50%, which would be S250 of 500. The check accepts at most S50, the 10%
    // cap, and at least S1, so a laser that stays off fails too.
    if (const std::optional<std::vector<std::string>> capped = framingProgram(context)) {
        const std::vector<std::int64_t> s = sValues(*capped, true);
        recordSelfTestCheck(
            !s.empty() &&
                std::all_of(s.begin(), s.end(), [](std::int64_t v) { return v >= 1 && v <= 50; }),
            "Laser On When Framing: capped at 10% (S ≤ 50 of 500), only with the "
            "fire button on",
            run->lines);
    }
    save(context, run, p2);
}

void profileChecks(const SelfTestContext& context, const Run& run, const DeviceProfile& p2) {
    const CheckLines& lines = run->lines;
    KeyValueStore& kv = context.store().keyValueStore();
    std::vector<double> shifts;
    // Writes the table out as CSV and reads it back. Just the shifts are compared, in row order.
    for (const ScanOffsetRow& row : ScanOffsetRow::parseCsv(p2.scanOffsetsCsv())) {
        shifts.push_back(row.shift);
    }
    // 12000 mm/min is 200 mm/s, halfway between the rows for 100 and 300 mm/s, so the shift lies
    // halfway between 0.2 and 0.6.
    recordSelfTestCheck(
        std::abs(p2.scanShift(12000) - 0.4) < 1e-9 && shifts == std::vector<double>{0.2, 0.6},
        "Scan offset: 200 mm/s interpolates to 0.4 mm; CSV export / import "
        "round-trips",
        lines);

    // With false the jog turns into a relative rapid move without its feed rate, followed by G90.
    // Without that second line the machine would stay in relative mode and misread later absolute
    // moves. With true the line passes through unchanged.
    recordSelfTestCheck(jogLineAsGcode("$J=G91 G21 X1 Y-2 F600", false) ==
                                std::vector<std::string>{"G91 G21 G0 X1 Y-2", "G90"} &&
                            jogLineAsGcode("$J=G90 G21 X5 Y5 F600", true) ==
                                std::vector<std::string>{"$J=G90 G21 X5 Y5 F600"},
                        "Enable $J Jogging off: G91 G0 … then G90", lines);

    // Reads the stored profile rather than p2. This relies on framingChecks having saved p2 again
    // as its last step.
    const DeviceProfile stored = DeviceProfile::load(kv, run->model);
    recordSelfTestCheck(stored.ptrOn && stored.ptrX == 1.5 && stored.ptrY == -2.0,
                        "Laser Offset used by Move Laser to Selection", lines);
}

void startChecks(const SelfTestContext& context, const Run& run) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    KeyValueStore& kv = context.store().keyValueStore();
    // The second rectangle starts 5 beyond the bed width and so lies outside the work area, which
    // is what sets off the warning. Both shapes stay loaded for the estimate check that follows.
    loadElementsForSelfTest(ws, &app.pointer(), {fixtureRect(10), fixtureRect(ws.bedW() + 5)});
    const std::string checklist = startChecklistText(kv);
    MacOOBToast* toast = MacOOBToast::shared();
    // Both stay false when there is no toast, and the check then fails.
    bool warned = false;
    bool shown = false;
    if (toast != nullptr) {
        // Hides a toast left from before, so that the text read below belongs to this call.
        toast->hide();
        warned = warnIfShapesOutsideWorkArea(ws.project(), kv, *toast);
        shown = toast->text() == shapesLeftOutNotice();
        toast->hide();
    }
    // Each line of the profile's checklist has to appear as an item with a box. The warning sign
    // must be missing from the text, because the warning goes to the toast.
    recordSelfTestCheck(checklist.find("☐ Lid closed") != std::string::npos &&
                            checklist.find("☐ Focus set") != std::string::npos &&
                            checklist.find("⚠︎") == std::string::npos && warned && shown,
                        "Start dialog lists the checklist; the out-of-bounds warning is a "
                        "floating toast instead",
                        run->lines);
}

void estimateCheck(const SelfTestContext& context, const Run& run, const DeviceProfile& p2) {
    KeyValueStore& kv = context.store().keyValueStore();
    // The program is made once, before the limits change. Both estimates then cover the same
    // lines, and just the stored profile read by the check differs.
    const std::vector<std::string> g = activeProjectGcodeLines(context);
    const std::int64_t e1 = Gcode::check(g, kv).estimateMs;
    DeviceProfile slow = p2;
    slow.maxX = 5;
    slow.maxY = 5;
    save(context, run, slow);
    const std::int64_t e2 = Gcode::check(g, kv).estimateMs;
    recordSelfTestCheck(e1 < e2,
                        "Simulation: lower max speed → longer estimate (" + std::to_string(e1) +
                            " → " + std::to_string(e2) + " ms)",
                        run->lines);
    // Takes the slow limits out of the store again before the dialog is opened for the pictures.
    save(context, run, p2);
}

// Runs after the last tab picture. It closes the dialog first, then puts back the profile, the
// settings and the workspace, and writes the report last.
void finish(const SelfTestContext& context, const Run& run) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    ws.setSheet(std::nullopt);
    app.dialogs().close("device");
    KeyValueStore& kv = context.store().keyValueStore();
    // Writes the stored value back as it was read, without going through DeviceProfile.
    if (run->storedProfile) {
        kv.set(run->profileKey, *run->storedProfile);
    } else {
        kv.remove(run->profileKey);
    }
    context.store().edit([&](AppState& s) {
        s.settings.grblMaxS = run->settings.grblMaxS;
        s.settings.baudRate = run->settings.baudRate;
        s.settings.speedUnit = run->settings.speedUnit;
    });
    context.store().persist(false);
    app.prefs().setDeviceTab("dims");
    resetWorkspaceForSelfTest(ws, run->snapshot);
    context.writeReport(*run->lines, "Device Settings", "device-settings-test.txt");
}

// Selects one tab, waits, and calls itself for the next. The callback holds a copy of run, which
// keeps the captured state alive between steps. The context is held by reference and has to
// outlive the whole chain.
void tabShot(const SelfTestContext& context, const Run& run, std::size_t index) {
    if (index >= kTabs.size()) {
        finish(context, run);
        return;
    }
    context.app().prefs().setDeviceTab(kTabs[index]);
    // The first tab gets twice the delay because the dialog has only just been asked to open. The
    // names run from mac-device-1 to mac-device-4.
    context.runAfter("mac-device-" + std::to_string(index + 1), Millis(index == 0 ? 2000 : 1000),
                     [&context, run, index] { tabShot(context, run, index + 1); });
}

}  // namespace

// Captures the state, stores a profile as the dialog's OK does, and runs the checks in a fixed
// order, since each relies on the profile or shapes left by the one before. The pictures then
// follow on timers, so this function returns before the report is written.
void deviceSettingsSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    if (ws.store() == nullptr) {
        return;
    }
    AppStore& store = context.store();
    KeyValueStore& kv = store.keyValueStore();
    auto run = std::make_shared<DeviceRun>();
    run->model = precisionDeviceType(kv);
    run->profileKey = DeviceProfile::storageKey(run->model);
    // Has to be read before DeviceSettings::apply overwrites the key further down.
    run->storedProfile = kv.get(run->profileKey);
    run->settings = store.state().settings;
    std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    // Nothing has been changed up to here, so leaving needs no restoring.
    if (!snapshot) {
        return;
    }
    run->snapshot = *snapshot;
    const CheckLines& lines = run->lines;

    defaultChecks(lines);

    const DeviceProfile p = workingProfile(kv, run->model);
    // Goes through the dialog's own path rather than save, because the next checks cover both the
    // stored profile and the app's S maximum.
    static_cast<void>(DeviceSettings::apply(p, run->model, store, ws));
    recordSelfTestCheck(
        DeviceProfile::load(kv, run->model) == p && DeviceProfile::hasStored(kv, run->model),
        "Device profile saved for '" + run->model + "' and reloaded", lines);
    recordSelfTestCheck(store.state().settings.grblMaxS == 500,
                        "OK syncs S-value Max to the app setting", lines);

    loadElementsForSelfTest(ws, &app.pointer(), {fixtureRect(10)});
    if (const Project* active = store.activeProject()) {
        // Edits a copy and hands it back through the store. The single layer makes power and air
        // known for the S and air checks.
        Project project = *active;
        project.layers = std::vector{fixtureLayer()};
        store.updateProject(std::move(project));
        ws.announceChange(WsChange::Layers);
    }

    // p keeps the profile as applied, while programChecks changes p2.
    DeviceProfile p2 = p;
    programChecks(context, run, p2);
    framingChecks(context, run, p2);
    profileChecks(context, run, p2);
    startChecks(context, run);
    estimateCheck(context, run, p2);

    store.setFlash(std::nullopt);
    ws.setSheet("device");
    tabShot(context, run, 0);
}

}  // namespace pelkor
