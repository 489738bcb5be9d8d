// offset.cpp - Elements' filled regions, and their outlines grown or shrunk by a distance.
#include "geometry/regions/offset.h"

#include <cmath>

#include "geometry/regions/clipper_paths.h"
#include "geometry/regions/region_offset.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor::VectorOps {

namespace {

// Elements are flattened to contours and split by kind: closed ones become a Region for each
// element, open ones are kept for stroking, and only when growing. The regions are united first
// and then offset as one shape, and the strokes are united with that result last. The outcome
// passes through Region::contours, which turns it back into millimetres and drops slivers.
constexpr double kSmallestDistanceMm = 1e-4;

std::optional<Region> closedRegion(const DesignElement& element,
                                   const std::vector<Contour>& contours) {
    std::vector<Contour> closed;
    for (const Contour& contour : contours) {
        if (contour.closed) {
            closed.push_back(contour);
        }
    }
    if (closed.empty()) {
        return std::nullopt;
    }
    return Region::fromContours(closed,
                                element.type == "text" ? FillRule::NonZero : FillRule::EvenOdd);
}

}  // namespace

std::optional<Region> closedOutlinePath(const DesignElement& element, double curveToleranceMm) {
    return closedRegion(element, outline(element, curveToleranceMm));
}

std::vector<Contour> offset(std::span<const DesignElement> elements, std::string_view join,
                            double distanceMm, double curveToleranceMm) {
    // The comparison is negated so that a NaN distance also returns here; an infinite one passes
    // it but fails the limit check.
    if (!(std::abs(distanceMm) > kSmallestDistanceMm) ||
        std::abs(distanceMm) > ClipperPaths::kLimitMm || elements.empty()) {
        return {};
    }
    const OffsetJoin corner = offsetJoinFromText(join);
    std::vector<Region> closed;
    std::vector<Contour> open;
    for (const DesignElement& element : elements) {
        std::vector<Contour> contours = outline(element, curveToleranceMm);
        // closedRegion copies the contours it uses, so the open ones can still be moved out of the
        // list below.
        if (auto region = closedRegion(element, contours)) {
            closed.push_back(std::move(*region));
        }
        if (distanceMm > 0) {
            for (Contour& contour : contours) {
                if (!contour.closed) {
                    open.push_back(std::move(contour));
                }
            }
        }
    }
    std::optional<Region> result;
    if (!closed.empty()) {
        // Uniting before offsetting keeps shared edges from being offset: two 10 mm squares side
        // by side, shrunk by 1 mm, give one 18 × 8 mm rectangle, not two 8 × 8 mm squares with a
        // gap.
        result = offsetRegion(unite(closed), distanceMm, corner);
    }
    if (!open.empty()) {
        if (auto strokes = strokeOpenContours(open, distanceMm, corner)) {
            result = result ? unite(*result, *strokes) : std::move(*strokes);
        }
    }
    return result ? result->contours() : std::vector<Contour>{};
}

}  // namespace pelkor::VectorOps
