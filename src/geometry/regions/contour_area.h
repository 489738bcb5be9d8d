// contour_area.h - Shoelace areas of point lists and contour lists.
#pragma once

#include <span>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/point.h"

namespace pelkor::VectorOps {

// Half the sum of the cross products of consecutive points, the last joined to the first:
// positive when the points run counter-clockwise (y up). 0 for fewer than 3 points.
double signedArea(std::span<const Point> points);

// The absolute value of the summed signed areas of the contours of at least 3 points (closed
// flags play no part), so loops of opposite orientation subtract from one another.
double polygonArea(const std::vector<Contour>& contours);

}  // namespace pelkor::VectorOps
