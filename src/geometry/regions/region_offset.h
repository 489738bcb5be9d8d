// region_offset.h - Regions grown or shrunk by a distance, and open polylines stroked into regions.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "geometry/regions/contour.h"
#include "geometry/regions/region.h"

namespace pelkor {

enum class OffsetJoin { Miter, Round, Bevel };

// "miter" and "bevel" name their joins; any other text gives round joins.
OffsetJoin offsetJoinFromText(std::string_view join);

// Mitred corners reach at most this many times the distance from their vertex; sharper ones
// are bevelled, as a pen stroke's would be.
inline constexpr double kOffsetMiterLimit = 4;
// The largest distance between a round join or cap and its polygon, in mm.
inline constexpr double kOffsetArcToleranceMm = 0.005;

// The region grown by `distanceMm` (positive) or shrunk by its absolute value (negative): the
// region united with, or minus, its outline stroked with a pen of twice the distance. Round
// joins come from Clipper's offsetting; mitred and bevelled ones are drawn here.
Region offsetRegion(const Region& region, double distanceMm, OffsetJoin join);

// The area covered by drawing the open polylines with a pen of `2 × halfWidthMm`, round caps
// and the given join; nothing when a coordinate is out of range.
std::optional<Region> strokeOpenContours(std::span<const VectorOps::Contour> contours,
                                         double halfWidthMm, OffsetJoin join);

}  // namespace pelkor
