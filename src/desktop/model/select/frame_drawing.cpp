// frame_drawing.cpp - The selection frame, its handles, the drag readout and the hover hint as
// plain drawing steps in view points.
#include "desktop/model/select/frame_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/model/select/selection_frame.h"
#include "desktop/model/select/xform_drag.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {

namespace {

// Builds the selection overlay as lists of polylines, circles and colours and leaves the painting
// to its caller. transformFrameDrawing gives the standing frame with its handles, start dot and
// drag readout; hoverHintDrawing first checks that the hovered handle is still offered, then
// handleHintDrawing draws its animated highlight and badge. Positions come from the selection
// frame and are mapped to view points before fixed sizes are added, so these sizes do not zoom
// with the design. The workspace is only read, and shapes are listed from back to front.
constexpr double kPi = std::numbers::pi;
// At radius 15 a chord of this step strays from the true arc by less than 0.005 points.
constexpr double kArcStep = 0.05;  // radians per flattened arc step

constexpr Rgba kSkewColor{0.52, 0.52, 0.6, 1};
constexpr Rgba kStartDotColor{0.36, 0.4, 1.0, 1};
constexpr Rgba kHintTint{0.13, 0.42, 0.96, 1};

constexpr double kOutlineWidth = 1.2;
constexpr double kHandleSide = 8;
constexpr double kSkewSide = 6;
constexpr double kArcRadius = 15;
constexpr double kArcWidth = 1.6;
constexpr double kStartDot = 9;
constexpr Point kLabelOffset{16, 18};

Rgba grey(double level, double alpha = 1) {
    return {level, level, level, alpha};
}

Rgba withAlpha(Rgba c, double alpha) {
    c.a = alpha;
    return c;
}

// A vector shorter than kAxisFloor is divided by that floor, so a zero vector stays zero instead
// of becoming NaN; the result is then shorter than 1.
Point unit(Point v) {
    return v * (1 / std::max(length(v), kAxisFloor));
}

Point polar(Point centre, double radius, double angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

std::vector<Point> arcPoints(Point centre, double radius, double from, double to) {
    // A sweep from 0 to 2 takes 40 steps and gives 41 points, both ends included. Even an empty
    // sweep takes two steps, so the result is always a drawable line.
    const int n = std::max(2, static_cast<int>(std::ceil(std::abs(to - from) / kArcStep)));
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        out.push_back(polar(centre, radius, from + (to - from) * i / n));
    }
    return out;
}

std::vector<Point> square(Point centre, double side) {
    const double h = side / 2;
    return {{centre.x - h, centre.y - h},
            {centre.x + h, centre.y - h},
            {centre.x + h, centre.y + h},
            {centre.x - h, centre.y + h}};
}

OverlayShape stroke(Rgba color, double width, bool roundCaps = false) {
    OverlayShape s;
    s.color = color;
    s.width = width;
    s.roundCaps = roundCaps;
    return s;
}

OverlayShape filled(Rgba color) {
    OverlayShape s;
    s.color = color;
    s.fill = true;
    s.closed = true;
    return s;
}

void addRotateArrows(OverlayDrawing& out, const MacWS& ws, const XFrame& frame,
                     const FrameAxes& axes, Rgba color, double k) {
    const std::vector<PlacedHandle> zones = rotateHandles(ws, frame);
    if (zones.empty()) {
        return;
    }
    OverlayShape arcs = stroke(color, kArcWidth, true);
    OverlayShape heads = filled(color);
    for (const PlacedHandle& z : zones) {
        const Point dir = handleDirection(axes, z.index);
        const double alpha = std::atan2(dir.y, dir.x);
        // The arc reaches one radian to each side of the handle's direction, so its bulge faces
        // that way however the frame is turned.
        arcs.lines.push_back(arcPoints(z.view, kArcRadius * k, alpha - 1, alpha + 1));
        for (int end : {-1, 1}) {
            const double a = alpha + end;
            const double s = std::sin(a);
            const double c = std::cos(a);
            const Point e = polar(z.view, kArcRadius * k, a);
            // The tangent leads out of the arc at both ends: at a = 0 it is (0, -1) for the
            // starting end and (0, 1) for the other.
            const Point t = end < 0 ? Point{s, -c} : Point{-s, c};
            const Point n{c, s};
            // The tip lies 4 points past the arc's end and the base half a point before it, so
            // that head and arc overlap without a gap.
            heads.lines.push_back({e + t * 4, e + n * 3.2 - t * 0.5, e - n * 3.2 - t * 0.5});
        }
    }
    out.shapes.push_back(std::move(arcs));
    out.shapes.push_back(std::move(heads));
}

// The shaft and the head of a double arrow of half-length `l` along `a` through `k`.
void addDoubleArrow(OverlayShape& shafts, OverlayShape& heads, Point k, Point a, double l,
                    double s) {
    // The shaft stops 3s short of each tip while a head is 4.2s long, so they overlap by 1.2s and
    // the round caps do not show beyond the tips. With l 6 and s 1 the shaft runs from -3 to 3.
    // Keep l above 3s, or the shaft turns inside out.
    shafts.lines.push_back({k - a * l + a * (3 * s), k + a * l - a * (3 * s)});
    heads.lines.push_back(arrowHead(k + a * l, a, s));
    heads.lines.push_back(arrowHead(k - a * l, a * -1, s));
}

// A single arrow of half-length `l` centred on `c` pointing along `a`.
void addSingleArrow(OverlayShape& shafts, OverlayShape& heads, Point c, Point a, double l,
                    double s) {
    const Point tip = c + a * l;
    shafts.lines.push_back({c - a * l, tip - a * (3 * s)});
    heads.lines.push_back(arrowHead(tip, a, s));
}

}  // namespace

