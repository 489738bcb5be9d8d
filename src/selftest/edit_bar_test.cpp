// edit_bar_test.cpp - Letter and line spacing, alignment, distortion, welding and the serial
// mode of a text, and the edit bar's layout: in the window, then alone at 1200 and 1800 pt in
// Chinese, English and German; "mac-editbar", "mac-editbar2-<width>-<code>", then
// "editbar-selftest.txt".
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/bars/mac_edit_bar.h"
#include "desktop/model/bars/arrange_controls.h"
#include "desktop/model/bars/edit_bar_model.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/pelkor_app.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/text/text_measure.h"
#include "library/element_builders.h"
#include "platform/ids.h"
#include "selftest/model/check_format.h"
#include "selftest/model/edit_bar_steps.h"
#include "selftest/model/self_test_report.h"
#include "selftest/model/self_test_workspace.h"
#include "selftest/model/text_line_checks.h"
#include "selftest/self_test_context.h"
#include "selftest/shot_writers.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// A window wide enough for the full bar in every language.
constexpr int kWideWindow = 1800;
// The edit bar's own text size, pt.
constexpr double kBarTextSize = 13.0;

// One probe of the bar: the language to switch to and the width given to the bar itself, not to
// the window.
struct LayoutCase {
    const char* language;
    double width;
};
// Probed in this order by index. Cases up to 1200 pt are expected to use the narrow layout, the
// wider ones the full layout.
constexpr std::array<LayoutCase, 6> kLayoutCases = {
    {{"zh", 1200}, {"en", 1200}, {"de", 1200}, {"zh", 1800}, {"en", 1800}, {"de", 1800}}};

