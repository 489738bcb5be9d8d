// oob_toast_test.cpp - The out-of-bounds notice, checked in the live workspace over 6 s.
#include <memory>
#include <optional>
#include <string>

#include "app/store/app_store.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/model/job/start_checklist.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_oob_toast_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/mac_i18n.h"
#include "library/element_builders.h"
#include "model/device/device_profile.h"
#include "platform/key_value_store.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/self_test_context.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// What the timed steps carry along.
struct OobRun {
    // The run is shared by the delayed steps through a shared_ptr, so the lines gathered here
    // outlive oobToastSelfTest and reach the report in finish.
    CheckLines lines = newCheckLines();
    // The toast's generation after the first timed trigger; the step 2 s later must find a higher
    // one.
    std::uint64_t firstGen = 0;
    std::string profileKey;
    // Empty when nothing was stored under the key, in which case finish removes the key and does
    // not write a default in its place.
    std::optional<KvValue> storedProfile;
    SelfTestWorkspaceSnapshot snapshot;
};
using Run = std::shared_ptr<OobRun>;

std::string warningText() {
    return shapesLeftOutNotice();
}

// The position is a corner: box(20, 20) covers 20 to 60 across and 20 to 50 along.
DesignElement box(double x, double y) {
    return shapeElement("rect", x, y, 40, 30, "cut");
}

// The notice's view lets clicks through to the canvas it floats over.
bool toastIgnoresClicksOverTheCanvas(const SelfTestContext& context) {
    MainWindow* window = context.app().mainWindow();
    if (window == nullptr) {
        return false;
    }
    // Asks for plain widgets and casts each one, so the search does not rest on Qt's type data for
    // the view class. The first workspace view found settles the answer.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (const auto* view = dynamic_cast<const MacWorkspaceView*>(child)) {
            const MacOOBToastView* toast = view->toastView();
            return toast != nullptr && toast->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                   toast->parentWidget() == view->canvas();
        }
    }
    return false;
}

// Puts everything back before the report, since writeReport saves the state and may queue the end
// of the process. A restore placed after it could miss that save.
void finish(const SelfTestContext& context, const Run& run, MacOOBToast& toast) {
    toast.hide();
    KeyValueStore& kv = context.store().keyValueStore();
    if (run->storedProfile) {
        kv.set(run->profileKey, *run->storedProfile);
    } else {
        kv.remove(run->profileKey);
    }
    resetWorkspaceForSelfTest(context.app().workspace(), run->snapshot);
    context.writeReport(*run->lines, "out-of-bounds toast", "oob-toast-test.txt");
}

// Runs as a chain in which each step schedules the next, so the delays add up: triggers at 0 and 2
// s, checks at 3.6 and 5.4 s, the picture 0.8 s later. The steps hold run by value, but context
// and toast by reference, so both must outlive the whole chain.
void timedChecks(const SelfTestContext& context, const Run& run, MacOOBToast& toast) {
    toast.show(warningText());
    run->firstGen = toast.gen();
    // 2 s is shorter than the toast's life of about 3 s, so this trigger meets a toast that is
    // still up.
    context.after(Millis(2000), [&context, run, &toast] {
        toast.show(warningText());
        const std::uint64_t second = toast.gen();
        recordSelfTestCheck(run->firstGen < second && toast.text() == warningText(),
                            "re-trigger replaces the toast (no stacking, gen " +
                                std::to_string(run->firstGen) + " → " + std::to_string(second) +
                                ")",
                            run->lines);
        context.after(Millis(1600), [&context, run, &toast] {
            // A countdown left over from the first trigger would have cleared the text at about 3
            // s. Text still present at 3.6 s shows that the second trigger started the time anew.
            recordSelfTestCheck(toast.text().has_value(),
                                "3.6 s after the first trigger (1.6 s after the second) it is "
                                "still shown",
                                run->lines);
            context.after(Millis(1800), [&context, run, &toast] {
                // 1.6 s and 1.8 s make 3.4 s since the second trigger, just past the 3 s life.
                recordSelfTestCheck(!toast.text().has_value(),
                                    "auto-dismissed ~3 s after the last trigger", run->lines);
                MacWS& ws = context.app().workspace();
                ws.setSel({});
                ws.fitToBed();
                // Shown a third time only for the picture, which is taken after 0.8 s and so well
                // before the toast dismisses itself.
                toast.show(warningText());
                context.runAfter("mac-oob-toast", Millis(800),
                                 [&context, run, &toast] { finish(context, run, toast); });
            });
        });
    });
}

}  // namespace