// `d` must have length 1, since the head's size is measured along it. Tip (0, 0), direction (1, 0)
// and size 1 give (0, 0), (-4.2, 3.2) and (-4.2, -3.2).
std::vector<Point> arrowHead(Point tip, Point d, double size) {
    const Point n{-d.y, d.x};
    return {tip, tip - d * (4.2 * size) + n * (3.2 * size),
            tip - d * (4.2 * size) - n * (3.2 * size)};
}

std::vector<Point> frameCornersInView(const MacWS& ws, const XFrame& frame) {
    std::vector<Point> out;
    // Handles are numbered row by row in a three by three grid, so this order walks round the box;
    // 0, 2, 6, 8 would cross it like a bow tie.
    for (int h : {0, 2, 8, 6}) {
        out.push_back(frameToView(ws, frame, handlePoint(h, frame.box)));
    }
    return out;
}

// Gives the first point of the first contour, and only for a single selected element that is not
// an image. The point is not yet in view points; transformFrameDrawing maps it.
std::optional<Point> selectionStartPoint(const MacWS& ws) {
    const Project* p = ws.project();
    if (p == nullptr || ws.sel().size() != 1) {
        return std::nullopt;
    }
    // The selection holds ids only, so one that is not among the project's elements ends here
    // without a point.
    const auto it = std::find_if(p->elements.begin(), p->elements.end(),
                                 [&](const DesignElement& e) { return ws.sel().contains(e.id); });
    if (it == p->elements.end() || it->type == "image") {
        return std::nullopt;
    }
    const std::vector<VectorOps::Contour> contours = VectorOps::outline(*it);
    if (contours.empty() || contours.front().pts.empty()) {
        return std::nullopt;
    }
    return contours.front().pts.front();
}

// An empty drawing means that there is no selection frame. `k` scales the handles and rotate arcs,
// while the outline, the start dot and the label offset keep their size.
OverlayDrawing transformFrameDrawing(const MacWS& ws, bool dark, double k) {
    OverlayDrawing out;
    const std::optional<XFrame> frame = selectionFrame(ws);
    if (!frame) {
        return out;
    }
    const Rgba outlineColor = grey(dark ? 0.88 : 0.22);
    const Rgba handleColor = grey(dark ? 0.78 : 0.56);
    const FrameAxes axes = frameAxes(ws, *frame);

    OverlayShape outline = stroke(outlineColor, kOutlineWidth);
    outline.closed = true;
    outline.dash = {5, 3};
    outline.lines.push_back(frameCornersInView(ws, *frame));
    out.shapes.push_back(std::move(outline));

    addRotateArrows(out, ws, *frame, axes, handleColor, k);

    OverlayShape squares = filled(handleColor);
    OverlayShape skews = filled(kSkewColor);
    for (const PlacedHandle& h : visibleHandles(ws, *frame)) {
        if (isSkewHandle(h.index)) {
            skews.lines.push_back(square(h.view, kSkewSide * k));
        } else {
            squares.lines.push_back(square(h.view, kHandleSide * k));
        }
    }
    out.shapes.push_back(std::move(squares));
    if (!skews.lines.empty()) {
        out.shapes.push_back(std::move(skews));
    }

    if (const std::optional<Point> start = selectionStartPoint(ws)) {
        OverlayShape dot = filled(kStartDotColor);
        dot.circles.push_back({ws.toView(*start), kStartDot / 2});
        out.shapes.push_back(std::move(dot));
    }

    const std::shared_ptr<XformDrag>& drag = ws.xform();
    // A press that has not moved yet shows no label, nor does a drag without text or a known
    // pointer position to place it at.
    if (drag && drag->moved && !drag->readout.empty() && ws.cursor()) {
        OverlayLabel label;
        label.text = drag->readout;
        label.origin = ws.toView(*ws.cursor()) + kLabelOffset;
        out.label = std::move(label);
    }
    return out;
}

