// mac_menu.h - The desktop window's layout that survives restarts: rulers, the right-hand dock
// and its two sizes, the tool strip's captions.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/files/design_export.h"
#include "desktop/model/workspace/workspace_peers.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class KeyValueStore;
class MacWS;

// Shared by the menu bar and the workspace window. Loaded once; every operation below writes
// its key at once, so the store always holds the last value set. It also holds what the menus
// ask the window to present: the file to export, the G-code file to run and the grid prompt
// (none of these is stored). Main thread only; `changed()` is sent after every change.
class MacMenu : public DesktopMenu {
  public:
    static constexpr double kPanelMin = 440;
    static constexpr double kPanelMax = 720;
    static constexpr double kLaserMin = 220;
    static constexpr double kLaserMax = 640;
    static constexpr double kLaserDefault = 430;

    enum class DockSize { PanelW, LaserH };

    // `screenWidth` is the main screen's width in points (for the dock's default width).
    MacMenu(KeyValueStore& settings, MacWS& ws, double screenWidth);
    ~MacMenu() override = default;
    MacMenu(const MacMenu&) = delete;
    MacMenu& operator=(const MacMenu&) = delete;

    // 0.15 of the screen width, rounded, kept within 440…720.
    static double screenDefaultPanelW(double screenWidth);
    double defaultPanelW() const { return screenDefaultPanelW(screenWidth_); }

    Signal<>& changed() { return changed_; }

    bool showRulers() const { return showRulers_; }
    double panelW() const { return panelW_; }
    double laserH() const { return laserH_; }
    bool showRight() const { return showRight_; }
    bool showToolLabels() const { return showToolLabels_; }

    // Sets the size and stores exactly that value; the callers keep the ranges.
    void setDockSize(DockSize which, double value);
    // Each sets the flag, stores it and has the workspace lay itself out again.
    void setShowRulers(bool value);
    void setShowRight(bool value);
    void setShowToolLabels(bool value);
    // Shows the dock on the tab ("vartext", "layers"…).
    void showRightPanel(std::string tab);

    // Back to the default dock sizes, panels, rulers, captions and tabs, the bed fitted.
    void resetLayout();

    // ---- The exporter: the bytes, their type and the suggested name, shown while showExport
    const std::optional<MacFileDoc>& exportDoc() const { return exportDoc_; }
    ExportType exportType() const { return exportType_; }
    const std::string& exportName() const { return exportName_; }
    bool showExport() const { return showExport_; }
    // Closes the exporter and drops its bytes.
    void closeExport();
    // The bytes under the project's name (or "export") with the extension.
    void beginExport(std::string data, ExportType type, std::string_view extension);
    void exportSVG();
    // The console log as "pelkor-log.txt".
    void sendLogs();
    // Writes the exporter's bytes to the file on a worker, then "Exported", or "Couldn't save
    // the file" when the write failed (the file then stays as it was); the exporter closes.
    void writeExport(const std::filesystem::path& file);
    bool writing() const { return writing_; }
    // "Exported" once the file is written.
    void exportSaved();
    // "Couldn't save the file": a write or the making of the bytes failed.
    void exportFailed();

    // ---- Run GCode… and the grid prompt
    bool showRunGcode() const { return showRunGcode_; }
    void setShowRunGcode(bool value);
    bool showGrid() const { return showGrid_; }
    void setShowGrid(bool value);
    const std::string& gridCols() const { return gridCols_; }
    const std::string& gridRows() const { return gridRows_; }
    const std::string& gridGap() const { return gridGap_; }
    void setGridFields(std::string cols, std::string rows, std::string gap);
    // The prompt's OK: the grid array over the selection with the fields.
    void gridArray();

    // ---- Web addresses (help, About): handed to the opener the window sets
    void setOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
    void openAddress(std::string_view address);

    // ---- DesktopMenu
    void showGridArray() override { setShowGrid(true); }
    void showRightPanels() override { setShowRight(true); }
    void startMeasure() override {
        if (measureStarter_) {
            measureStarter_();
        }
    }
    void setMeasureStarter(std::function<void()> start) { measureStarter_ = std::move(start); }

  private:
    void setFlag(bool& member, std::string_view key, bool value);
    Task<void> writeTask(std::filesystem::path file, std::shared_ptr<const std::string> bytes);

    KeyValueStore& settings_;
    MacWS& ws_;
    double screenWidth_;
    bool showRulers_;
    double panelW_;
    double laserH_;
    bool showRight_;
    bool showToolLabels_;
    std::optional<MacFileDoc> exportDoc_;
    ExportType exportType_ = ExportType::PlainText;
    std::string exportName_ = "export";
    bool showExport_ = false;
    bool showRunGcode_ = false;
    bool showGrid_ = false;
    std::string gridCols_ = "3";
    std::string gridRows_ = "2";
    std::string gridGap_ = "5";
    std::function<void(const std::string&)> opener_;
    std::function<void()> measureStarter_;
    bool writing_ = false;
    Signal<> changed_;
    // A write on a worker reports back only while this lives.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // The export writes; last, so that the menu waits for them before anything else goes.
    WorkerGroup workers_;
};

}  // namespace pelkor
