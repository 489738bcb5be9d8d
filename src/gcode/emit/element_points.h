// element_points.h - An element's normalised box, its refit to points, and point-list helpers.
#pragma once

#include <span>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor::Gcode {

// The stored box with negative sizes turned around: x + w when w < 0 (0 when not finite), the
// same for y; width and height |w| and |h|, at least 0.05 mm (0.05 when not finite).
Rect elementBox(const DesignElement& element);

// A copy whose box is the points' box, at least 1 mm each way; every other member, `points`
// included, unchanged. No points: the element itself.
DesignElement elementFittedToPoints(const DesignElement& element, std::span<const PointF> points);

std::vector<PointF> pointFsFromPoints(std::span<const Point> points);
std::vector<std::vector<Point>> pointsFromPointFPaths(std::span<const std::vector<PointF>> paths);
// The points whose x and y are both finite, in order.
std::vector<PointF> finitePointFs(std::span<const PointF> points);
// The point lists of more than two points, in order.
std::vector<std::vector<Point>> pathsOfThreeOrMore(std::vector<std::vector<Point>> paths);

}  // namespace pelkor::Gcode
