// object_snap.h - The pull of a dragged selection onto other objects' lines and the grid.
#pragma once

#include <optional>
#include <span>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"

namespace pelkor {

// The difference (candidate − moving line) of smallest size within the tolerance (inclusive);
// on equal sizes the pair met first wins, moving lines in order, then candidates in order.
// None when no pair is close enough.
std::optional<double> nearestSnapDelta(std::span<const double> moving,
                                       std::span<const double> candidates, double tolerance);

// The correction (dx, dy) mm that pulls the moving box onto the nearest left, centre or right
// (bottom, centre, top) line of the other boxes, per axis; an axis that found none snaps the
// box's minimum corner to the grid step, when one is given. 0 for an axis that does not snap.
// Empty `others` or an object tolerance of 0 turn object snapping off; no grid step or one of 0
// turn grid snapping off.
Point objectSnapOffset(std::span<const Rect> others, std::optional<double> gridStep,
                       const Rect& moving, double objectTolerance, double gridTolerance);

}  // namespace pelkor
