// dock_splitter.h - The rules of the line the user drags to size a dock.
#pragma once

#include <optional>

namespace pelkor {

class MacMenu;

// Vertical: the line between the canvas and the right-hand dock, sizing its width; otherwise
// the line above the laser part of the dock, sizing its height. Each drag measures from the
// size the dock had when it began; every size written is within the limits.
class DockSplitter {
  public:
    DockSplitter(MacMenu& menu, bool vertical) : menu_(menu), vertical_(vertical) {}

    bool vertical() const { return vertical_; }
    // A right-to-left window mirrors the side dock to the left edge.
    void setRightToLeft(bool rightToLeft) { rightToLeft_ = rightToLeft; }
    // `translation` is the pointer's travel since the drag began, across the line (points,
    // right and down positive).
    void dragChanged(double translation);
    void dragEnded() { start_.reset(); }
    // The double click: the default size.
    void reset();

  private:
    MacMenu& menu_;
    bool vertical_;
    bool rightToLeft_ = false;
    std::optional<double> start_;
};

}  // namespace pelkor
