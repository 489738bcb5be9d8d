// frame_drawing.h - The selection frame, its handles, the drag readout and the hover hint as
// plain drawing steps in view points, for a painter to draw.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "geometry/shapes/xframe.h"
#include "i18n/palette.h"

namespace pelkor {

class MacWS;

// Polylines and circles filled or stroked in one colour. Strokes join with miters (limit 10)
// unless they ask for round joins.
struct OverlayShape {
    struct Circle {
        Point centre;
        double radius = 0;
        bool operator==(const Circle&) const = default;
    };
    std::vector<std::vector<Point>> lines;
    bool closed = false;  // every line closed back to its start
    std::vector<Circle> circles;
    Rgba color;
    bool fill = false;
    double width = 1;
    bool roundCaps = false;    // else butt caps
    bool roundJoins = false;   // else miters
    std::vector<double> dash;  // empty: solid

    bool operator==(const OverlayShape&) const = default;
};

// A text in a rounded box whose top-left corner is `origin`; the box is the measured text grown
// by `padding`, the text centred in it.
struct OverlayLabel {
    std::string text;
    Point origin;
    Point padding{12, 6};
    double radius = 4;
    double fontSize = 12;  // monospaced digits
    Rgba background{0, 0, 0, 0.75};
    Rgba textColor{1, 1, 1, 1};

    bool operator==(const OverlayLabel&) const = default;
};

struct OverlayDrawing {
    std::vector<OverlayShape> shapes;  // in drawing order
    std::optional<OverlayLabel> label;

    bool operator==(const OverlayDrawing&) const = default;
};

// The dashed frame, the rotate arrows, the handle squares, the start dot of one selected
// element and, during a moved handle drag, the readout 16 right of and 18 below the pointer.
// Empty without a frame. `k` is the handle scale.
OverlayDrawing transformFrameDrawing(const MacWS& ws, bool dark, double k);
// The first outline point of the one selected element that is not an image.
std::optional<Point> selectionStartPoint(const MacWS& ws);

// The hint's animation at `t` seconds after the hover began: fading in over 0.15 s, then
// pulsing with a period of 1.1 s.
struct HintTiming {
    double fade = 0;
    double phase = 0;
    double pulse = 0;
};
HintTiming hintTiming(double t);
// One frame of the hint on the handle: its pulsing highlight and the badge with the glyph of
// what a drag does.
OverlayDrawing handleHintDrawing(const MacWS& ws, int handle, const XFrame& frame, double t,
                                 double k);
// The hint of the hovered handle at the wall time `nowMs`: none during a drag, without a
// hovered handle or frame, or when the hovered handle is not offered.
std::optional<OverlayDrawing> hoverHintDrawing(const MacWS& ws, double nowMs, double k);

// The triangle of an arrowhead with its tip at `tip`, pointing along the unit `direction`.
std::vector<Point> arrowHead(Point tip, Point direction, double size);

// Previews of the handles for screenshots: the frame at t = 0.55 s on a card, and a 5 mm grid
// of the bed's first 200 mm under the frame.
inline constexpr double kPreviewHintTime = 0.55;
OverlayDrawing previewGridDrawing(const MacWS& ws);
// The polygon through the turned frame's corners 0, 2, 8, 6 on screen.
std::vector<Point> frameCornersInView(const MacWS& ws, const XFrame& frame);
// Where image i of a grid of n columns of w × h cells goes.
Rect imageGridCell(int i, int columns, double w, double h);

}  // namespace pelkor
