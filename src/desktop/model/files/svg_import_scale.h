// svg_import_scale.h - Millimetres per SVG user unit, read from the head of an SVG file.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelkor {

// Millimetres per user unit of an SVG file. With `autoDetect`, the first svg tag of the head
// (the first 4000 characters) decides when it has a width with a unit (mm, cm, in, pt, pc) and
// a viewBox of four numbers of positive width; otherwise an "Adobe Illustrator" mark in the head
// (after an svg tag) gives 72 per inch. Else 25.4 / dpi, a dpi below 2 counting as 1.
// Attributes count only as whole names after white space, their value between two equal quotes.
double svgImportScale(std::string_view svgText, std::int64_t dpi, bool autoDetect);

}  // namespace pelkor
