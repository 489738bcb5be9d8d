// region.h - A filled area as non-overlapping polygons at Clipper's scale, and its set operations.
#pragma once

#include <clipper.hpp>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/path.h"

namespace pelkor {

// Polygons in Clipper units (ClipperPaths::kUnitsPerMm), normalised: no overlaps, outer
// boundaries counter-clockwise and holes clockwise, so that any operation under the non-zero
// rule reads them right. Only the region code touches the polygons themselves.
class Region {
  public:
    Region() = default;
    explicit Region(ClipperLib::Paths polygons) : polygons_(std::move(polygons)) {}

    // The area the contours enclose under the fill rule, each contour taken as closed (fewer
    // than 3 points add nothing); nothing when a coordinate is not finite or beyond
    // ClipperPaths::kLimitMm.
    static std::optional<Region> fromContours(std::span<const VectorOps::Contour> contours,
                                              FillRule rule);

    bool empty() const { return polygons_.empty(); }
    const ClipperLib::Paths& polygons() const { return polygons_; }

    // The outline in millimetres: closed contours of more than 2 points whose area exceeds
    // 1e-4 mm², in the polygons' order.
    std::vector<VectorOps::Contour> contours() const;

  private:
    ClipperLib::Paths polygons_;
};

// The union of all regions.
Region unite(std::span<const Region> regions);
Region unite(const Region& a, const Region& b);
// `base` without any of `others`.
Region subtract(const Region& base, std::span<const Region> others);
Region intersect(const Region& a, const Region& b);

}  // namespace pelkor
