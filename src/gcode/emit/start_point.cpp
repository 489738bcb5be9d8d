// start_point.cpp - Where a contour starts: its corner or point nearest the laser.
#include "gcode/emit/start_point.h"

#include <algorithm>
#include <numeric>

namespace pelkor::Gcode {

namespace {

// Picks the point at which a contour begins, so that it lies near a given position. An open
// contour can only be reversed, while a closed one can be rotated to any of its points.
// chooseStart takes its candidates from cornerIndices when corners are preferred, and from the
// whole ring otherwise.
constexpr double kShortestSide = 0.0001;  // mm
constexpr double kCornerCosine = 0.94;
constexpr double kClosedGap = 0.001;     // mm
constexpr double kReverseMargin = 0.05;  // mm

}  // namespace

std::vector<std::size_t> cornerIndices(std::span<const Point> ring) {
    const std::size_t n = ring.size();
    std::vector<std::size_t> corners;
    if (n < 3) {
        corners.resize(n);
        std::iota(corners.begin(), corners.end(), std::size_t{0});
        return corners;
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0.
        Point incoming = ring[i] - ring[(i + n - 1) % n];
        Point outgoing = ring[(i + 1) % n] - ring[i];
        double lin = length(incoming);
        double lout = length(outgoing);
        // The length tests come first, so the division never sees a zero side. A square's corner
        // has cosine 0 and counts; a 10 degree turn has 0.985 and does not.
        if (lin >= kShortestSide && lout >= kShortestSide &&
            dot(incoming, outgoing) / (lin * lout) < kCornerCosine) {
            corners.push_back(i);
        }
    }
    return corners;
}

std::vector<Point> chooseStart(std::vector<Point> points, bool preferCorners, double x, double y) {
    if (points.size() < 2) {
        return points;
    }
    const Point here{x, y};
    // Three points whose ends meet only run out and back, so they are treated as open.
    const bool closed = points.size() >= 4 && distance(points.back(), points.front()) <= kClosedGap;
    if (!closed) {
        if (distance(points.front(), here) > distance(points.back(), here) + kReverseMargin) {
            std::reverse(points.begin(), points.end());
        }
        return points;
    }
    std::span<const Point> ring(points.data(), points.size() - 1);
    std::vector<std::size_t> candidates;
    if (preferCorners) {
        candidates = cornerIndices(ring);
    }
    if (candidates.empty()) {
        candidates.resize(ring.size());
        std::iota(candidates.begin(), candidates.end(), std::size_t{0});
    }
    std::size_t best = candidates.front();
    double bestDistance = distance(ring[best], here);
    for (std::size_t i : candidates) {
        double d = distance(ring[i], here);
        // The strict comparison keeps the earliest candidate on a tie.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (best == 0) {
        return points;
    }
    // For A B C D A with best = 2 this builds C D A B C: the old closing point is dropped and the
    // new start is repeated exactly.
    std::vector<Point> rotated;
    rotated.reserve(points.size());
    rotated.insert(rotated.end(), ring.begin() + static_cast<std::ptrdiff_t>(best), ring.end());
    rotated.insert(rotated.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(best));
    rotated.push_back(ring[best]);
    return rotated;
}

}  // namespace pelkor::Gcode
