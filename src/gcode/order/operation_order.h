// operation_order.h - The order of element modes in a job: marks, then engraving, then cuts.
#pragma once

#include <vector>

#include "model/design/design_element.h"

namespace pelkor::Gcode {

// "mark" 0, "cut" 2, any other mode 1; the mode is compared lower-cased.
int modeRank(const DesignElement& element);

// A stable sort by modeRank: elements of equal rank keep their order.
std::vector<DesignElement> sortByOperation(std::vector<DesignElement> elements);

}  // namespace pelkor::Gcode
