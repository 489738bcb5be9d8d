// bed_flip.h - Template designs stood the right way up on the bed.
#pragma once

#include <vector>

#include "model/design/design_element.h"

namespace pelkor {

// The height of the frame the templates are drawn in, y growing downward.
inline constexpr double kTemplateFrameHeight = 200;

// Maps elements drawn in the template frame onto the bed, whose y grows upward: point y to
// 200 - y, box y to 200 - (y + h), polyline boxes recomputed from their points. x, sizes,
// texts and modes stay; rotation 0 keeps texts upright. The only place design data is flipped.
void flipToBed(std::vector<DesignElement>& elements);

}  // namespace pelkor
