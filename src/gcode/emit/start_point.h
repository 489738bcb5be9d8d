// start_point.h - Where a contour starts: its corner or point nearest the laser.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "geometry/shapes/point.h"

namespace pelkor::Gcode {

// The indices of a ring (no repeated closing point) where the outline turns by more than
// about 20 degrees; every index when there are fewer than 3 points.
std::vector<std::size_t> cornerIndices(std::span<const Point> ring);

// A closed list (4 or more points, the last within 0.001 mm of the first) rotated to start and
// end at its point nearest (x, y) (only corners count with `preferCorners`, when it has any);
// an open list reversed when its last point is more than 0.05 mm nearer than its first.
std::vector<Point> chooseStart(std::vector<Point> points, bool preferCorners, double x, double y);

}  // namespace pelkor::Gcode
