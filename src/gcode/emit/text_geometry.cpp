// text_geometry.cpp - A text element's glyph polylines and, when filled, its hatch.
#include "gcode/emit/text_geometry.h"

#include <algorithm>
#include <optional>

#include "model/text/unicode_text.h"

namespace pelkor::Gcode {

namespace {
constexpr double kSmallestTextInterval = 0.2;  // mm
}

TextGeometry textGeometry(const DesignElement& element, bool bidirectional, double interval,
                          double curveToleranceMm) {
    std::optional<TextOutline> outline = textOutlinePath(element, curveToleranceMm);
    if (!outline) {
        return {};
    }
    TextGeometry geometry{std::move(outline->polylines), {}};
    if (element.fill && toLowerCase(element.mode) != "cut" && !outline->path.empty()) {
        // NaN counts as the smallest interval.
        double rowInterval = interval > kSmallestTextInterval ? interval : kSmallestTextInterval;
        geometry.hatch = sampleHatch(outline->path, bidirectional, rowInterval);
    }
    return geometry;
}

}  // namespace pelkor::Gcode
