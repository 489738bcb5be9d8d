// outline_hull.h - The outline frame's corners: a convex hull on a 0.01 mm grid, and the bed check.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "geometry/shapes/point.h"

namespace pelkor {

// Convex hull of the points rounded to 0.01 mm (halves away from zero), counter-clockwise with y
// up from the point of smallest x (smallest y among ties); points that round together merge,
// collinear points are dropped and points that are no numbers are skipped. Fewer than three
// distinct points come back sorted by x, then y.
std::vector<Point> frameOutlineHull(std::span<const Point> points);

// Whether every point lies on a bed of w × h mm, with 0.01 mm to spare on each side.
bool hullOnBed(std::span<const Point> hull, double w, double h);

// One move of the outline trace: plain "G90 G0" on the simulator, else a "$J=" jog at `feed`.
std::string frameMoveLine(Point p, bool isVirtual, long long feed);

}  // namespace pelkor