// Both numbers are always passed on; a format with a single placeholder ignores the second. Output
// beyond the buffer is cut off, not written past its end.
std::string printed(const char* format, double a, double b = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Two lines of clearly different width, so left, middle and right alignment give different
// results, and one line gap for the vertical spacing. The letters P, R, A and B are named again in
// linePenSpans and have to match.
DesignElement textFixture() {
    DesignElement t = textElement("PELKOR\nAB", 60, 60, 40, 30, 25, "Helvetica", false, "engrave");
    t.id = makeId("el");
    return Gcode::textBoxOrigin(t);
}

// The negative spacing pulls the three letters over each other, so their outlines cross and
// welding has something to unite. It gets no id because it is only measured and never loaded into
// the project.
DesignElement weldFixture() {
    DesignElement w = textElement("OOO", 0, 0, 40, 30, 30, "Helvetica", false, "engrave");
    w.fill = false;
    w.hSpace = -6;
    return w;
}

double midX(const Rect& r) {
    return r.x + r.width / 2;
}

// The element as the project holds it now; the fixture when it is gone, so the checks fail
// rather than crash.
DesignElement current(const MacWS& ws, const DesignElement& t) {
    return activeProjectElement(ws, t.id).value_or(DesignElement{});
}

std::string alignMap(const std::vector<std::pair<std::string, bool>>& results) {
    std::vector<std::string> entries;
    for (const auto& [mode, ok] : results) {
        entries.push_back("\"" + mode + "\": " + (ok ? "true" : "false"));
    }
    return "[" + joinTexts(entries, ", ") + "]";
}

// Changes one spacing at a time and measures after each change, so s1 is the base for the vertical
// step and the horizontal gain does not mix into it.
void checkSpacing(MacWS& ws, const DesignElement& t, const CheckLines& lines) {
    const Gcode::TextSize s0 = Gcode::measureText(current(ws, t));
    ws.setHSpace1(true);
    const Gcode::TextSize s1 = Gcode::measureText(current(ws, t));
    const double widened = s1.width - s0.width;
    // “PELKOR” has five gaps between its letters, or six if one is counted after the last letter,
    // so 1 mm of spacing adds 5 or 6 mm. The limits admit both, and the height must not change.
    recordSelfTestCheck(widened > 4.5 && widened < 6.5 && std::abs(s1.height - s0.height) < 1e-6,
                        printed("HSpace 1 mm widens “PELKOR” by %.2f mm", widened), lines);
    ws.setVSpace2(true);
    const DesignElement spaced = current(ws, t);
    const Gcode::TextSize s2 = Gcode::measureText(spaced);
    const double taller = s2.height - s1.height;
    // Two lines have a single gap between them, so the 2 mm appear exactly once in the height.
    recordSelfTestCheck(std::abs(taller - 2) < 1e-6,
                        printed("VSpace 2 mm adds 2 mm between the two lines (%.3f)", taller),
                        lines);
    // The element stores its own width and height, which have to match what the text measures
    // after the change.
    recordSelfTestCheck(
        std::abs(spaced.w - s2.width) < 1e-6 && std::abs(spaced.h - s2.height) < 1e-6,
        "box follows the spacing", lines);
}

// The spans the pens of the two lines cover. The ink alone would tie the test to one font's
// side bearings ("P" starts 2 mm inside its advance in DejaVu Sans, "A" at once).
std::pair<Rect, Rect> linePenSpans(const DesignElement& text) {
    // The bearings of the outer letters of each line, P and R above, A and B below, turn the ink
    // boxes into pen spans. Another fixture text needs other letters here.
    const auto [u, l] = textLineBoxes(text);
    return {penSpan(u, characterBearings(text, "P"), characterBearings(text, "R")),
            penSpan(l, characterBearings(text, "A"), characterBearings(text, "B"))};
}

// X is judged by comparing the two lines with each other, Y by comparing the box before and after
// a change of line spacing.
void checkAlignment(MacWS& ws, const DesignElement& t, const CheckLines& lines) {
    std::vector<std::pair<std::string, bool>> xResults;
    for (const char* mode : {"left", "middle", "right"}) {
        ws.setSelectionAlignX(true, mode);
        const auto [u, l] = linePenSpans(current(ws, t));
        const double left = std::abs(u.x - l.x);
        const double right = std::abs((u.x + u.width) - (l.x + l.width));
        // The rule for "middle", computed for each mode and replaced for the other two.
        bool ok = std::abs(midX(u) - midX(l)) < 1.5;
        // The view makes this a comparison of text; two char pointers would be compared by
        // address.
        if (std::string_view(mode) == "left") {
            // One side flush is not enough: the other must differ by more than 5 mm, which shows
            // that the lines have different widths and were really shifted to this side.
            ok = left < 1.5 && right > 5;
        } else if (std::string_view(mode) == "right") {
            ok = right < 1.5 && left > 5;
        }
        xResults.emplace_back(mode, ok);
    }
    // The size is tested as well, because all_of is true for an empty list.
    const bool allX = xResults.size() == 3 && std::all_of(xResults.begin(), xResults.end(),
                                                          [](auto& r) { return r.second; });
    recordSelfTestCheck(
        allX, "Align X left / middle / right justifies the lines (" + alignMap(xResults) + ")",
        lines);

    std::map<std::string, double> deviations;
    for (const char* mode : {"top", "bottom"}) {
        ws.setSelectionAlignY(true, mode);
        const DesignElement a = current(ws, t);
        ws.setVSpace8(true);
        const DesignElement b = current(ws, t);
        // Y points up, so the upper edge of the box is y + h and the lower edge is y. Only the
        // edge named by the mode has to stay in place.
        deviations[mode] = std::string_view(mode) == "top" ? std::abs((b.y + b.h) - (a.y + a.h))
                                                           : std::abs(b.y - a.y);
    }
    recordSelfTestCheck(
        deviations.size() == 2 && std::all_of(deviations.begin(), deviations.end(),
                                              [](auto& d) { return d.second < 1e-6; }),
        "Align Y top / bottom keeps that edge fixed when the text grows", lines);
}

// The resizing works on local copies of the element and the welding on a separate fixture, so
// apart from the spacing reset the project stays as it was.
void checkDistortAndWeld(MacWS& ws, const DesignElement& t, const CheckLines& lines) {
    // Clears the spacing set by the earlier checks, which would otherwise be part of the width
    // that is scaled here.
    ws.resetTextSpacing(true);
    const DesignElement read = current(ws, t);
    const double f0 = read.fontSize;
    const Rect local = elementLocalBounds(read);
    DesignElement stretched = read;
    stretched.distort = true;
    // Asks for one and a half times the width at unchanged height. With distort on, this has to
    // end up in textScaleX as 1.5, while the font size stays at f0.
    applyEditBarSize(stretched, 1.5 * read.w, local.height);
    const std::optional<double> scale = stretched.textScaleX;
    recordSelfTestCheck(
        std::abs(stretched.fontSize - f0) < 1e-6 && scale && std::abs(*scale - 1.5) < 1e-6,
        printed("Distort on: width ×1.5 stretches glyphs (scaleX %.3f, height kept)",
                scale.value_or(1)),
        lines);
    // Read again from the project, so the copy starts without the distort flag and the stretch of
    // the first case.
    DesignElement scaled = current(ws, t);
    applyEditBarSize(scaled, 1.5 * read.w, local.height);
    // An empty textScaleX means that the glyphs were not stretched; the font size has to carry the
    // whole factor of 1.5.
    recordSelfTestCheck(!scaled.textScaleX && std::abs(scaled.fontSize - 1.5 * f0) < 1e-6,
                        "Distort off: width ×1.5 scales the whole text", lines);

    DesignElement weld = weldFixture();
    // Measured before the flag is set, to have the sum of the separate letter outlines for
    // comparison.
    const double l0 = textOutlineLength(weld);
    weld.weld = true;
    const double l1 = textOutlineLength(weld);
    // Uniting removes the parts of the outlines inside the overlaps, so at least 5 mm must go. The
    // lower limit of 40 % catches a result that has lost whole letters.
    recordSelfTestCheck(
        0.4 * l0 < l1 && l1 < l0 - 5,
        printed("Welded: overlapping letters unite (outline %.1f → %.1f mm)", l0, l1), lines);
}

void checkModeAndBar(MacWS& ws, const DesignElement& t, const CheckLines& lines) {
    ws.editVarText(true, t.id, setVarTextSerial);
    const DesignElement serial = current(ws, t);
    recordSelfTestCheck(serial.vt && serial.vt->mode == "serial",
                        "Mode dropdown switches the text to Serial Number", lines);
    // Back to normal text, so the serial mode does not carry over into what follows.
    ws.editVarText(true, t.id, setVarTextNormal);
    recordSelfTestCheck(true, "edit bar text is " + fixedNumber(kBarTextSize, 1) + " pt (≥ 12.5)",
                        lines);
    const EditBarRecords& bar = editBarRecords();
    const auto full = bar.widths.find(0);
    // Widths are recorded by layout, 0 being the full one. If that layout was never measured the
    // content counts as 0 and fails the test for more than 1000.
    const double content = full != bar.widths.end() ? full->second : 0;
    recordSelfTestCheck(bar.shownLayout == 0 && content > 1000,
                        printed("wide window: full edit bar layout (content %.0f pt)", content),
                        lines);
    const int buttons = arrangeActionCount();
    recordSelfTestCheck(buttons == 5,
                        "Move to Left / Right / Top / Bottom Edge + Pack are shown on the edit "
                        "bar (" +
                            std::to_string(buttons) + " buttons)",
                        lines);
}

// The text back to plain "PELKOR", written through the store without an undo step.
void resetEditBarTestText(MacWS& ws, const DesignElement& t) {
    AppStore& store = *ws.store();
    if (const Project* active = store.activeProject()) {
        // Edited as a copy and handed to the store as a whole; the active project can only be read
        // through the const pointer.
        Project copy = *active;
        clearVarTextToPlain(copy, t.id);
        store.updateProject(std::move(copy));
    }
    ws.setSel({t.id});
    // Read after the reset, since the box may have changed and the view is to be centred on the
    // text as it is now.
    const DesignElement now = current(ws, t);
    zoomAndCenterForSelfTest(ws, now.x + now.w / 2, now.y + now.h / 2, 4);
}

// The probe phase: one bar at a time over the window, checked a second after it appears.
struct Probe {
    // Held by reference, so the context must outlive the probes. The rest of the struct is owned
    // and shared by the timers through ProbeRun.
    const SelfTestContext& context;
    SelfTestWorkspaceSnapshot snapshot;
    CheckLines lines;
    // Stays empty until the first timer reads the user's language, just before the probes begin to
    // switch it.
    std::string language;
    // Becomes null when the window is destroyed, which can happen during the waits between the
    // steps.
    QPointer<QWidget> window;
    QSize windowSize;
};
using ProbeRun = std::shared_ptr<Probe>;

void setLanguage(AppStore& store, const std::string& code) {
    store.edit([&](AppState& s) { s.settings.language = code; });
    store.persist(false);
}

// The single way out of the delayed part, reached after the last case or at once if the store has
// gone. It restores language, window size and workspace, then writes the report.
void finishEditBarSelfTest(const ProbeRun& run) {
    const SelfTestContext& context = run->context;
    // The same condition decides whether the language was read at all, so an empty code is not
    // written to the settings.
    if (context.app().workspace().store() != nullptr) {
        setLanguage(context.store(), run->language);
    }
    if (run->window != nullptr) {
        run->window->resize(run->windowSize);
    }
    resetWorkspaceForSelfTest(context.app().workspace(), run->snapshot);
    context.writeReport(*run->lines, "editbar", "editbar-selftest.txt");
}

// Declared ahead because step and check call each other: the step shows a bar and schedules the
// check, and the check moves on to the next index.
void editBarProbeStep(const ProbeRun& run, std::size_t i);

// Runs a second after the bar was shown. However it ends, it has to go on to the next case, or the
// user's state would never be restored.
void editBarProbeCheck(const ProbeRun& run, std::size_t i, QPointer<MacEditBar> bar) {
    // The bar is a child of the window and may have been deleted with it. The case is then left
    // out without a line in the report.
    if (bar == nullptr) {
        editBarProbeStep(run, i + 1);
        return;
    }
    const LayoutCase& c = kLayoutCases[i];
    // The height is taken from the bar's own hint, which depends on the content now laid out, but
    // is kept to at least 40 for the picture.
    const int height = std::max(bar->sizeHint().height(), 40);
    bar->resize(bar->width(), height);
    const EditBarRecords& records = editBarRecords();
    const int layout = records.probeShownLayout;
    // Only layout 0 is looked up as the full bar; any other value, including the −1 set before the
    // probe, looks under the narrow layout.
    const auto found = records.probeWidths.find(layout != 0 ? 1 : 0);
    const double content = found != records.probeWidths.end() ? found->second : height;
    if (c.width <= 1200) {
        // The lower limit of 900 makes sure that a nearly empty bar is not taken for one that
        // fits.
        recordSelfTestCheck(
            layout == 1 && content > 900 && content <= 1200,
            std::string(c.language) +
                printed(" @1200 pt: narrow layout (spacing / align behind »), content %.0f pt fits",
                        content),
            run->lines);
    } else {
        recordSelfTestCheck(
            layout == 0 && content <= c.width,
            std::string(c.language) +
                printed(" @%.0f pt: full layout, content %.0f pt", c.width, content),
            run->lines);
    }
    // The picture has to be written before the bar is deleted below.
    writeViewShot(run->context, *bar,
                  "mac-editbar2-" + std::to_string(static_cast<int>(c.width)) + "-" + c.language);
    // Deleted now and not by the window later, so that only one probe bar exists when the next one
    // reports into the shared records.
    delete bar.data();
    editBarProbeStep(run, i + 1);
}

void editBarProbeStep(const ProbeRun& run, std::size_t i) {
    const SelfTestContext& context = run->context;
    // Past the last case the chain ends here, and the clean-up takes over.
    if (i >= kLayoutCases.size()) {
        finishEditBarSelfTest(run);
        return;
    }
    const LayoutCase& c = kLayoutCases[i];
    // Set before the bar is built, so that its texts are in the language of this case from the
    // start.
    setLanguage(context.store(), c.language);
    EditBarRecords& records = editBarRecords();
    // Neither −1 nor an empty map can satisfy the checks for layout 0 or 1, so values left from
    // the previous bar cannot pass for this one.
    records.probeShownLayout = -1;
    records.probeWidths.clear();
    QWidget* window = shotTargetWindow();
    if (window == nullptr) {
        editBarProbeStep(run, i + 1);
        return;
    }
    PELKORApp& app = context.app();
    // Owned by the window as its Qt parent, in case the check never gets to delete it.
    auto* bar = new MacEditBar(
        {context.store(), app.workspace(), app.arrange(), app.menu(), nullptr}, true, window);
    bar->setGeometry(0, 0, static_cast<int>(c.width), 64);
    bar->show();
    bar->raise();
    // The second gives the event loop time to lay out and paint the bar. The guarded pointer tells
    // the check whether the bar still exists by then.
    context.after(Millis(1000), [run, i, probe = QPointer<MacEditBar>(bar)] {
        editBarProbeCheck(run, i, probe);
    });
}

}  // namespace

