// dialog_fit_test.cpp - The Settings and Device settings dialogs fit every tab, language and
// height, and open, re-open, retitle and close as windows of their own.
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "desktop/dialogs/mac_device_settings_view.h"
#include "desktop/dialogs/settings_view.h"
#include "desktop/model/dialogs/dialog_geometry.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/window_registry.h"
#include "gcode/check/check_lines.h"
#include "selftest/model/check_format.h"
#include "selftest/model/self_test_report.h"
#include "selftest/self_test_context.h"
#include "selftest/shot_writers.h"
#include "selftest/window_tests.h"

namespace pelkor {

namespace {

// One combination to measure. The same type serves both stages: views placed inside the main
// window, and the dialogs' real windows.
struct FitCase {
    std::string kind;  // "settings" or "device"
    std::string tab;
    std::string language;
    std::optional<double> height;  // none: the dialog's default height

    // The name under which the dialog frames report footers and heights, such as "device.gcode".
    // Language and height are not part of it, so cases that differ just in those share one entry.
    std::string key() const { return kind + "." + tab; }
};

const std::vector<std::string> kLanguages = {"zh", "en", "de"};
const std::vector<std::string> kSettingsTabs = {"editor", "units", "display", "import", "camera"};
const std::vector<std::string> kDeviceTabs = {"dims", "basic", "gcode", "more"};
constexpr double kMinHeight = 480;

// Hosted views are tried at two heights: 3 languages × 2 heights × 9 tabs make 54 cases. Real
// windows keep their default height, which leaves 27. The language is the outermost loop, so it
// changes least often.
std::vector<FitCase> casesOf(bool hosted) {
    std::vector<FitCase> cases;
    const std::vector<std::optional<double>> heights =
        hosted ? std::vector<std::optional<double>>{std::nullopt, kMinHeight}
               : std::vector<std::optional<double>>{std::nullopt};
    for (const std::string& language : kLanguages) {
        for (const std::optional<double>& height : heights) {
            for (const std::string& tab : kSettingsTabs) {
                cases.push_back({"settings", tab, language, height});
            }
            for (const std::string& tab : kDeviceTabs) {
                cases.push_back({"device", tab, language, height});
            }
        }
    }
    return cases;
}

// What one run carries from step to step.
struct FitRun {
    std::vector<std::string> lines;
    // The language and tabs in use before the test, which the steps overwrite while they go
    // through the cases.
    std::string language;
    std::string settingsTab;
    std::string deviceTab;
    double settingsDefault = 0;
    double deviceDefault = 0;
    // A QPointer turns null when its widget is destroyed, which can happen between two timed
    // steps. The window pointers below rely on the same thing.
    QPointer<QWidget> main;
    // Filled twice: with the hosted cases at the start, and with the window cases once both
    // dialogs are open.
    std::vector<FitCase> cases;
    std::vector<std::string> footerMisfits;
    std::vector<std::string> fitMisfits;
    // Width and height by dialog kind. Each measurement overwrites the one before, so the report
    // shows the sizes from the last case of each kind.
    std::map<std::string, std::pair<double, double>> windowSizes;
    // The count before a dialog opens. Later steps compare with it, so other windows of the
    // program do not matter.
    std::size_t windowsBefore = 0;
    QPointer<QWidget> settingsWindow;
    QPointer<QWidget> deviceWindow;
};
using Run = std::shared_ptr<FitRun>;

// Hidden windows are not counted, so a dialog that was closed but not yet destroyed does not raise
// the number.
std::size_t visibleWindowCount() {
    std::size_t n = 0;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        n += w->isWindow() && w->isVisible() ? 1 : 0;
    }
    return n;
}

// Returns 0 when the window or its screen is unknown.
double screenHeightOf(const QWidget* window) {
    const QScreen* screen = window != nullptr ? window->screen() : nullptr;
    return screen != nullptr ? screen->geometry().height() : 0;
}

std::string title(const QWidget* window) {
    return window != nullptr ? window->windowTitle().toStdString() : "-";
}

QWidget* dialogWindow(const SelfTestContext& context, const char* kind) {
    return context.app().windows().find(kDialogWindowGroup, std::string(kind));
}

// Changes the real setting and persists it, which is why the run has to end with the earlier
// language set again.
void setLanguage(const SelfTestContext& context, const std::string& language) {
    context.store().edit([&](AppState& s) { s.settings.language = language; });
    context.store().persist(false);
}

void selectTab(const SelfTestContext& context, const FitCase& c) {
    if (c.kind == "settings") {
        context.app().prefs().setSettingsTab(c.tab);
    } else {
        context.app().prefs().setDeviceTab(c.tab);
    }
}

// Declared ahead because hostCase and measureHosted call each other in turn, and the last hostCase
// goes on to openSettings.
void hostCase(const SelfTestContext& context, const Run& run, std::size_t i);
void openSettings(const SelfTestContext& context, const Run& run);

// Second half of a hosted case: reads what the view reported, removes it and starts the next one.
// If the view is already gone, the case is passed over.
void measureHosted(const SelfTestContext& context, const Run& run, std::size_t i,
                   QPointer<QWidget> view) {
    const FitCase& c = run->cases[i];
    if (view) {
        QCoreApplication::processEvents();  // the layout settles and the footer reports
        const auto& footers = context.app().dialogs().frames().footers();
        // The footer's reported position must lie within the last 80 of the view's height, with
        // 0.5 allowed for rounding. For a view 480 high, 450 passes, while 400 is too far up and
        // 490 is cut off.
        const double body = view->height();
        const auto footer = footers.find(c.key());
        // hostCase dropped the old entry, so a missing one means that this view has reported
        // nothing.
        if (footer == footers.end()) {
            run->footerMisfits.push_back(c.language + "/" + c.key() + " not measured");
        } else if (!(body - 80 < footer->second && footer->second <= body + 0.5)) {
            run->footerMisfits.push_back(
                c.language + "/" + c.key() + "/" + (c.height ? "min" : "default") + " " +
                fixedNumber(footer->second, 0) + ">" + fixedNumber(body, 0));
        }
        // Pictures are written for two cases: English at the default height and German at the
        // minimum height.
        if (c.kind == "device" && c.tab == "gcode") {
            if (c.language == "en" && !c.height) {
                writeViewShot(context, *view, "mac-device-gcode");
            } else if (c.language == "de" && c.height == kMinHeight) {
                writeViewShot(context, *view, "mac-device-gcode-de-min");
            }
        }
        // Deleted at once rather than later, so that this view no longer exists when the next one
        // is built under the same key.
        delete view.data();
    }
    hostCase(context, run, i + 1);
}

void hostCase(const SelfTestContext& context, const Run& run, std::size_t i) {
    // Past the last case: one report line sums up all hosted cases, and the stage with real
    // windows begins.
    if (i == run->cases.size()) {
        std::string text = "footer (Cancel / OK) visible on all " +
                           std::to_string(run->cases.size()) + " tab × language × height cases";
        if (!run->footerMisfits.empty()) {
            text += ": " + joinTexts(run->footerMisfits, ", ");
        }
        appendCheckLine(run->footerMisfits.empty(), text, run->lines);
        context.app().prefs().setSettingsTab(run->settingsTab);
        context.app().prefs().setDeviceTab(run->deviceTab);
        openSettings(context, run);
        return;
    }
    const FitCase& c = run->cases[i];
    // Language and tab are set before the view is built.
    setLanguage(context, c.language);
    selectTab(context, c);
    DialogFrames& frames = context.app().dialogs().frames();
    // The same key was used for another language or height. Without this, the old footer position
    // could be taken for a measurement of this case.
    frames.forgetFooter(c.key());
    // Without the main window there is no parent to place views in, so the remaining cases run
    // through without measuring.
    if (!run->main) {
        hostCase(context, run, i + 1);
        return;
    }
    PELKORApp& app = context.app();
    QWidget* view = nullptr;
    // With the main window as its parent the view is a child widget, not a window of its own. It
    // disappears with that window, hence the guarded pointer in the callback.
    if (c.kind == "settings") {
        view = new MacSettingsView(
            context.store(), app.prefs(), app.workspace(), &frames, [] {}, run->main);
    } else {
        view = new MacDeviceSettingsView(
            context.store(), app.prefs(), app.workspace(), &frames, [] {}, run->main);
    }
    // A case without a height takes the clamped default of its dialog.
    const double height =
        c.height.value_or(c.kind == "settings" ? run->settingsDefault : run->deviceDefault);
    view->setGeometry(0, 0, c.kind == "settings" ? 820 : 860, static_cast<int>(height));
    view->show();
    view->raise();
    // Layout and footer reports need the event loop, so the measuring waits 450 ms. The 54 cases
    // therefore take at least 24 seconds.
    context.after(Millis(450), [&context, run, i, guarded = QPointer<QWidget>(view)] {
        measureHosted(context, run, i, guarded);
    });
}

void finish(const SelfTestContext& context, const Run& run) {
    setLanguage(context, run->language);
    context.writeReport(run->lines, "dialog fit", "dialog-fit-test.txt");
}

void checkClosed(const SelfTestContext& context, const Run& run) {
    const std::size_t left = visibleWindowCount();
    // Checks two things: the number of visible windows is back at the starting count, and the
    // registry finds neither dialog.
    appendCheckLine(left == run->windowsBefore && dialogWindow(context, "settings") == nullptr &&
                        dialogWindow(context, "device") == nullptr,
                    "Cancel/OK close the windows (" + std::to_string(left) + " scene(s) left)",
                    run->lines);
    finish(context, run);
}

// Runs one second after the switch to Chinese, with the window still open, so it shows that an
// existing title is updated and not just a new one.
void checkTitleLanguage(const SelfTestContext& context, const Run& run) {
    const std::string shown = title(run->settingsWindow);
    appendCheckLine(shown == "设置", "Settings window title follows the language: '" + shown + "'",
                    run->lines);
    context.app().dialogs().close("settings");
    context.app().dialogs().close("device");
    context.after(Millis(1500), [&context, run] { checkClosed(context, run); });
}

// Measures the case that was set up one step earlier, then sets up the next and calls itself after
// a second. Case 0 is set up by checkReopen.
void measureWindowCase(const SelfTestContext& context, const Run& run, std::size_t j) {
    const FitCase& c = run->cases[j];
    const QWidget* window = c.kind == "settings" ? run->settingsWindow : run->deviceWindow;
    const double w = window != nullptr ? window->width() : 0;
    const double h = window != nullptr ? window->height() : 0;
    run->windowSizes[c.kind] = {w, h};
    const auto& heights = context.app().dialogs().frames().heights();
    const auto report = heights.find(c.key());
    // A dialog that already fills the allowed part of the screen, give or take 2, cannot grow
    // further, so its content may scroll without counting as a misfit.
    const bool atMaximum =
        window != nullptr && h >= screenHeightOf(window) - kDialogScreenHeightMargin - 2;
    const std::string where = c.language + "/" + c.kind + "/" + c.tab + " ";
    // The text -1>-1 marks a tab for which no heights were reported.
    if (report == heights.end()) {
        run->fitMisfits.push_back(where + "-1>-1");
    } else if (!(report->second.natural <= report->second.visible + 3 || atMaximum)) {
        // Natural is compared with visible, with 3 allowed: 702 in 700 fits, while 710 in 700 is
        // listed unless the window is at its maximum.
        run->fitMisfits.push_back(where + fixedNumber(report->second.natural, 0) + ">" +
                                  fixedNumber(report->second.visible, 0));
    }
    if (j + 1 < run->cases.size()) {
        setLanguage(context, run->cases[j + 1].language);
        selectTab(context, run->cases[j + 1]);
        context.after(Millis(1000), [&context, run, j] { measureWindowCase(context, run, j + 1); });
        return;
    }
    // Gives 0×0 for a kind that was never measured.
    auto size = [&](const char* kind) {
        auto it = run->windowSizes.find(kind);
        const std::pair<double, double> wh =
            it != run->windowSizes.end() ? it->second : std::pair{0.0, 0.0};
        return fixedNumber(wh.first, 0) + "×" + fixedNumber(wh.second, 0);
    };
    std::string text = "every tab fits its window without scrolling (Settings " + size("settings") +
                       ", Device " + size("device") + ", screen " +
                       fixedNumber(screenHeightOf(run->settingsWindow), 0) + " pt)";
    if (!run->fitMisfits.empty()) {
        text += ": " + joinTexts(run->fitMisfits, ", ");
    }
    appendCheckLine(run->fitMisfits.empty(), text, run->lines);
    // The last case leaves the program in German, so this is a real change of language for the
    // title check.
    setLanguage(context, "zh");
    context.after(Millis(1000), [&context, run] { checkTitleLanguage(context, run); });
}

void checkReopen(const SelfTestContext& context, const Run& run) {
    run->deviceWindow = dialogWindow(context, "device");
    const std::size_t count = visibleWindowCount();
    // Settings was requested a second time before Device was opened. The same pointer and exactly
    // two more windows than at the start show that no second Settings window was made.
    appendCheckLine(
        dialogWindow(context, "settings") == run->settingsWindow.data() &&
            count == run->windowsBefore + 2,
        "re-opening Settings brings the same window to the front (" +
            std::to_string(static_cast<long>(count) - static_cast<long>(run->windowsBefore)) +
            " dialog windows open)",
        run->lines);
    // The title is compared as English text, which works because openSettings switched the
    // language and nothing has changed it since.
    const std::string deviceTitle = title(run->deviceWindow);
    appendCheckLine(run->deviceWindow != nullptr && deviceTitle.starts_with("Device settings for "),
                    "Device Settings window titled '" + deviceTitle + "'", run->lines);
    // Replaces the hosted cases, so this may happen only after the last of them has finished.
    run->cases = casesOf(false);
    setLanguage(context, run->cases[0].language);
    selectTab(context, run->cases[0]);
    context.after(Millis(1000), [&context, run] { measureWindowCase(context, run, 0); });
}

void checkSettingsWindow(const SelfTestContext& context, const Run& run) {
    run->settingsWindow = dialogWindow(context, "settings");
    const std::string shown = title(run->settingsWindow);
    // The request goes through the workspace's sheet value, which must be empty again once the
    // window has opened.
    appendCheckLine(
        run->settingsWindow != nullptr && shown == "Settings" && !context.app().workspace().sheet(),
        "toolbar Settings opens its own window titled '" + shown + "' (centered title, no sheet)",
        run->lines);
    context.app().workspace().setSheet("settings");
    // The two requests are spaced out because each setSheet call replaces the sheet value. The
    // second wait gives the Device window time to appear before it is looked up.
    context.after(Millis(800), [&context, run] {
        context.app().workspace().setSheet("device");
        context.after(Millis(1500), [&context, run] { checkReopen(context, run); });
    });
}

void openSettings(const SelfTestContext& context, const Run& run) {
    // Has to be counted before the request, or the dialog itself would be part of the starting
    // count.
    run->windowsBefore = visibleWindowCount();
    setLanguage(context, "en");
    context.app().workspace().setSheet("settings");
    context.after(Millis(1500), [&context, run] { checkSettingsWindow(context, run); });
}

}  // namespace

