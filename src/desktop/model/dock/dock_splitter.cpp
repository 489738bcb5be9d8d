// dock_splitter.cpp - The rules of the line the user drags to size a dock.
#include "desktop/model/dock/dock_splitter.h"

#include <algorithm>

#include "desktop/model/menus/mac_menu.h"

namespace pelkor {

void DockSplitter::dragChanged(double translation) {
    if (!start_) {
        start_ = vertical_ ? menu_.panelW() : menu_.laserH();
    }
    // The docks lie at the right (left when mirrored) and bottom edges: dragging the line away
    // from that edge, into the canvas, makes them larger.
    if (vertical_) {
        const double growth = rightToLeft_ ? translation : -translation;
        menu_.setDockSize(MacMenu::DockSize::PanelW,
                          std::clamp(*start_ + growth, MacMenu::kPanelMin, MacMenu::kPanelMax));
    } else {
        menu_.setDockSize(
            MacMenu::DockSize::LaserH,
            std::clamp(*start_ - translation, MacMenu::kLaserMin, MacMenu::kLaserMax));
    }
}

void DockSplitter::reset() {
    if (vertical_) {
        menu_.setDockSize(MacMenu::DockSize::PanelW, menu_.defaultPanelW());
    } else {
        menu_.setDockSize(MacMenu::DockSize::LaserH, MacMenu::kLaserDefault);
    }
}

}  // namespace pelkor
