// contour.h - An outline as a list of points with a closed flag.
#pragma once

#include <vector>

#include "geometry/shapes/point.h"

namespace pelkor::VectorOps {

// A closed contour includes the stretch from its last point back to its first; its first point
// is not repeated at the end.
struct Contour {
    std::vector<Point> pts;
    bool closed = false;

    bool operator==(const Contour&) const = default;
};

}  // namespace pelkor::VectorOps
