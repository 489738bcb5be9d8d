// stroke_eraser.h - The eraser: cuts the freehand strokes and polylines under the pointer.
#pragma once

#include <vector>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacWS;

// Points within this distance of the pointer (mm, inclusive) are erased.
inline constexpr double kEraserRadius = 3.0;

// Which of the stroke's points lie within kEraserRadius of `at` where they are drawn (rotation
// and flips applied); empty when none does.
std::vector<bool> erasedPoints(const DesignElement& stroke, Point at);
// The pieces the stroke leaves without the erased points: each run of two or more kept points
// becomes a copy under a new id, its transform baked into the points (so the piece stays where
// it was drawn) and its box refitted; shorter runs are dropped.
std::vector<DesignElement> strokePieces(DesignElement stroke, const std::vector<bool>& erased);

// Erases around the model point in every visible, unlocked "draw" and "polyline" of the active
// project, each split stroke replaced in place by its pieces, and hands the project to the store
// without an undo step (the press took it); writes nothing when nothing was erased.
void eraseNearPoint(MacWS& ws, Point at);

}  // namespace pelkor
