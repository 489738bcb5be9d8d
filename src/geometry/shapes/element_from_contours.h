// element_from_contours.h - A new design element made from the contours of a region operation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/regions/contour.h"
#include "model/design/design_element.h"

namespace pelkor::VectorOps {

// A fresh element (new id, defaults) with the template's mode, fill and layer and the given
// name: one open contour gives a "polyline", anything else a "path" with one sub-path per
// contour; the box is fitted to the points. Contours of fewer than 2 points are left out;
// nothing when none remains.
std::optional<DesignElement> elementFromContours(const std::vector<Contour>& contours,
                                                 const DesignElement& templateElement,
                                                 const std::string& name);

}  // namespace pelkor::VectorOps
