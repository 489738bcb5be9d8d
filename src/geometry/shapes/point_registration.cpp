// point_registration.cpp - Lining a design up with marks found on the machine.
#include "geometry/shapes/point_registration.h"

#include <cmath>

namespace pelkor {

namespace {
// Solves a turn, shift and optional scale from two pairs of marks, then applies it to points.
// Marks (0, 0), (10, 0) landing on (5, 5), (5, 25) give scale 2 and a quarter turn.
constexpr double kMinSpan = 0.5;  // mm; closer marks give no usable direction
}

Point PointRegistration::apply(Point p) const {
    const Point d = p - a;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    return a2 + scale * Point{d.x * c - d.y * s, d.x * s + d.y * c};
}

std::optional<PointRegistration> solvePointRegistration(Point a, Point b, Point a2, Point b2,
                                                        bool allowScale) {
    const Point design = b - a;
    const Point machine = b2 - a2;
    const double designSpan = length(design);
    const double machineSpan = length(machine);
    // The negated tests also reject NaN spans.
    if (!(designSpan > kMinSpan) || !(machineSpan > kMinSpan)) {
        return std::nullopt;
    }
    PointRegistration r;
    r.a = a;
    r.a2 = a2;
    r.scale = allowScale ? machineSpan / designSpan : 1;
    // The difference may exceed ±π, which is harmless because apply uses just its sine and cosine.
    r.rotation = std::atan2(machine.y, machine.x) - std::atan2(design.y, design.x);
    return r;
}

}  // namespace pelkor
