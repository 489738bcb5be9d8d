// mac_menu.h - The desktop window's layout that survives restarts: rulers, the right-hand dock
// and its two sizes, the tool strip's captions.
#pragma once

#include <string>
#include <string_view>

#include "platform/signal.h"

namespace pelkor {

class KeyValueStore;
class MacWS;

// Shared by the menu bar and the workspace window. Loaded once; every operation below writes
// its key at once, so the store always holds the last value set. Main thread only; `changed()`
// is sent after every change.
class MacMenu {
  public:
    static constexpr double kPanelMin = 440;
    static constexpr double kPanelMax = 720;
    static constexpr double kLaserMin = 220;
    static constexpr double kLaserMax = 640;
    static constexpr double kLaserDefault = 430;

    enum class DockSize { PanelW, LaserH };

    // `screenWidth` is the main screen's width in points (for the dock's default width).
    MacMenu(KeyValueStore& settings, MacWS& ws, double screenWidth);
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

  private:
    void setFlag(bool& member, std::string_view key, bool value);

    KeyValueStore& settings_;
    MacWS& ws_;
    double screenWidth_;
    bool showRulers_;
    double panelW_;
    double laserH_;
    bool showRight_;
    bool showToolLabels_;
    Signal<> changed_;
};

}  // namespace pelkor
