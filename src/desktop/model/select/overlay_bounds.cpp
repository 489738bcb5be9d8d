// overlay_bounds.cpp - Boxes of the overlay display lists.
#include "desktop/model/select/overlay_bounds.h"

#include <algorithm>

namespace pelkor {

namespace {

// Computes the boxes, in view points, that enclose what each kind of overlay draws. The overloads
// start from the null rectangle, unite the bare points and circles, and grow the result by how far
// the stroke or marker reaches past them. A tool overlay is the union of the boxes of its parts,
// so a part with nothing in it adds nothing.
constexpr double kMiterLimit = 10;  // the painters' miter limit
constexpr double kAntialias = 2;
constexpr double kMarkerReach = 6;  // half a node marker with its rim
constexpr double kCornerSquare = 7;
// A label's box is its measured text, at most 400 × 40, grown by its padding.
constexpr double kLabelMaxWidth = 400;
constexpr double kLabelMaxHeight = 40;

Rect grown(const Rect& r, double by) {
    // Nothing stays nothing: with a margin added, an empty drawing would ask for a repaint of its
    // own.
    if (r.isNull()) {
        return r;
    }
    const Rect s = r.standardized();
    return {s.x - by, s.y - by, s.width + 2 * by, s.height + 2 * by};
}

// How far a stroke of this width reaches past its points.
double strokeReach(double width, bool miters) {
    // A miter may reach ten half widths from its point: a width of 3 gives 3 · 10 / 2 + 2 = 17,
    // but only 1.5 + 2 = 3.5 with round joins.
    return (miters ? width * kMiterLimit / 2 : width / 2) + kAntialias;
}

Rect circleBox(Point centre, double radius) {
    return {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
}

}  // namespace

Rect overlayBounds(const OverlayDrawing& drawing) {
    Rect box = Rect::null();
    for (const OverlayShape& shape : drawing.shapes) {
        Rect points = Rect::null();
        for (const std::vector<Point>& line : shape.lines) {
            for (const Point& p : line) {
                points = points.united(Rect::ofPoint(p));
            }
        }
        for (const OverlayShape::Circle& c : shape.circles) {
            points = points.united(circleBox(c.centre, c.radius));
        }
        // A filled shape ends at its points, so its stroke width is left out and only the
        // antialiasing margin remains.
        const double reach = shape.fill ? kAntialias : strokeReach(shape.width, !shape.roundJoins);
        box = box.united(grown(points, reach));
    }
    if (drawing.label) {
        const OverlayLabel& l = *drawing.label;
        // With a padding of 6 × 4 this is 406 × 44, and 410 × 48 once the margin is on every side.
        box = box.united(grown(
            {l.origin.x, l.origin.y, kLabelMaxWidth + l.padding.x, kLabelMaxHeight + l.padding.y},
            kAntialias));
    }
    return box;
}

Rect overlayBounds(const ToolOverlay& overlay) {
    Rect box = overlayBounds(overlay.below)
                   .united(overlayBounds(overlay.above))
                   .united(overlayBounds(overlay.nodes.live))
                   .united(overlayBounds(OverlayDrawing{{overlay.nodes.handleDots}, std::nullopt}));
    const auto addMarkers = [&](const std::vector<NodeMarker>& markers) {
        for (const NodeMarker& m : markers) {
            box = box.united(grown(Rect::ofPoint(m.at), kMarkerReach));
        }
    };
    addMarkers(overlay.nodes.markers);
    if (const std::shared_ptr<const NodeOverlayFixed>& fixed = overlay.nodes.fixed) {
        // The fixed part is shared and may be absent; when present, its outline is wrapped as a
        // drawing without a label to take the same path as the others.
        box = box.united(overlayBounds(OverlayDrawing{{fixed->outline}, std::nullopt}));
        addMarkers(fixed->markers);
    }
    return box;
}

Rect overlayBounds(const std::vector<ViewSegment>& segments, double width) {
    Rect points = Rect::null();
    for (const ViewSegment& s : segments) {
        points = points.united(Rect::ofPoint(s.a)).united(Rect::ofPoint(s.b));
    }
    return grown(points, strokeReach(width, true));
}

Rect overlayBounds(const SceneFigure& figure) {
    // Width 0 leaves just the antialiasing margin here; the figure's own stroke reach is added at
    // the end, over segments, rectangles and circles together.
    Rect points = overlayBounds(figure.segments, 0);
    for (const Rect& r : figure.rects) {
        points = points.united(r.standardized());
    }
    for (const SceneFigure::Circle& c : figure.circles) {
        // These circles carry a diameter, unlike those of OverlayShape, which carry a radius.
        points = points.united(circleBox(c.centre, c.diameter / 2));
    }
    return grown(points, figure.fill ? kAntialias : strokeReach(figure.width, true));
}

Rect overlayBounds(const std::vector<SelectionDraw>& selection) {
    Rect box = Rect::null();
    for (const SelectionDraw& s : selection) {
        for (const Point& p : s.corners) {
            box = box.united(Rect::ofPoint(p));
        }
    }
    // Half a corner square is 3.5 and the one-point line reaches 1 · 10 / 2 + 2 = 7, so the line
    // decides with the present constants.
    return grown(box, std::max(kCornerSquare / 2, strokeReach(1, true)));
}

}  // namespace pelkor
