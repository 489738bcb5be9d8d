// object_snap.cpp - The pull of a dragged selection onto other objects' lines and the grid.
#include "desktop/model/canvas/object_snap.h"

#include <array>
#include <cmath>
#include <vector>

namespace pelkor {

namespace {

// Finds the small shift that lines a dragged box up with other boxes or with the grid. Each axis
// is solved on its own: snapToOthers gathers three lines per other box and lets nearestSnapDelta
// pick the closest pair, and an axis without a match falls back to snapToGrid. Boxes are
// standardized before their lines are read.
std::array<double, 3> linesX(const Rect& r) {
    return {r.minX(), r.midX(), r.maxX()};
}

std::array<double, 3> linesY(const Rect& r) {
    return {r.minY(), r.midY(), r.maxY()};
}

std::optional<double> snapToOthers(std::span<const Rect> others, const std::array<double, 3>& lines,
                                   std::array<double, 3> (*linesOf)(const Rect&),
                                   double tolerance) {
    std::vector<double> candidates;
    candidates.reserve(others.size() * 3);
    for (const Rect& other : others) {
        for (double line : linesOf(other.standardized())) {
            candidates.push_back(line);
        }
    }
    return nearestSnapDelta(lines, candidates, tolerance);
}

std::optional<double> snapToGrid(double corner, double step, double tolerance) {
    // A corner at 12.4 with step 5 rounds to the line at 10, a shift of −2.4, which counts if the
    // tolerance is at least 2.4.
    const double gridLine = std::round(corner / step) * step;
    return nearestSnapDelta(std::span(&corner, 1), std::span(&gridLine, 1), tolerance);
}

}  // namespace

std::optional<double> nearestSnapDelta(std::span<const double> moving,
                                       std::span<const double> candidates, double tolerance) {
    std::optional<double> best;
    for (double a : moving) {
        for (double b : candidates) {
            const double d = b - a;
            // Sizes are compared but the sign is kept, so −0.3 beats 0.5 and still pulls
            // backwards.
            if (std::abs(d) <= tolerance && (!best || std::abs(d) < std::abs(*best))) {
                best = d;
            }
        }
    }
    return best;
}

Point objectSnapOffset(std::span<const Rect> others, std::optional<double> gridStep,
                       const Rect& moving, double objectTolerance, double gridTolerance) {
    const Rect box = moving.standardized();
    std::optional<double> dx;
    std::optional<double> dy;
    if (!others.empty() && objectTolerance > 0) {
        dx = snapToOthers(others, linesX(box), linesX, objectTolerance);
        dy = snapToOthers(others, linesY(box), linesY, objectTolerance);
    }
    if (gridStep && *gridStep > 0) {
        // Tests whether a shift was found, not whether it is nonzero: a box already aligned with
        // another has dx = 0 and is not pulled off it by the grid.
        if (!dx) {
            dx = snapToGrid(box.minX(), *gridStep, gridTolerance);
        }
        if (!dy) {
            dy = snapToGrid(box.minY(), *gridStep, gridTolerance);
        }
    }
    return {dx.value_or(0), dy.value_or(0)};
}

}  // namespace pelkor
