// move_timing.h - Time of one straight move and the geometry and time of one arc move.
#pragma once

#include <optional>

#include "model/device/device_profile.h"

namespace pelkor::Gcode {

// Seconds of a straight move by (dx, dy) with a trapezoidal speed profile that starts and ends
// at the corner speed; `speed` (mm/s) is the requested cruise speed before the global factor.
// A move with no XY part (Z only) takes 0.
double straightMoveSeconds(double dx, double dy, double speed, const SimMotionLimits& limits);

// One G2/G3 move from (x0, y0) to (x1, y1), its centre given by I/J offsets from the start or
// by a radius R (positive: the short arc, negative: the long one).
struct ArcMove {
    bool hasCentre = false;  // false: no usable centre, `length` is an estimate of a straight move
    double cx = 0;
    double cy = 0;
    double r = 0;
    double startAngle = 0;
    double sweep = 0;   // negative clockwise; ±2π for a move back to its start
    double length = 0;  // path length, Z included
};
ArcMove arcMove(double x0, double y0, double x1, double y1, double dz, bool clockwise, bool hasIJ,
                double i, double j, std::optional<double> radius);

// Milliseconds of an arc of `length` mm at `feed` mm/min: no acceleration, no axis limits.
double arcMoveMs(double length, double feed, const SimMotionLimits& limits);

}  // namespace pelkor::Gcode
