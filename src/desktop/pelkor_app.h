// pelkor_app.h - The application: its window groups over the one store, and the theme they follow.
#pragma once

#include <memory>
#include <optional>

#include "desktop/mac_theme_host.h"
#include "desktop/window_registry.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class LaunchArguments;
class MacArrange;
class MacFile;
class MacWS;
class MainWindow;

// Made once, after the store; every window shares the store. The groups: the main window with
// the root view, one dialog window per kind ("macdlg"), and the phone-style view. Closing the
// main window closes the others, so that the application ends.
class PELKORApp {
  public:
    explicit PELKORApp(AppStore& store);
    ~PELKORApp();
    PELKORApp(const PELKORApp&) = delete;
    PELKORApp& operator=(const PELKORApp&) = delete;

    // Opens the main window, or raises it when it is open.
    MainWindow& showMainWindow();
    MainWindow* mainWindow() const;
    WindowRegistry& windows() { return windows_; }
    // The desktop workspace on the store, and the document controller the main window hosts.
    MacWS& workspace() { return *ws_; }
    MacFile& file() { return *file_; }

  private:
    AppStore& store_;
    MacThemeHost theme_;
    std::unique_ptr<LaunchArguments> arguments_;
    std::unique_ptr<MacArrange> arrange_;
    std::unique_ptr<MacWS> ws_;
    std::unique_ptr<MacFile> file_;
    WindowRegistry windows_;
    Connection storeConnection_;
};

// Whether the desktop lets windows gather in tabs: Linux desktops offer no such switch, so there
// is nothing to turn off and nothing to report.
inline std::optional<bool> readWindowTabbingAllowed() {
    return std::nullopt;
}

}  // namespace pelkor
