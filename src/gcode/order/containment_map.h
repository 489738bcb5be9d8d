// containment_map.h - How deeply each element lies inside the closed outlines of the others.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"

namespace pelkor::Gcode {

// For each element id: the number of other elements (by id) with a closed outline contour of
// more than 2 points that holds the element's centroid by the even-odd rule. A later element
// with the same id replaces the entry.
std::unordered_map<std::string, std::int64_t> containmentMap(
    std::span<const DesignElement> elements, double curveToleranceMm = kDefaultCurveToleranceMm);

}  // namespace pelkor::Gcode
