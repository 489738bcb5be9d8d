// element_shape.h - An element's outline reduced to what the cut order needs, computed once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"

namespace pelkor::Gcode {

struct ElementShape {
    Point centroid;
    // Closed contours of more than 2 points, with their bounds: the ones that can hold others.
    std::vector<VectorOps::Contour> closed;
    std::vector<Rect> closedBounds;
};

// The centroid is the mean of the finite outline points, or the stored box's centre.
ElementShape elementShape(const DesignElement& element, double curveToleranceMm);

// For each shape, how many shapes of another id hold its centroid in one of their closed
// contours (even-odd rule); each counts once. `ids[i]` is the id of `shapes[i]`.
std::vector<std::int64_t> containmentDepths(std::span<const ElementShape* const> shapes,
                                            std::span<const std::string* const> ids);

}  // namespace pelkor::Gcode