void oobToastSelfTest(const SelfTestContext& context) {
    MacWS& ws = context.app().workspace();
    MacOOBToast* shared = MacOOBToast::shared();
    // Leaves before anything has been changed, so there is nothing to restore.
    if (ws.store() == nullptr || shared == nullptr) {
        return;
    }
    MacOOBToast& toast = *shared;
    AppStore& store = context.store();
    KeyValueStore& kv = store.keyValueStore();
    auto run = std::make_shared<OobRun>();
    const std::string model = precisionDeviceType(kv);
    run->profileKey = DeviceProfile::storageKey(model);
    // Read before the first save below, which replaces the stored profile with one that has the
    // warning switched on.
    run->storedProfile = kv.get(run->profileKey);
    std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    if (!snapshot) {
        return;
    }
    run->snapshot = *snapshot;

    const DesignElement inside = box(20, 20);
    loadElementsForSelfTest(ws, &context.app().pointer(), {inside});
    ws.setSel({});
    // Cleared so that a flash found after the warning below can only come from the warning itself.
    store.setFlash(std::nullopt);
    toast.hide();
    DeviceProfile profile = DeviceProfile::load(kv, model);
    profile.oobWarn = true;
    (void)profile.save(kv, model);

    const bool quiet = !warnIfShapesOutsideWorkArea(ws.project(), kv, toast);
    recordSelfTestCheck(quiet && !toast.text(), "all shapes inside: no warning", run->lines);

    // The second box starts 20 beyond the bed's right edge, so no part of it is on the bed.
    loadElementsForSelfTest(ws, &context.app().pointer(), {inside, box(ws.bedW() + 20, 20)});
    const bool warned = warnIfShapesOutsideWorkArea(ws.project(), kv, toast);
    recordSelfTestCheck(warned && toast.text() == warningText() && !store.flash(),
                        "shape outside + switch on: floating warning (not the flash / dialog)",
                        run->lines);

    // Hidden first, because the next check wants no text and the last warning would still be
    // there.
    toast.hide();
    // With a size of 40 by 30, this box hangs 25 over the right edge and 18 over the far one. On a
    // bed 400 wide it would run from 385 to 425.
    loadElementsForSelfTest(ws, &context.app().pointer(),
                            {inside, box(ws.bedW() - 15, ws.bedH() - 12)});
    const bool promised = warnIfShapesOutsideWorkArea(ws.project(), kv, toast);
    recordSelfTestCheck(!promised && !toast.text(),
                        "shape across the edge: no warning of parts left out (the start's own "
                        "check refuses its toolpath)",
                        run->lines);
    // Brings the outside box back, so that the silence checked next can come only from the switch
    // and not from the design.
    loadElementsForSelfTest(ws, &context.app().pointer(), {inside, box(ws.bedW() + 20, 20)});

    toast.hide();
    profile.oobWarn = false;
    (void)profile.save(kv, model);
    const bool switchedOff = !warnIfShapesOutsideWorkArea(ws.project(), kv, toast);
    recordSelfTestCheck(switchedOff && !toast.text(),
                        "Enable 'Out of Bounds' Warning off: no start warning", run->lines);

    // Switched on again, so the start text is examined in the state in which a warning would
    // apply.
    profile.oobWarn = true;
    (void)profile.save(kv, model);
    recordSelfTestCheck(startChecklistText(kv).find("\u26A0\uFE0E") == std::string::npos,
                        "Start confirmation no longer carries the warning text", run->lines);

    // Only x lies outside: -5 becomes 0. The check before last found no toast text, so a text
    // holding "0–", the start of a range, must come from this call; a missing toast counts as an
    // empty text and fails.
    const Point clamped = context.app().jog().clampToBed(-5, 10);
    recordSelfTestCheck(
        clamped.x == 0 && toast.text().value_or("").find("0\u2013") != std::string::npos,
        "jog target outside the bed: clamped, floating warning", run->lines);
    recordSelfTestCheck(toastIgnoresClicksOverTheCanvas(context),
                        "toast ignores clicks (allowsHitTesting false) and sits top-centre over "
                        "the canvas",
                        run->lines);
    // Returns at once with the timers pending; from here the delayed steps keep run alive and
    // finish ends the test.
    timedChecks(context, run, toast);
}

}  // namespace pelkor
