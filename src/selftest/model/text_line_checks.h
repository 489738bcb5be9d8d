// text_line_checks.h - What the edit bar test measures on a text element's glyph outlines.
#pragma once

#include <span>
#include <utility>

#include "geometry/point.h"
#include "geometry/rect.h"
#include "model/design_element.h"

namespace pelkor {

// The bounding box of the points; (0, 0, 0, 0) for none.
Rect pointsBounds(std::span<const Point> points);
// The boxes of the glyph points above the middle height (the upper line) and of the others;
// two zero boxes for a text without glyph outlines.
std::pair<Rect, Rect> textLineBoxes(const DesignElement& text);
// The summed length of the glyph contours, each taken as open; 0 without glyphs.
double textOutlineLength(const DesignElement& text);

}  // namespace pelkor
