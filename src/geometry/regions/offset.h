// offset.h - Elements' filled regions, and their outlines grown or shrunk by a distance.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/regions/region.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"

namespace pelkor::VectorOps {

// The region an element fills: its closed outline contours under the non-zero rule for text
// (overlapping glyphs unite) and the even-odd rule otherwise (a contour inside another is a
// hole). Nothing when it has no closed contour, or one lies beyond ClipperPaths::kLimitMm.
std::optional<Region> closedOutlinePath(const DesignElement& element,
                                        double curveToleranceMm = Gcode::kDefaultCurveToleranceMm);

// The elements' filled regions united and grown (distance > 0) or shrunk (distance < 0) by
// |distance| mm with mitred (limit 4), bevelled or round corners (`join` "miter", "bevel",
// anything else); open contours add a round-capped stroke when growing and nothing when
// shrinking. The outline as closed contours of more than 2 points and more than 1e-4 mm²;
// empty when |distance| ≤ 1e-4 mm, nothing is left, or there is no geometry.
std::vector<Contour> offset(std::span<const DesignElement> elements, std::string_view join,
                            double distanceMm,
                            double curveToleranceMm = Gcode::kDefaultCurveToleranceMm);

}  // namespace pelkor::VectorOps
