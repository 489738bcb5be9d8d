// element_outline.h - Every element as world-space outline contours.
#pragma once

#include <span>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/affine.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"

namespace pelkor::VectorOps {

// The settings of bitmap tracing, with the desktop tool's starting values.
struct TraceParams {
    int threshold = 128;    // grey level
    int cutoff = 0;         // grey level
    double ignoreLess = 4;  // smallest outline area kept, square pixels
    double smooth = 1;      // smoothing strength

    bool operator==(const TraceParams&) const = default;
};

std::vector<Point> transformPoints(std::span<const Point> points, const Affine& transform);

// The element's contours in bed millimetres, in the order that tab positions refer to:
// rect/image one closed 4-point contour; ellipse one closed contour of 48..1440 points (four
// per millimetre of perimeter); line one open 2-point contour; polyline/draw one contour of its
// finite points (closed when 3 or more and the ends lie within 0.01 mm); barcode one open
// contour per pair of points; path one contour per sub-path; text its glyph polylines. Other
// types and degenerate point lists give fewer contours, possibly none.
std::vector<Contour> outline(const DesignElement& element,
                             double curveToleranceMm = Gcode::kDefaultCurveToleranceMm);

}  // namespace pelkor::VectorOps
