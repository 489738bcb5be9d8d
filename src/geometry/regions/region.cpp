// region.cpp - A filled area as non-overlapping polygons at Clipper's scale, and its set
// operations.
#include "geometry/regions/region.h"

#include <cmath>

#include "geometry/regions/clipper_paths.h"
#include "geometry/regions/contour_area.h"
#include "geometry/regions/contour_builder.h"

namespace pelkor {

namespace {

// Contours in millimetres are converted to Clipper's integer units on the way in, normalised by a
// union, and converted back only in contours(). The set operations in between work on the stored
// polygons directly, so chained operations need no further rounding to and from millimetres. They
// all use the non-zero rule, which relies on the winding that normalisation gives to outer
// boundaries and holes.
constexpr double kSliverAreaMm2 = 1e-4;

ClipperLib::PolyFillType clipperRule(FillRule rule) {
    return rule == FillRule::NonZero ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
}

// Every input has been range-checked on its way in, and offsets stay within Clipper's wide
// range, so Execute cannot refuse a coordinate here.
ClipperLib::Paths execute(ClipperLib::Clipper& clipper, ClipperLib::ClipType type,
                          ClipperLib::PolyFillType subjectRule, ClipperLib::PolyFillType clipRule) {
    ClipperLib::Paths out;
    clipper.Execute(type, out, subjectRule, clipRule);
    return out;
}

}  // namespace

std::optional<Region> Region::fromContours(std::span<const VectorOps::Contour> contours,
                                           FillRule rule) {
    ClipperLib::Clipper clipper;
    for (const VectorOps::Contour& contour : contours) {
        if (contour.pts.size() < 3) {
            continue;
        }
        auto path = ClipperPaths::toClipper(contour.pts);
        // One coordinate that cannot be converted rejects the whole region, not just its contour,
        // so a caller never gets a partial area.
        if (!path) {
            return std::nullopt;
        }
        clipper.AddPath(*path, ClipperLib::ptSubject, true);
    }
    // The fill rule matters only here, where the raw contours are resolved. A 10 mm square inside
    // a 20 mm one, both wound the same way, leaves a 300 mm² ring under even-odd and the full 400
    // mm² under non-zero.
    return Region(execute(clipper, ClipperLib::ctUnion, clipperRule(rule), clipperRule(rule)));
}

std::vector<VectorOps::Contour> Region::contours() const {
    VectorOps::ContourBuilder builder;
    for (const ClipperLib::Path& polygon : polygons_) {
        for (const ClipperLib::IntPoint& p : polygon) {
            builder.add({static_cast<double>(p.X) / ClipperPaths::kUnitsPerMm,
                         static_cast<double>(p.Y) / ClipperPaths::kUnitsPerMm});
        }
        builder.finish(true);
    }
    std::vector<VectorOps::Contour> out = builder.take();
    // Holes wind clockwise and have negative area, so the size is compared by absolute value. A
    // 0.005 × 0.01 mm speck, 5e-5 mm², is dropped whether it is an outline or a hole.
    std::erase_if(out, [](const VectorOps::Contour& c) {
        return c.pts.size() <= 2 || std::abs(VectorOps::signedArea(c.pts)) <= kSliverAreaMm2;
    });
    return out;
}

Region unite(std::span<const Region> regions) {
    ClipperLib::Clipper clipper;
    for (const Region& region : regions) {
        // All regions can share the subject role because a hole adds 0 to the winding: a point in
        // one region's hole but inside another region sums to 1 and stays filled.
        clipper.AddPaths(region.polygons(), ClipperLib::ptSubject, true);
    }
    return Region(
        execute(clipper, ClipperLib::ctUnion, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
}

Region unite(const Region& a, const Region& b) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a.polygons(), ClipperLib::ptSubject, true);
    clipper.AddPaths(b.polygons(), ClipperLib::ptClip, true);
    return Region(
        execute(clipper, ClipperLib::ctUnion, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
}

Region subtract(const Region& base, std::span<const Region> others) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(base.polygons(), ClipperLib::ptSubject, true);
    for (const Region& other : others) {
        // The clip polygons may overlap each other: where two of them cover a point the winding is
        // 2, still non-zero, so it is removed. Even-odd would leave that part standing.
        clipper.AddPaths(other.polygons(), ClipperLib::ptClip, true);
    }
    return Region(
        execute(clipper, ClipperLib::ctDifference, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
}

Region intersect(const Region& a, const Region& b) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(a.polygons(), ClipperLib::ptSubject, true);
    clipper.AddPaths(b.polygons(), ClipperLib::ptClip, true);
    return Region(execute(clipper, ClipperLib::ctIntersection, ClipperLib::pftNonZero,
                          ClipperLib::pftNonZero));
}

}  // namespace pelkor
