// clipper_paths.cpp - Scaling between millimetres and Clipper's integer coordinates.
#include "geometry/regions/clipper_paths.h"

#include <cmath>

namespace pelkor::ClipperPaths {

namespace {

// Converts point lists between millimetres and Clipper's integers. Going in, a coordinate is
// checked, scaled and rounded, and one failure makes the whole path or list of paths fail; coming
// back, a plain division undoes the scale.
static_assert(kLimitMm * kUnitsPerMm <= double(ClipperLib::loRange),
              "converted coordinates must stay in Clipper's fast range");

std::optional<ClipperLib::cInt> toUnits(double mm) {
    // Checked before rounding, because llround has no defined result for NaN, infinity or values
    // too large for its type.
    if (!std::isfinite(mm) || std::abs(mm) > kLimitMm) {
        return std::nullopt;
    }
    // Rounding to the nearest unit loses up to half a unit: 1.23456 mm becomes 12346 and returns
    // as 1.2346 mm.
    return static_cast<ClipperLib::cInt>(std::llround(mm * kUnitsPerMm));
}

}  // namespace

std::optional<ClipperLib::Path> toClipper(std::span<const Point> points) {
    ClipperLib::Path out;
    out.reserve(points.size());
    for (Point p : points) {
        auto x = toUnits(p.x);
        auto y = toUnits(p.y);
        // Leaving out just the bad point would join its neighbours and change the outline.
        if (!x || !y) {
            return std::nullopt;
        }
        out.emplace_back(*x, *y);
    }
    return out;
}

std::optional<ClipperLib::Paths> toClipper(const std::vector<std::vector<Point>>& polygons) {
    ClipperLib::Paths out;
    out.reserve(polygons.size());
    for (const auto& polygon : polygons) {
        auto path = toClipper(polygon);
        if (!path) {
            return std::nullopt;
        }
        out.push_back(std::move(*path));
    }
    return out;
}

std::vector<Point> fromClipper(const ClipperLib::Path& path) {
    std::vector<Point> out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        out.push_back(
            {static_cast<double>(p.X) / kUnitsPerMm, static_cast<double>(p.Y) / kUnitsPerMm});
    }
    return out;
}

std::vector<std::vector<Point>> fromClipper(const ClipperLib::Paths& paths) {
    std::vector<std::vector<Point>> out;
    out.reserve(paths.size());
    for (const auto& path : paths) {
        out.push_back(fromClipper(path));
    }
    return out;
}

}  // namespace pelkor::ClipperPaths
