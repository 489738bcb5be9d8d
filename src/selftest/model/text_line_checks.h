// text_line_checks.h - What the edit bar test measures on a text element's glyph outlines.
#pragma once

#include <span>
#include <string_view>
#include <utility>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"

namespace pelkor {

// The bounding box of the points; (0, 0, 0, 0) for none.
Rect pointsBounds(std::span<const Point> points);
// The boxes of the glyph points above the middle height (the upper line) and of the others;
// two zero boxes for a text without glyph outlines.
std::pair<Rect, Rect> textLineBoxes(const DesignElement& text);
// How far the ink of one character of the text's font lies inside its advance, mm, from a
// copy of the text holding only that character, fitted and left-aligned.
struct SideBearings {
    double left = 0;
    double right = 0;
};
SideBearings characterBearings(const DesignElement& text, std::string_view character);
// A line's ink box widened by the bearings of its first and last character: the span its pen
// covers, the same for every font.
Rect penSpan(const Rect& ink, const SideBearings& first, const SideBearings& last);

// The summed length of the glyph contours, each taken as open; 0 without glyphs.
double textOutlineLength(const DesignElement& text);

}  // namespace pelkor
