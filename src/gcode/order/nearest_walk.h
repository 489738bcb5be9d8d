// nearest_walk.h - A greedy nearest-neighbour walk over points, with an optional turn penalty.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "geometry/shapes/point.h"

namespace pelkor::Gcode {

struct NearestWalkResult {
    std::vector<std::size_t> order;  // indices into the items, each once
    Point end;                       // the exit point of the last item (`start` when none)
};

// From `start`, repeatedly takes the remaining item whose entry point is nearest to the current
// point, then continues from that item's exit point. With `turnPenalty`, after the first pick
// an item more than 0.05 mm away that lies more than 90° off the direction of the last step
// (which must itself be longer than 0.05 mm) counts twice its distance. Ties go to the lower
// index. Items whose entry point is not finite come last, in their order. A spatial grid keeps
// this near-linear: items are found by rings of cells around the current point.
NearestWalkResult nearestWalk(std::span<const Point> entries, std::span<const Point> exits,
                              Point start, bool turnPenalty);

}  // namespace pelkor::Gcode
