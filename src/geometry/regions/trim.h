// trim.h - Cutting away the stretch of a contour between its two crossings nearest a picked place.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/point.h"

namespace pelkor::VectorOps {

// A position on a contour of `segmentCount` segments: segment index plus share of it. Segment
// i runs from point i to point (i + 1) mod n, so on a closed contour the last one returns to
// the first point.
Point pointAtSegmentParameter(int segmentCount, std::span<const Point> points, double u);

struct SegmentHit {
    double u = 0;
    double distance = 0;
};
// The position nearest q (the first segment on ties) and its distance; 0 for no segment.
SegmentHit nearestSegmentParameter(int segmentCount, std::span<const Point> points, Point q);

// The pieces of the target left after removing the stretch around `picked` between the
// nearest crossings on either side. Crossings are where the target meets a cutter's segments
// or crosses itself (neighbouring segments excluded). Nothing for a contour without segments,
// an open one without crossings or a closed one with fewer than two; an empty list when
// nothing remains.
std::optional<std::vector<std::vector<Point>>> trimRemainder(std::span<const Point> points,
                                                             bool closed,
                                                             const std::vector<Contour>& cutters,
                                                             Point picked);

// The stretch of the target (start and end segment parameters) that the pieces leave out.
std::optional<std::pair<double, double>> trimRemovedInterval(
    std::span<const Point> points, bool closed, const std::vector<std::vector<Point>>& pieces);

struct TrimResult {
    std::vector<std::vector<Point>> remaining;  // pieces of 2+ points, at least 0.05 mm long
    std::vector<Point> removed;                 // the stretch that goes, for the preview
};
std::optional<TrimResult> trimPiece(std::span<const Point> points, bool closed,
                                    const std::vector<Contour>& cutters, Point picked);

}  // namespace pelkor::VectorOps
