// element_edits.cpp - One element changed by the inspector, the code sheet or the alignment.
#include "phone/model/editor/element_edits.h"

#include <algorithm>
#include <cmath>

#include "geometry/text/text_measure.h"
#include "phone/model/editor/element_box.h"

namespace pelkor {

namespace {

// Holds the rules by which one element changes its size, place, crop, angle or font.
// applyDimension measures the box first and then goes by kind: text is resized through its font
// size, point kinds by remapping their points, and the rest by rewriting the stored frame.
// Alignment refits the frame, works out the target corner and shifts the points by the same
// amount. Where sub-paths have to follow, carrySubPathsWithBox comes last and is given the box
// from before the change.
constexpr double kMaxCrop = 0.4;
constexpr double kMinPlainSide = 4;
constexpr double kMinPointSide = 1;
// Font limits for a typed width or height. The font size steps have a lower ceiling, so a size of
// 150 reached through a field falls to 120 at the next step of 2.
constexpr double kMinFontFromField = 6;
constexpr double kMaxFontFromField = 160;
constexpr double kMinFontStep = 6;
constexpr double kMaxFontStep = 120;

PointF plainPoint(double x, double y) {
    return {x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

double clampedCrop(double value) {
    // std::clamp lets a NaN through, since every comparison with it is false, so it is caught
    // first and becomes no crop.
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, kMaxCrop);
}

// Maps the points from the box `from` into `to` (plain points), then fits the frame to them.
void remapPoints(DesignElement& e, const Rect& from, const Rect& to) {
    // The new positions go into a separate list that then replaces the old one. If `from` and `to`
    // both start at x = 10 and the width grows from 20 to 40, a point at 20 moves to 10 + 10 * 2 =
    // 30.
    std::vector<PointF> moved;
    if (e.points) {
        moved.reserve(e.points->size());
        const double sx = to.width / std::max(from.width, 0.1);
        const double sy = to.height / std::max(from.height, 0.1);
        for (const PointF& p : *e.points) {
            moved.push_back(plainPoint(to.x + (p.x - from.x) * sx, to.y + (p.y - from.y) * sy));
        }
    }
    e.points = std::move(moved);
    refitPointBounds(e);
}

// The font scaled by the change of one box side, then the box measured again.
void scaleTextTo(DesignElement& e, double wanted, double side) {
    // Text has no free sides: a size of 20 on a 50 mm wide block, with 100 wanted, becomes 40, and
    // the height follows from the new measure. Wanted sides below 4 count as 4, and the clamped
    // font size may leave the block short of or beyond the typed value.
    e.fontSize = std::clamp(e.fontSize * std::max(wanted, kMinPlainSide) / std::max(side, 0.1),
                            kMinFontFromField, kMaxFontFromField);
    Gcode::refitTextBox(e);
}

// One axis of a plain frame: the box's low edge `low` and side `side` written back as origin
// and signed size, keeping the sign of the stored size.
void setPlainAxis(double& origin, double& size, double low, double side) {
    // For a negative size the origin is the high edge. With w = -20, a low edge of 30 and a side
    // of 40 are stored as origin 70 and size -40, so the frame still runs the same way.
    if (size < 0) {
        origin = low + side;
        size = -side;
    } else {
        origin = low;
        size = side;
    }
}

}  // namespace

// The strokes in `code` are laid out from their own origin, so each point is shifted by the
// element's x and y to lie on the bed. The old points are replaced, while the element's position
// stays.
void updateCodeElement(DesignElement& element, std::string_view text, const CodeStrokes& code,
                       bool isQr) {
    element.type = "barcode";
    element.text = std::string(text);
    element.fontFamily = isQr ? "qr" : "code128";
    element.src = element.fontFamily;
    std::vector<PointF> points;
    points.reserve(code.points.size());
    for (const PointF& p : code.points) {
        points.push_back(plainPoint(p.x + element.x, p.y + element.y));
    }
    element.points = std::move(points);
    element.w = code.width;
    element.h = code.height;
}

void adjustCrop(DesignElement& element, double step) {
    // All four sides move together, but each is limited to 0 to 0.4 on its own, so two opposite
    // sides never take more than 0.8 between them.
    for (double* side : {&element.cropL, &element.cropT, &element.cropR, &element.cropB}) {
        *side = clampedCrop(*side + step);
    }
}

double normalisedRotation(double degrees) {
    // fmod keeps the sign of its first argument, so -90 stays -90 and is lifted to 270; 360 and
    // 720 both give 0.
    const double r = std::fmod(degrees, 360);
    return r < 0 ? r + 360 : r;
}

void applyDimension(DesignElement& e, char axis, double value) {
    // Measured before anything changes: the branches below need the old box for their ratios and
    // for carrying the sub-paths.
    const Rect box = editorElementBox(e);
    if (axis == 'r') {
        e.rotation = normalisedRotation(value);
    }
    if (e.type == "text") {
        if (axis == 'w') {
            scaleTextTo(e, value, box.width);
            return;
        }
        if (axis == 'h') {
            scaleTextTo(e, value, box.height);
            return;
        }
        // The refit comes before the assignment, so the typed x or y is the value that stays.
        Gcode::refitTextBox(e);
        if (axis == 'x') {
            e.x = value;
        } else if (axis == 'y') {
            e.y = value;
        }
        return;
    }
    if (isPointKind(e)) {
        // Starts as the present box, and the switch replaces just the one value that was typed;
        // the remap then leaves the other axis where it was.
        Rect to{box.x, box.y, std::max(box.width, kMinPointSide),
                std::max(box.height, kMinPointSide)};
        switch (axis) {
            case 'x':
                to.x = value;
                break;
            case 'y':
                to.y = value;
                break;
            case 'w':
                to.width = std::max(value, kMinPointSide);
                break;
            case 'h':
                to.height = std::max(value, kMinPointSide);
                break;
            default:
                break;
        }
        remapPoints(e, box, to);
        // The points already lie in their new place here, so the old box must be passed in.
        carrySubPathsWithBox(e, box);
        return;
    }
    switch (axis) {
        case 'x':
            // The typed x means the low edge of the box, whatever the sign of the size: 30 with w
            // = -20 stores x = 50.
            setPlainAxis(e.x, e.w, value, std::abs(e.w));
            break;
        case 'y':
            setPlainAxis(e.y, e.h, value, std::abs(e.h));
            break;
        case 'w':
            // The low edge is held, so a new width grows towards higher x and a new height towards
            // higher y.
            setPlainAxis(e.x, e.w, box.x, std::max(value, kMinPlainSide));
            break;
        case 'h':
            setPlainAxis(e.y, e.h, box.y, std::max(value, kMinPlainSide));
            break;
        default:
            break;
    }
    carrySubPathsWithBox(e, box);
}

// The codes are l, c, r across and t, m, b upwards; a missing or other code keeps the box's
// present edge on that axis.
void alignElementOnBed(DesignElement& e, double bedW, double bedH, std::optional<char> horizontal,
                       std::optional<char> vertical) {
    if (e.type == "text") {
        Gcode::refitTextBox(e);
    }
    // Text and point frames are brought up to date first, so that the shift below starts from the
    // measured corner and not from an outdated one.
    refitPointBounds(e);
    const Rect box = editorElementBox(e);
    double left = box.x;
    switch (horizontal.value_or(' ')) {
        case 'l':
            left = 0;
            break;
        case 'c':
            left = (bedW - box.width) * 0.5;
            break;
        case 'r':
            left = bedW - box.width;
            break;
        default:
            break;
    }
    double bottom = box.y;
    switch (vertical.value_or(' ')) {
        case 't':
            // Bed y grows upwards, so the top is the large value: a 50 mm high box on a 200 mm bed
            // gets 150 for t, 75 for m and 0 for b.
            bottom = bedH - box.height;
            break;
        case 'm':
            bottom = (bedH - box.height) * 0.5;
            break;
        case 'b':
            bottom = 0;
            break;
        default:
            break;
    }
    // The shift has to be worked out before x and y are overwritten, because the points are moved
    // by the same distance.
    const double dx = left - e.x;
    const double dy = bottom - e.y;
    e.x = left;
    e.y = bottom;
    if (isPointKind(e) && e.points) {
        for (PointF& p : *e.points) {
            p = plainPoint(p.x + dx, p.y + dy);
        }
    }
    carrySubPathsWithBox(e, box);
}

void stepElementFontSize(DesignElement& element, double step) {
    // Sizes stop at 6 and 120. The text box depends on the font size, so it is measured again
    // right after.
    element.fontSize = std::min(std::max(element.fontSize + step, kMinFontStep), kMaxFontStep);
    Gcode::refitTextBox(element);
}

}  // namespace pelkor
