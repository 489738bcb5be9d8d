// arrange_selection.h - What an arrange action moves and what blocks it; applying its offsets.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacWS;

struct ArrangeSelection {
    std::vector<DesignElement> moving;  // selected and not locked, in project order
    std::vector<Rect> obstacles;        // rotated bounds of visible unselected or locked elements
};

// None without a store or an active project, and, with "Select shapes first" shown, when no
// selected element may move.
std::optional<ArrangeSelection> arrangeSelection(MacWS& ws);

// Moves every element of the map by its (dx, dy) mm as one undo step; false, recording
// nothing, when every offset is below 1e-9.
bool applyArrangeFrames(MacWS& ws, const std::map<std::string, Point>& offsets);

// Shows the text pair, in the store's language, in the store's flash banner; nothing without a
// store.
void macFlash(MacWS& ws, std::string_view zh, std::string_view en);

}  // namespace pelkor
