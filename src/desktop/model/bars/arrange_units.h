// arrange_units.h - Rotated bounds, the units that move and turn together, and their centres.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "desktop/model/bars/mac_arrange.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"

namespace pelkor {

// The axis-aligned box of the element as drawn: its outline's points for shapes, lines and
// paths; the corners of its local box carried through its world transform for everything else
// (texts, images, codes) and for an outline without points.
Rect elementsRotatedBounds(const DesignElement& element);

// Groups the elements into units: one per group id, else one per element; with `lockInner`
// an element (with its whole unit) joins the smallest other selected shape whose closed outline
// encloses all its sample points. Units are in the order of their first member.
std::vector<MacArrange::Unit> arrangeUnitsForEdgeMove(std::span<const DesignElement> elements,
                                                      bool lockInner);

// Every element id mapped to the centre of its unit's box: the pivots of units that turn
// separately.
std::map<std::string, Point> groupCentresById(std::span<const DesignElement> elements,
                                              bool lockInner);

}  // namespace pelkor