HintTiming hintTiming(double t) {
    HintTiming h;
    const double a = std::clamp(t / 0.15, 0.0, 1.0);
    // Eases in and out over the first 0.15 seconds: t 0.075 gives a fade of 0.5. A negative t
    // counts as 0.
    h.fade = a * a * (3 - 2 * a);
    // The phase waits until the fade is complete, so the movement starts from rest.
    h.phase = 2 * kPi * std::max(t - 0.15, 0.0);
    // Swings between 0 and 1 once every 1.1 seconds, from 0 at t 0.15 to its first peak at t 0.7.
    h.pulse = 0.5 - 0.5 * std::cos(h.phase / 1.1);
    return h;
}

OverlayDrawing handleHintDrawing(const MacWS& ws, int handle, const XFrame& frame, double t,
                                 double k) {
    const HintTiming timing = hintTiming(t);
    const double fade = timing.fade;
    const double pulse = timing.pulse;
    const FrameAxes axes = frameAxes(ws, frame);
    const bool rotate = isRotateHandle(handle);
    // A rotate handle has the number of its grid handle plus 10, so 12 takes its place and
    // direction from handle 2.
    const int g = rotate ? handle - 10 : handle;
    const Point dir = handleDirection(axes, g);
    const Point p = frameToView(ws, frame, handlePoint(g, frame.box)) + dir * kHandleGap;
    const double theta = std::atan2(dir.y, dir.x);

    OverlayDrawing out;
    if (rotate) {
        const double w = 1 + 0.1 * pulse * fade;
        OverlayShape arc = stroke(withAlpha(kHintTint, fade), 1.6 + 1.4 * fade, true);
        arc.lines.push_back(arcPoints(p, kArcRadius * k, theta - w, theta + w));
        out.shapes.push_back(std::move(arc));
    } else {
        const double base = isSkewHandle(handle) ? kSkewSide : kHandleSide;
        // Starts at the standing handle's size and grows with the fade. A side of 8 at k 1 ends up
        // swinging between 11.6 and 12.56.
        const double side = (1 + 0.45 * fade + 0.12 * pulse * fade) * base * k;
        OverlayShape fill = filled(withAlpha(kHintTint, 0.9 * fade));
        fill.lines.push_back(square(p, side));
        OverlayShape edge = stroke(grey(1, 0.9 * fade), 1);
        edge.closed = true;
        edge.lines = fill.lines;
        out.shapes.push_back(std::move(fill));
        out.shapes.push_back(std::move(edge));
    }

    Point badge;
    if (handle == kCentreHandle) {
        badge = p + unit(axes.u - axes.v) * 26;
    } else {
        // The rotate badge moves out with k because its arc does: at k 1 its centre is 42 points
        // away, which clears the arc's radius of 15 by more than the badge's own 12.5.
        badge = p + unit(dir) * (rotate ? 12 + 30 * k : 24);
    }
    // The badge grows with the fade from 70 percent to full size, a radius of 8.75 to 12.5. The
    // glyph's lengths carry the same factor and so stay inside the disc.
    const double s = 0.7 + 0.3 * fade;
    const double r = 12.5 * s;
    OverlayShape shadow = filled(grey(0, 0.14 * fade));
    shadow.circles.push_back({badge + Point{0, 1.2}, r});
    OverlayShape disc = filled(grey(1, 0.97 * fade));
    disc.circles.push_back({badge, r});
    OverlayShape ring = stroke(withAlpha(kHintTint, 0.55 * fade), 1);
    ring.circles.push_back({badge, r});
    // The shadow goes first, since the disc must cover all of it but the lower rim.
    out.shapes.push_back(std::move(shadow));
    out.shapes.push_back(std::move(disc));
    out.shapes.push_back(std::move(ring));

    const Rgba glyph = grey(0.1, fade);
    OverlayShape shafts = stroke(glyph, 1.6, true);
    OverlayShape heads = filled(glyph);
    const double l = (6 + 1.6 * pulse) * s;
    if (rotate) {
        // The turning arrow opens towards the handle's far side and rocks by up to 0.55 radians
        // each way, once every 1.6 seconds.
        const double phi = theta + kPi + 0.55 * fade * std::sin(timing.phase / 1.6);
        // The line stops 0.35 radians before the head's position at phi + 2, where the head's base
        // covers its end.
        shafts.lines.push_back(arcPoints(badge, 6 * s, phi - 2, phi + 1.65));
        const Point e = polar(badge, 6 * s, phi + 2);
        const Point tangent{-std::sin(phi + 2), std::cos(phi + 2)};
        heads.lines.push_back(arrowHead(e + tangent * (1.5 * s), tangent, s));
    } else if (handle == kCentreHandle) {
        const double lc = (5.2 + 1.4 * pulse) * s;
        addDoubleArrow(shafts, heads, badge, axes.u, lc, s);
        addDoubleArrow(shafts, heads, badge, axes.v, lc, s);
    } else if (isSkewHandle(handle)) {
        // `a` is the axis along which the skew slides and `o` the one across it, which sets the
        // two arrows side by side.
        const Point a = handle == kSkewTop ? axes.u : axes.v;
        const Point o = handle == kSkewTop ? axes.v : axes.u;
        const double m = 1.6 * pulse * s;
        // Each arrow shifts by m in the direction it points, so the pair slides apart and back
        // with the pulse.
        addSingleArrow(shafts, heads, badge - o * (3.4 * s) + a * m, a, 5.5 * s, s);
        addSingleArrow(shafts, heads, badge + o * (3.4 * s) - a * m, a * -1, 5.5 * s, s);
    } else if (handle == 3 || handle == 5) {
        addDoubleArrow(shafts, heads, badge, axes.u, l, s);
    } else if (handle == 1 || handle == 7) {
        addDoubleArrow(shafts, heads, badge, axes.v, l, s);
    } else {
        // The remaining handles are the corners, whose arrow follows the handle's own direction
        // and so turns with the frame.
        addDoubleArrow(shafts, heads, badge, unit(dir), l, s);
    }
    out.shapes.push_back(std::move(shafts));
    out.shapes.push_back(std::move(heads));
    return out;
}

