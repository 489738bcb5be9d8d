// clipper_paths.h - Our point lists to Clipper's integer paths and back, at one fixed scale.
#pragma once

#include <clipper.hpp>
#include <optional>
#include <span>
#include <vector>

#include "geometry/shapes/point.h"

namespace pelkor::ClipperPaths {

// Clipper units per millimetre: 0.1 µm, far below any laser's resolution.
inline constexpr double kUnitsPerMm = 10000;
// The largest coordinate converted, in millimetres. It keeps every scaled value inside
// Clipper's fast 32-bit range, so its arithmetic never overflows.
inline constexpr double kLimitMm = 100000;

// Nothing when a coordinate is not finite or lies beyond ±kLimitMm.
std::optional<ClipperLib::Path> toClipper(std::span<const Point> points);
std::optional<ClipperLib::Paths> toClipper(const std::vector<std::vector<Point>>& polygons);

std::vector<Point> fromClipper(const ClipperLib::Path& path);
std::vector<std::vector<Point>> fromClipper(const ClipperLib::Paths& paths);

}  // namespace pelkor::ClipperPaths
