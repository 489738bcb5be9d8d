// hatch_fill.h - Horizontal scan lines that fill closed outlines, in burning order.
#pragma once

#include <array>
#include <vector>

#include "geometry/shapes/point.h"

namespace pelkor::VectorOps {

// Rows beyond this many give no hatch: the shape is absurdly tall for its interval.
inline constexpr double kMaxHatchRows = 2'000'000;

// Every list of 3 or more points is a polygon closed implicitly; together they form one shape
// filled by the even-odd rule. Rows start half an interval above the lowest point and step by
// `interval` while below the highest; each row's inside stretches of at least 0.05 mm become
// segments, left to right on even rows and right to left on odd ones. An interval of 0.01 mm
// or less, or no points, gives nothing. Points that are not finite are ignored.
std::vector<std::array<Point, 2>> hatchLines(const std::vector<std::vector<Point>>& polygons,
                                             double interval);

}  // namespace pelkor::VectorOps
