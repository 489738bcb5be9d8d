// xframe.cpp - Turning points into and out of a rotated selection frame.
#include "geometry/shapes/xframe.h"

#include <cmath>
#include <numbers>

namespace pelkor {

// Rotates points about a centre, and moves points into and out of a turned frame by using opposite
// angles about the same box centre. A zero rotation skips the arithmetic, so the coordinates come
// back without rounding.
Point rotateAbout(Point p, Point centre, double degrees) {
    double phi = degrees * std::numbers::pi / 180;
    double cs = std::cos(phi);
    double sn = std::sin(phi);
    double dx = p.x - centre.x;
    double dy = p.y - centre.y;
    return {centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs};
}

Point XFrame::rotatePoint(Point p) const {
    if (rot == 0) {
        return p;
    }
    return rotateAbout(p, box.center(), rot);
}

Point XFrame::unrotatePoint(Point p) const {
    if (rot == 0) {
        return p;
    }
    return rotateAbout(p, box.center(), -rot);
}

}  // namespace pelkor