std::optional<OverlayDrawing> hoverHintDrawing(const MacWS& ws, double nowMs, double k) {
    const std::optional<int> hovered = ws.hoverHandle();
    // A running drag hides the hint.
    if (ws.xform() || !hovered) {
        return std::nullopt;
    }
    const std::optional<XFrame> frame = selectionFrame(ws);
    if (!frame) {
        return std::nullopt;
    }
    const auto offered = [&](const std::vector<PlacedHandle>& handles) {
        return std::any_of(handles.begin(), handles.end(),
                           [&](const PlacedHandle& h) { return h.index == *hovered; });
    };
    // The hovered handle is only a number and may no longer be among those offered, so both lists
    // are asked before anything is drawn there.
    if (!offered(visibleHandles(ws, *frame)) && !offered(rotateHandles(ws, *frame))) {
        return std::nullopt;
    }
    // Both times must come from the same millisecond clock. The difference becomes seconds, so 75
    // ms after the hover began the hint is half faded in.
    return handleHintDrawing(ws, *hovered, *frame, (nowMs - ws.hoverSince()) / 1000, k);
}

OverlayDrawing previewGridDrawing(const MacWS& ws) {
    OverlayShape lines = stroke(grey(0.5, 0.25), 0.5);
    // The bound is inclusive: 41 lines each way, 5 apart, so the last one closes the square at
    // 200.
    for (int i = 0; i <= 40; ++i) {
        const double v = 5.0 * i;
        lines.lines.push_back({ws.toView({v, 0}), ws.toView({v, 200})});
        lines.lines.push_back({ws.toView({0, v}), ws.toView({200, v})});
    }
    OverlayDrawing out;
    out.shapes.push_back(std::move(lines));
    return out;
}

// Fills row by row: cell 5 of 3 columns at 100 by 80 is column 2 of row 1, at (200, 80). The
// integer division is what picks the row. A column count below 1 counts as 1, which avoids a
// division by zero; `i` must not be negative.
Rect imageGridCell(int i, int columns, double w, double h) {
    const int n = std::max(columns, 1);
    return {(i % n) * w, (i / n) * h, w, h};
}

}  // namespace pelkor
