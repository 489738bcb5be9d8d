// point_registration.h - Lining a design up with marks found on the machine: two design points
// and the machine positions they should land on.
#pragma once

#include <optional>

#include "geometry/shapes/point.h"

namespace pelkor {

// The turn (and, with scaling, the size change) about design point `a` that carries it to
// machine point `a2` and the direction of b − a onto that of b2 − a2.
struct PointRegistration {
    Point a;
    Point a2;
    double scale = 1;
    double rotation = 0;  // radians, counter-clockwise

    Point apply(Point p) const;
};

// None when the two design points or the two machine points lie 0.5 mm apart or closer.
std::optional<PointRegistration> solvePointRegistration(Point a, Point b, Point a2, Point b2,
                                                        bool allowScale);

}  // namespace pelkor
