// canvas_rulers.h - The canvas grid and the four rulers as plain drawing data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desktop/model/canvas/canvas_view_map.h"
#include "geometry/shapes/rect.h"
#include "i18n/palette.h"

namespace pelkor {

inline constexpr double kRulerBandHeight = 22;  // top and bottom bands
inline constexpr double kRulerBandWidth = 44;   // left and right bands

// The grid spacing in mm: the base spacing (at least 0.5 mm) times the first multiplier whose
// lines are at least 6 points apart.
double canvasGridStep(double gridSpacing, double scale);

// The grid over the bed, from its lower-left corner: vertical lines first, then horizontal.
std::vector<ViewSegment> canvasGridLines(const CanvasViewMap& map, double step);

// The ruler step in mm: the first of the unit's steps at least 45 points long.
double canvasRulerStep(double scale, bool inch);

// A ruler number: mm shown in the display unit, "%g" to 1/100 in inches, "%.0f" in mm,
// never "-0".
std::string canvasRulerLabel(double mm, bool inch);

struct RulerLabel {
    // Where `at` sits on the text's box.
    enum class Anchor { TopLeading, BottomLeading, TrailingCentre, LeadingCentre };
    std::string text;
    Point at;
    Anchor anchor = Anchor::TopLeading;

    bool operator==(const RulerLabel&) const = default;
};

// Everything the rulers draw, in view points and drawing order: bands, labels, ticks (one
// stroke), corner boxes, the pointer mark.
struct RulerDrawing {
    std::vector<Rect> bands;
    std::vector<RulerLabel> labels;
    std::vector<ViewSegment> ticks;
    std::vector<Rect> corners;
    std::vector<ViewSegment> pointer;  // empty without a pointer on the canvas
    double step = 0;                   // mm between labels
    Rgba band;
    Rgba tick;
    Rgba label;
};

// The rulers of a canvas w × h points; their colours follow the window's appearance only.
RulerDrawing canvasRulers(const CanvasViewMap& map, bool inch, double w, double h,
                          const std::optional<Point>& cursor, bool windowDark);

}  // namespace pelkor
