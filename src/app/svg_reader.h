// svg_reader.h - Shapes picked out of the raw text of an SVG file as design elements.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/design_element.h"
#include "model/point_f.h"

namespace pelkor {

// A longer text (in characters) gives the placeholder rectangle alone.
inline constexpr std::size_t kMaxSvgCharacters = 2'097'152;
inline constexpr std::size_t kMaxSvgElements = 400;
inline constexpr std::size_t kMaxSvgPolylinePoints = 20'000;
// Points (anchors, handles' anchors and flattened points) one import may make: 2 MiB of curve
// data could otherwise flatten into tens of millions.
inline constexpr std::size_t kMaxSvgImportPoints = 4'000'000;

// Not an XML reader: rectangles, ellipses, circles, polylines and polygons (imported open) and
// path data are picked out of the raw text wherever they stand, grouped by kind in that order,
// at most 400 elements. Attributes must come in the order x y width height, cx cy rx ry, cx cy
// r; their values are unsigned decimals, quoted or not. Every number is taken as millimetres
// as written: units, view box, transforms, styles and groups are ignored. Nothing recognised
// gives a placeholder rectangle sized from the bed and a "SVG" label. Never throws.
// `stoppedAtPointLimit` (when given) tells whether kMaxSvgImportPoints cut the import short.
std::vector<DesignElement> svgToElements(std::string_view text, double bedW, double bedH,
                                         bool* stoppedAtPointLimit = nullptr);

// The numbers of a points attribute, paired into points (an odd last number is ignored), at
// most kMaxSvgPolylinePoints.
std::vector<PointF> svgPointList(std::string_view text);

}  // namespace pelkor
