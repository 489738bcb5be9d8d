// mac_menu.cpp - The desktop window's layout that survives restarts.
#include "desktop/model/mac_menu.h"

#include <algorithm>
#include <cmath>

#include "desktop/model/mac_ws.h"
#include "desktop/model/stored_settings.h"
#include "desktop/model/workspace_helpers.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Keeps the window's layout values in memory and in the settings store under these keys. The
// constructor reads each key, falling back to a default when it is missing, and the setters update
// the member, the store and the listeners of changed().
constexpr std::string_view kShowRulers = "mac.showRulers";
constexpr std::string_view kPanelW = "mac.panelW";
constexpr std::string_view kLaserH = "mac.laserH";
constexpr std::string_view kShowRight = "mac.showRight";
constexpr std::string_view kToolLabels = "macToolLabels";

}  // namespace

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
    // A width of 1920 gives 288 and is raised to 440; 3440 gives 516 and is kept.
    return std::clamp(std::round(0.15 * screenWidth), kPanelMin, kPanelMax);
}

void MacMenu::setDockSize(DockSize which, double value) {
    // Any value other than PanelW sets the laser height.
    const bool panel = which == DockSize::PanelW;
    (panel ? panelW_ : laserH_) = value;
    settings_.setDouble(panel ? kPanelW : kLaserH, value);
    changed_.emit();
}

void MacMenu::setFlag(bool& member, std::string_view key, bool value) {
    member = value;
    // Sent before the flag is stored, so listeners must read the getters; the store may still hold
    // the old value.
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
    // Shows and stores the dock even if it was already visible, then picks the tab.
    setShowRight(true);
    ws_.setTopTab(std::move(tab));
}

}  // namespace pelkor
