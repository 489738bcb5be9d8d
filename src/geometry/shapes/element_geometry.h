// element_geometry.h - An element's local bounds and the transform of its frame onto the bed.
#pragma once

#include <span>
#include <vector>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"

namespace pelkor {

namespace VectorOps {

// All points of an element as one list: the sub-paths of a "path" joined in order, the
// `points` of any other type; an absent list counts as empty. Nothing is filtered.
std::vector<PointF> elementPathPoints(const DesignElement& element);

// The bounds of points: the null rectangle for none, a rectangle of size 0 for one point.
Rect unionBounds(std::span<const Point> points);

}  // namespace VectorOps

// The element's unrotated, unmirrored box on the bed. Point-based elements ("polyline",
// "draw", "barcode", "path") span their finite points, at least 1 mm each way; a "text" is its
// fitted text box; every other element (and a point-based one without finite points) is its
// stored box, normalised for negative sizes and at least 1 mm each way.
Rect elementLocalBounds(const DesignElement& element);

// The element frame onto the bed: mirrored, then rotated counter-clockwise, both about the
// centre of the local bounds.
Affine elementWorldTransform(const DesignElement& element);

// The same mapping for a raw box (centre x + w/2, y + h/2, no normalisation); with a rotation
// of exactly 0 only the mirroring applies.
Point elementPointToWorld(bool flipH, bool flipV, double x, double y, double w, double h,
                          double rotation, Point point);

}  // namespace pelkor