// Runs in two stages, first views hosted in the main window and then the real dialog windows. The
// steps are chained by timers that share run, so this function returns long before the report is
// written, and the context has to outlive them all.
void dialogFitSelfTest(const SelfTestContext& context) {
    if (context.app().workspace().store() == nullptr) {
        return;
    }
    auto run = std::make_shared<FitRun>();
    run->language = context.store().state().settings.language;
    run->settingsTab = context.app().prefs().settingsTab();
    run->deviceTab = context.app().prefs().deviceTab();
    run->main = shotTargetWindow();
    const double mainHeight = run->main ? run->main->height() : 0;
    const double screenHeight = screenHeightOf(run->main);
    // A height of 0 stands for an unknown screen and is passed on as no value, not as a screen
    // without room.
    const std::optional<double> screen =
        screenHeight > 0 ? std::optional<double>(screenHeight) : std::nullopt;
    run->settingsDefault = dialogHeightClampedToScreen(640, screen);
    run->deviceDefault = dialogHeightClampedToScreen(700, screen);
    // The lower bound of 480 keeps the limit usable on a very low screen, where the screen height
    // minus the margin would fall below the minimum height.
    const bool clamped =
        run->settingsDefault <= 640 && run->deviceDefault <= 700 &&
        run->deviceDefault <= std::max(screenHeight - kDialogScreenHeightMargin, kMinHeight);
    appendCheckLine(
        clamped,
        "default window heights clamped to the screen (" + fixedNumber(screenHeight, 0) +
            " pt, main window " + fixedNumber(mainHeight, 0) + "): Settings " +
            fixedNumber(run->settingsDefault, 0) + ", Device " + fixedNumber(run->deviceDefault, 0),
        run->lines);
    run->cases = casesOf(true);
    hostCase(context, run, 0);
}

}  // namespace pelkor
