// desktop_menu_peer.h - What the workspace commands reach of the menu bar's panels and tools.
#pragma once

#include "desktop/model/mac_measure.h"
#include "desktop/model/mac_menu.h"
#include "desktop/model/workspace_peers.h"

namespace pelkor {

// The right-hand panels through the window layout and the measure tool. The grid-array dialog
// has no window yet, so its command shows nothing.
class DesktopMenuPeer final : public DesktopMenu {
  public:
    DesktopMenuPeer(MacMenu& menu, MacMeasure& measure) : menu_(menu), measure_(measure) {}

    void showGridArray() override {}
    void showRightPanels() override { menu_.setShowRight(true); }
    void startMeasure() override { measure_.start(); }

  private:
    MacMenu& menu_;
    MacMeasure& measure_;
};

}  // namespace pelkor