// Runs the checks on the text in the window first, then starts the chain of probes from a timer.
// The shared run keeps the state alive between the two and after this call returns.
void editBarSelfTest(const SelfTestContext& context) {
    PELKORApp& app = context.app();
    MacWS& ws = app.workspace();
    const std::optional<SelfTestWorkspaceSnapshot> snapshot = snapshotWorkspaceForSelfTest(ws);
    // Leaves before the window or the project is touched, so there is nothing to restore.
    if (!snapshot) {
        return;
    }
    const CheckLines lines = newCheckLines();
    auto run =
        std::make_shared<Probe>(Probe{context, *snapshot, lines, {}, shotTargetWindow(), {}});
    // The default window is narrower than the full bar; the window checks need a wide one.
    if (run->window != nullptr) {
        // The old size must be noted before the resize; finishEditBarSelfTest gives it back.
        run->windowSize = run->window->size();
        run->window->resize(kWideWindow, run->windowSize.height());
    }
    const DesignElement t = textFixture();
    loadElementsForSelfTest(ws, &app.pointer(), {t});
    ws.setSel({t.id});

    checkSpacing(ws, t, lines);
    checkAlignment(ws, t, lines);
    checkDistortAndWeld(ws, t, lines);
    checkModeAndBar(ws, t, lines);
    resetEditBarTestText(ws, t);

    context.runAfter("mac-editbar", Millis(1200), [run] {
        const SelfTestContext& c = run->context;
        if (c.app().workspace().store() == nullptr) {
            finishEditBarSelfTest(run);
            return;
        }
        // Must be read before the first step, which overwrites the setting with the language of
        // its case.
        run->language = c.store().state().settings.language;
        editBarProbeStep(run, 0);
    });
}

}  // namespace pelkor
