// element_translation.h - Whether one element is another moved, and by how much.
#pragma once

#include <optional>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

// How far `to` lies from `from` (bed millimetres) when it is `from` moved as a whole: its place
// and every point, sub-path point and Bézier handle shifted alike, nothing else changed. Moves
// add up step by step, so shifts that differ by less than `tolerance` count as one.
std::optional<Point> elementTranslation(const DesignElement& from, const DesignElement& to,
                                        double tolerance = 1e-6);

}  // namespace pelkor
