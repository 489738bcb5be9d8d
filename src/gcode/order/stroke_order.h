// stroke_order.h - Runs of freehand strokes reordered to shorten the travel between them.
#pragma once

#include <vector>

#include "model/design/design_element.h"

namespace pelkor::Gcode {

// A freehand stroke: type "draw", or "polyline" named "Draw", with at least one point.
bool isFreehandStroke(const DesignElement& element);

// Walks the list from (0, 0): each run of consecutive freehand strokes of one mode is taken in
// greedy nearest-first-point order from the current point (ties keep list order), moving to
// each stroke's last point; other elements keep their places and move the current point to
// their last point when they have points. Strokes are never reversed.
std::vector<DesignElement> orderStrokeRuns(std::vector<DesignElement> elements);

}  // namespace pelkor::Gcode
