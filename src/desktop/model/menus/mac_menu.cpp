// mac_menu.cpp - The desktop window's layout that survives restarts.
#include "desktop/model/menus/mac_menu.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/files/export_write.h"
#include "desktop/model/menus/menu_edit_steps.h"
#include "desktop/model/prefs/stored_settings.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "phone/model/me/help_texts.h"
#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Keeps the dock sizes, panel flags and pending export that the desktop menus work on, and signals
// changed() so that the window can follow. Layout values are read from the key-value store at
// construction and written back by the setters. An export runs in two steps: beginExport() or
// sendLogs() fills in bytes, type and name, then writeExport() hands a copy of the bytes to a
// worker. The task comes back to exportSaved() or exportFailed(), and both close the exporter.
constexpr std::string_view kShowRulers = "mac.showRulers";
constexpr std::string_view kPanelW = "mac.panelW";
constexpr std::string_view kLaserH = "mac.laserH";
constexpr std::string_view kShowRight = "mac.showRight";
constexpr std::string_view kToolLabels = "macToolLabels";

}  // namespace

// A flag with no stored value starts as true. The panel's fallback width comes from the screen
// width, so it is worked out from the parameter and not from a stored key.
MacMenu::MacMenu(KeyValueStore& settings, MacWS& ws, double screenWidth)
    : settings_(settings),
      ws_(ws),
      screenWidth_(screenWidth),
      showRulers_(settings.getBool(kShowRulers).value_or(true)),
      panelW_(clampedDefaultsDouble(settings, kPanelW, screenDefaultPanelW(screenWidth), kPanelMin,
                                    kPanelMax)),
      laserH_(clampedDefaultsDouble(settings, kLaserH, kLaserDefault, kLaserMin, kLaserMax)),
      showRight_(settings.getBool(kShowRight).value_or(true)),
      showToolLabels_(settings.getBool(kToolLabels).value_or(true)) {}

double MacMenu::screenDefaultPanelW(double screenWidth) {
    // A 3440-point screen gives 516. A 1920-point one gives 288, which is raised to 440, and from
    // 4800 points upwards the result stays at 720.
    return std::clamp(std::round(0.15 * screenWidth), kPanelMin, kPanelMax);
}

void MacMenu::setDockSize(DockSize which, double value) {
    // One test picks both the member and its key, so the two stay paired. A value other than
    // PanelW goes to the laser height.
    const bool panel = which == DockSize::PanelW;
    (panel ? panelW_ : laserH_) = value;
    settings_.setDouble(panel ? kPanelW : kLaserH, value);
    changed_.emit();
}

void MacMenu::setFlag(bool& member, std::string_view key, bool value) {
    // The member is set before the signal, so a listener that calls the getter sees the new value.
    member = value;
    changed_.emit();
    storeBoolRefreshingWorkspace(settings_, ws_, key, value);
}

void MacMenu::setShowRulers(bool value) {
    setFlag(showRulers_, kShowRulers, value);
}

void MacMenu::setShowRight(bool value) {
    setFlag(showRight_, kShowRight, value);
}

void MacMenu::setShowToolLabels(bool value) {
    setFlag(showToolLabels_, kToolLabels, value);
}

void MacMenu::showRightPanel(std::string tab) {
    setShowRight(true);
    ws_.setTopTab(std::move(tab));
}

void MacMenu::resetLayout() {
    // Going through the setters stores each default under its key, so the reset also holds after a
    // restart. Each of these five calls sends its own changed().
    setDockSize(DockSize::PanelW, defaultPanelW());
    setDockSize(DockSize::LaserH, kLaserDefault);
    setShowRight(true);
    setShowRulers(true);
    setShowToolLabels(true);
    ws_.setTopTab("move");
    ws_.setLaserTab("laser");
    ws_.fitToBed();
}

void MacMenu::closeExport() {
    // With nothing shown and no bytes held, a repeated close sends no signal.
    if (!showExport_ && !exportDoc_) {
        return;
    }
    showExport_ = false;
    exportDoc_.reset();
    changed_.emit();
}

void MacMenu::beginExport(std::string data, ExportType type, std::string_view extension) {
    const Project* project = ws_.project();
    // Replaces the bytes of an export that is still open. The signal waits until bytes, type, name
    // and visibility agree with each other.
    exportDoc_ = MacFileDoc{std::move(data)};
    exportType_ = type;
    exportName_ = exportFileName(project != nullptr ? project->name : std::string(), extension);
    showExport_ = true;
    changed_.emit();
}

void MacMenu::exportSVG() {
    beginExport(designSvg(ws_), ExportType::Svg, "svg");
}

void MacMenu::sendLogs() {
    // Without a store the log text is built from an empty list, so the exporter opens all the
    // same.
    const AppStore* store = ws_.store();
    const std::vector<std::string> none;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    exportDoc_ =
        MacFileDoc{logFileText(store != nullptr ? store->state().consoleLog : none,
                               appShortVersion(), appBuildNumber(), utcStamp(now.count()))};
    exportType_ = ExportType::PlainText;
    exportName_ = "pelkor-log.txt";
    showExport_ = true;
    changed_.emit();
}

void MacMenu::exportSaved() {
    macFlash(ws_, "已导出", "Exported");
    closeExport();
}

void MacMenu::exportFailed() {
    flashExportFailed(ws_);
    closeExport();
}

void MacMenu::writeExport(const std::filesystem::path& file) {
    AppStore* store = ws_.store();
    // One write at a time: a second request during a running write is dropped. The store is needed
    // for its executor.
    if (!exportDoc_ || writing_ || store == nullptr) {
        return;
    }
    // Set before the task is spawned, so another call is refused from this point on.
    writing_ = true;
    changed_.emit();
    // The task gets its own copy of the bytes, so closing the exporter or starting another export
    // does not touch what is being written.
    spawn(store->executor(),
          writeTask(file, std::make_shared<const std::string>(exportDoc_->data)));
}

Task<void> MacMenu::writeTask(std::filesystem::path file,
                              std::shared_ptr<const std::string> bytes) {
    // Taken before the wait, while the menu surely exists.
    const std::weak_ptr<int> life = life_;
    auto write = writeExportFile(workers_, std::move(file), std::move(bytes));
    const bool written = co_await write;
    // The menu may be gone when the coroutine resumes, so this test has to come before any member
    // is used.
    if (life.expired()) {
        co_return;
    }
    // Cleared first, so the signal sent on closing the exporter already finds writing() false.
    writing_ = false;
    if (written) {
        exportSaved();
    } else {
        exportFailed();
    }
}

void MacMenu::setShowRunGcode(bool value) {
    // Setting the same value again sends no signal, unlike the layout flags, which store and
    // signal each time.
    if (showRunGcode_ != value) {
        showRunGcode_ = value;
        changed_.emit();
    }
}

void MacMenu::setShowGrid(bool value) {
    if (showGrid_ != value) {
        showGrid_ = value;
        changed_.emit();
    }
}

void MacMenu::setGridFields(std::string cols, std::string rows, std::string gap) {
    gridCols_ = std::move(cols);
    gridRows_ = std::move(rows);
    gridGap_ = std::move(gap);
    changed_.emit();
}

void MacMenu::gridArray() {
    // The qualified name reaches the free function; inside the class the plain name would find
    // this member, which takes no arguments.
    pelkor::gridArray(ws_, gridCols_, gridRows_, gridGap_);
}

void MacMenu::openAddress(std::string_view address) {
    if (opener_) {
        opener_(std::string(address));
    }
}

}  // namespace pelkor
