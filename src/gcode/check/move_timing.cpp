// move_timing.cpp - Time of one straight move and the geometry and time of one arc move.
#include "gcode/check/move_timing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pelkor::Gcode {

// Estimates how long moves take and works out arc geometry. Straight moves get speed ramps bounded
// by the axis limits; arcs take two steps, arcMove for the length and arcMoveMs for the time at
// constant feed. No state is kept between calls, and the early-exit guards are negated, as in !(x
// > limit), so that not-a-number leaves there too.
double straightMoveSeconds(double dx, double dy, double speed, const SimMotionLimits& limits) {
    double xy = std::hypot(dx, dy);
    if (!(xy > 1e-9)) {
        return 0;
    }
    double ux = std::abs(dx) / xy;
    double uy = std::abs(dy) / xy;
    double vAxis = std::numeric_limits<double>::infinity();
    double a = std::numeric_limits<double>::infinity();
    if (ux > 1e-9) {
        // An axis carries only its share of the path speed: with dx 3 and dy 4, ux is 0.6, so a
        // maxX of 300 allows 500 along the path.
        vAxis = std::min(vAxis, limits.maxX / ux);
        a = std::min(a, limits.cutAccX / ux);
    }
    if (uy > 1e-9) {
        vAxis = std::min(vAxis, limits.maxY / uy);
        a = std::min(a, limits.cutAccY / uy);
    }
    double vc = std::min(vAxis, speed * limits.globalScale);
    double vj = std::min(vc, limits.minCorner);
    // Length of both ramps together: vc 50, vj 10 and a 1000 give 2.4 mm. A shorter move never
    // reaches vc and peaks at sqrt(vj² + a·xy).
    double dAcc = (vc * vc - vj * vj) / a;
    if (xy >= dAcc) {
        return (xy - dAcc) / vc + 2 * (vc - vj) / a;
    }
    return 2 * (std::sqrt(vj * vj + a * xy) - vj) / a;
}

ArcMove arcMove(double x0, double y0, double x1, double y1, double dz, bool clockwise, bool hasIJ,
                double i, double j, std::optional<double> radius) {
    ArcMove arc;
    double dx = x1 - x0;
    double dy = y1 - y0;
    double chord = std::hypot(dx, dy);
    if (hasIJ) {
        arc.cx = x0 + i;
        arc.cy = y0 + j;
    } else {
        double q = radius ? *radius * *radius - (chord / 2) * (chord / 2) : -1;
        if (!radius || !(chord >= 1e-5) || !(q >= 0)) {
            arc.length = 1.35 * std::max(0.01, std::hypot(chord, dz));
            return arc;
        }
        double h = std::sqrt(q);
        // Picks the side of the chord for the centre: (0, 0) to (6, 0) clockwise with R 5 has h 4
        // and s −1, so the centre is (3, −4).
        double s = ((*radius >= 0) != clockwise) ? 1.0 : -1.0;
        arc.cx = (x0 + x1) / 2 - dy / chord * h * s;
        arc.cy = (y0 + y1) / 2 + dx / chord * h * s;
    }
    arc.r = std::hypot(x0 - arc.cx, y0 - arc.cy);
    if (!(arc.r >= 1e-4)) {
        arc.length = std::hypot(1.35 * std::max(0.01, chord), dz);
        return arc;
    }
    double a0 = std::atan2(y0 - arc.cy, x0 - arc.cx);
    double a1 = std::atan2(y1 - arc.cy, x1 - arc.cx);
    constexpr double kTurn = 2 * std::numbers::pi;
    if (clockwise && a1 >= a0) {
        a1 -= kTurn;
    } else if (!clockwise && a1 <= a0) {
        a1 += kTurn;
    }
    arc.hasCentre = true;
    arc.startAngle = a0;
    arc.sweep = a1 - a0;
    arc.length = std::hypot(arc.r * std::abs(arc.sweep), dz);
    return arc;
}

double arcMoveMs(double length, double feed, const SimMotionLimits& limits) {
    if (!(length > 1e-6)) {
        return 0;
    }
    return length / std::max(1.0, limits.globalScale * feed) * 60000;
}

}  // namespace pelkor::Gcode
