// text_geometry.h - A text element's glyph polylines and, when filled, its hatch.
#pragma once

#include <vector>

#include "gcode/emit/hatch_rows.h"
#include "geometry/shapes/point.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"

namespace pelkor::Gcode {

struct TextGeometry {
    std::vector<std::vector<Point>> polylines;  // glyph outlines, element frame
    std::vector<HatchSegment> hatch;            // fill rows, element frame
};

// The glyph polylines of the text outline; the hatch only for a filled element not in "cut"
// mode, sampled at max(interval, 0.2) mm. A blank text gives nothing.
TextGeometry textGeometry(const DesignElement& element, bool bidirectional, double interval,
                          double curveToleranceMm = kDefaultCurveToleranceMm);

}  // namespace pelkor::Gcode
