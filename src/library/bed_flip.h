// bed_flip.h - Designs drawn with y growing downward stood the right way up on the bed.
#pragma once

#include <vector>

#include "model/design/design_element.h"

namespace pelkor {

// The height of the frame the templates are drawn in, y growing downward.
inline constexpr double kTemplateFrameHeight = 200;

// Mirrors the elements top to bottom across the line y = ySum / 2: every point and handle y to
// ySum - y, box y to ySum - (y + h); a shape of points (a path's sub-paths, any other type's
// points) has its box refitted to them. x, sizes, texts and modes stay; rotation 0 keeps texts
// upright. The only place design data is flipped.
void flipVertically(std::vector<DesignElement>& elements, double ySum);

// Maps elements drawn in the template frame onto the bed, whose y grows upward.
void flipToBed(std::vector<DesignElement>& elements);

// Turns a drawing whose y grows downward upright within the height its shapes span, so that
// it keeps its place and size.
void flipWithinBounds(std::vector<DesignElement>& elements);

}  // namespace pelkor
