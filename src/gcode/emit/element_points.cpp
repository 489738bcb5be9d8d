// element_points.cpp - An element's normalised box, its refit to points, and point-list helpers.
#include "gcode/emit/element_points.h"

#include <algorithm>
#include <cmath>

namespace pelkor::Gcode {

namespace {

// Prepares element boxes and point lists for the code that writes moves. The functions share no
// state and return new values, leaving the caller's element and lists alone. Order matters in one
// place: finitePointFs belongs before elementFittedToPoints, which does not filter its points
// itself.
constexpr double kSmallestSide = 0.05;  // mm
constexpr double kSmallestFit = 1.0;    // mm

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// max(value, floor) that gives the floor for NaN.
double atLeast(double value, double floor) {
    return value > floor ? value : floor;
}

}  // namespace

Rect elementBox(const DesignElement& e) {
    // For x 20 and w -8 the box starts at 12 and is 8 wide.
    double x = finiteOr(e.w < 0 ? e.x + e.w : e.x, 0);
    double y = finiteOr(e.h < 0 ? e.y + e.h : e.y, 0);
    double width = std::isfinite(e.w) ? std::max(std::abs(e.w), kSmallestSide) : kSmallestSide;
    double height = std::isfinite(e.h) ? std::max(std::abs(e.h), kSmallestSide) : kSmallestSide;
    return {x, y, width, height};
}

DesignElement elementFittedToPoints(const DesignElement& element, std::span<const PointF> points) {
    DesignElement fitted = element;
    if (points.empty()) {
        return fitted;
    }
    // A NaN in the first point would stay through every comparison below, and an infinity anywhere
    // would stretch the box.
    double minX = points.front().x, maxX = minX;
    double minY = points.front().y, maxY = minY;
    for (const PointF& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    fitted.x = minX;
    fitted.y = minY;
    fitted.w = atLeast(maxX - minX, kSmallestFit);
    fitted.h = atLeast(maxY - minY, kSmallestFit);
    return fitted;
}

std::vector<PointF> pointFsFromPoints(std::span<const Point> points) {
    std::vector<PointF> out;
    out.reserve(points.size());
    for (const Point& p : points) {
        // Only x and y carry over; the other four members are value-initialised.
        out.push_back(PointF{p.x, p.y, {}, {}, {}, {}});
    }
    return out;
}

std::vector<std::vector<Point>> pointsFromPointFPaths(std::span<const std::vector<PointF>> paths) {
    std::vector<std::vector<Point>> out;
    out.reserve(paths.size());
    for (const std::vector<PointF>& path : paths) {
        // An empty path still gets its own empty list, so the indices of input and output match.
        std::vector<Point>& points = out.emplace_back();
        points.reserve(path.size());
        for (const PointF& p : path) {
            points.push_back({p.x, p.y});
        }
    }
    return out;
}

std::vector<PointF> finitePointFs(std::span<const PointF> points) {
    std::vector<PointF> out;
    out.reserve(points.size());
    for (const PointF& p : points) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            out.push_back(p);
        }
    }
    return out;
}

std::vector<std::vector<Point>> pathsOfThreeOrMore(std::vector<std::vector<Point>> paths) {
    // The list was taken by value, so a caller who passes a named list keeps it whole.
    std::erase_if(paths, [](const std::vector<Point>& path) { return path.size() <= 2; });
    return paths;
}

}  // namespace pelkor::Gcode
