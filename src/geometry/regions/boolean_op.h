// boolean_op.h - Union, subtraction and intersection of elements' filled regions.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"

namespace pelkor::VectorOps {

// Combines the filled regions (closedOutlinePath) of the elements that have one, in list
// order. "subtract" takes from the region of `targetId` (the first region when that matches
// none) every other region; "intersect" keeps what all regions share; any other word unites
// them. Nothing when fewer regions than the operation needs ("union" 1, the others 2);
// otherwise the outline as closed contours of more than 2 points and more than 1e-4 mm²,
// possibly none.
std::optional<std::vector<Contour>> boolean(
    std::span<const DesignElement> elements, std::string_view op,
    const std::optional<std::string>& targetId = std::nullopt,
    double curveToleranceMm = Gcode::kDefaultCurveToleranceMm);

}  // namespace pelkor::VectorOps
