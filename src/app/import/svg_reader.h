// svg_reader.h - Shapes picked out of the raw text of an SVG file as design elements.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor {

// A longer text (in characters) gives the placeholder rectangle alone.
inline constexpr std::size_t kMaxSvgCharacters = 2'097'152;
inline constexpr std::size_t kMaxSvgElements = 400;
inline constexpr std::size_t kMaxSvgPolylinePoints = 20'000;
// Points (anchors, handles' anchors and flattened points) one import may make: 2 MiB of curve
// data could otherwise flatten into tens of millions.
inline constexpr std::size_t kMaxSvgImportPoints = 4'000'000;
// Shapes with a coordinate beyond this (millimetres, either sign) lie beyond any machine's reach.
inline constexpr double kMaxSvgCoordinateMm = 100'000;

// What an import left out.
struct SvgReadNotes {
    // Refused as too large: the text is longer than kMaxSvgCharacters, or every shape found was
    // left out by the point limit or the reach.
    bool tooLarge = false;
    bool stoppedAtPointLimit = false;  // kMaxSvgImportPoints cut the import short
    std::size_t outOfReach = 0;        // shapes left out beyond kMaxSvgCoordinateMm
    std::size_t overElementLimit = 0;  // shapes found after the first kMaxSvgElements
};

// Not an XML reader: rectangles, ellipses, circles, polylines, polygons and path data are picked
// out of the raw text wherever they stand, grouped by kind in that order, at most 400 elements
// (the shapes after them are counted), none with a coordinate beyond ±100 m. A polygon is a
// closed "path", a polyline an open "polyline". Attributes must come in the order x y width
// height, cx cy rx ry, cx cy r; their values are unsigned decimals, quoted or not. Every number
// is taken as millimetres as written: units, view box, transforms, styles and groups are
// ignored. SVG's y grows downward and the design's upward, so the drawing is flipped top to
// bottom within the height its shapes span. Nothing recognised gives a placeholder rectangle
// sized from the bed and a "SVG" label; a drawing refused as too large gives no element. Never
// throws. `notes` (when given) says what was left out.
std::vector<DesignElement> svgToElements(std::string_view text, double bedW, double bedH,
                                         SvgReadNotes* notes = nullptr);

// The numbers of a points attribute, paired into points (an odd last number is ignored), at
// most kMaxSvgPolylinePoints.
std::vector<PointF> svgPointList(std::string_view text);

}  // namespace pelkor
