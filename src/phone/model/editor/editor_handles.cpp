// editor_handles.cpp - The selection's handles: where they are, what a touch grabs, and the
// rotate, scale and corner drags.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "app/store/app_store.h"
#include "geometry/text/text_measure.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/element_box.h"
#include "phone/model/editor/element_scale.h"

namespace pelkor {

namespace {

// Places the selection's handles on the screen, finds the one a touch grabs, and applies rotate,
// scale and corner drags to the draft. The drag stores box, font size, rotation and points at
// touch-down, and each step starts from these, so it replaces the step before instead of adding to
// it. Boxes are in millimetres and handle distances in screen points, with mmToScreen between
// them. fixedX and fixedY have two uses: a direction on the screen for a scale drag, and the
// corner that stays put, in millimetres, for a corner drag.
constexpr double kHandleOut = 32;
constexpr double kRotateOut = 28;
constexpr double kRotateMm = 8;
constexpr double kRotateGrab = 18;
constexpr double kHandleGrab = 16;
constexpr double kCornerGrab = 12;
constexpr double kScaleSpan = 80;
constexpr double kSnapStep = 15;
constexpr double kSnapWithin = 2.5;
constexpr double kMinSideMm = 4;

constexpr std::array<std::string_view, 4> kCorners{"nw", "ne", "sw", "se"};

// Corners of the upright box, before any turn or mirror. North is the larger y: a box at (10, 20)
// of 30 by 40 has "nw" at (10, 60).
Point cornerOf(const Rect& b, std::string_view corner) {
    if (corner == "nw") {
        return {b.x, b.y + b.height};
    }
    if (corner == "ne") {
        return {b.x + b.width, b.y + b.height};
    }
    if (corner == "sw") {
        return {b.x, b.y};
    }
    return {b.x + b.width, b.y};
}

std::string_view oppositeOf(std::string_view corner) {
    if (corner == "nw") {
        return "se";
    }
    if (corner == "se") {
        return "nw";
    }
    return corner == "ne" ? "sw" : "ne";
}

// Rotate has no corner; callers use rotateHandleScreenPoint for it before they get here.
std::string_view cornerOfHandle(SelectionHandle h) {
    switch (h) {
        case SelectionHandle::Delete:
            return "nw";
        case SelectionHandle::Duplicate:
            return "ne";
        case SelectionHandle::Lock:
            return "sw";
        default:
            return "se";
    }
}

Point pushedOut(Point from, Point through, double by) {
    const Point d = through - from;
    // From (0, 0) through (30, 40), 32 farther out is (49.2, 65.6). The floor of 1 avoids a
    // division by zero when both points coincide; the result is then `through`.
    return through + d * (by / std::max(length(d), 1.0));
}

double degrees(Point d) {
    return std::atan2(d.y, d.x) * 180 / std::numbers::pi;
}

// Into [0, 360).
double wrapTurn(double r) {
    // fmod keeps the sign, so -30 stays -30 and needs the full turn added to become 330.
    r = std::fmod(r, 360);
    return r < 0 ? r + 360 : r;
}

// The place of a box of size (w, h) whose corner across from the grabbed one sits at `fixed`.
Rect placedBox(Point fixed, double w, double h, Point signs, double rotation, bool flipH,
               bool flipV, std::string_view corner) {
    const double t = rotation * std::numbers::pi / 180;
    // `signs` points from the fixed corner to the grabbed one, so half the size along it, turned,
    // leads to the centre. With `fixed` at (10, 10), a size of 20 by 10, signs (1, 1) and no turn,
    // the centre is (20, 15).
    const Point half{signs.x * w / 2, signs.y * h / 2};
    const Point c = fixed + Point{half.x * std::cos(t) - half.y * std::sin(t),
                                  half.x * std::sin(t) + half.y * std::cos(t)};
    Rect box{c.x - w / 2, c.y - h / 2, w, h};
    // Runs the corner through the same mapping that draws it and shifts the box by what is left
    // over, so that it lands on `fixed`.
    const Point q = turnInBox(box, flipH, flipV, rotation, cornerOf(box, oppositeOf(corner)));
    box.x += fixed.x - q.x;
    box.y += fixed.y - q.y;
    return box;
}

}  // namespace

Point EditorModel::cornerScreenPoint(std::string_view corner, const DesignElement& e) const {
    const Rect b = editorElementBox(e);
    return mmToScreen(turnInBox(b, e.flipH, e.flipV, e.rotation, cornerOf(b, corner)));
}

Point EditorModel::handleScreenPoint(std::string_view corner, const DesignElement& e) const {
    return pushedOut(mmToScreen(editorElementBox(e).center()), cornerScreenPoint(corner, e),
                     kHandleOut);
}

Point EditorModel::rotateHandleScreenPoint(const DesignElement& e) const {
    const Rect b = editorElementBox(e);
    const Point c = b.center();
    const Point top{c.x, b.y + b.height};
    const Point up{c.x, b.y + b.height + kRotateMm};
    // Only a vertical mirror moves the top edge.
    const Point t = mmToScreen(turnInBox(b, false, e.flipV, e.rotation, top));
    const Point u = mmToScreen(turnInBox(b, false, e.flipV, e.rotation, up));
    const Point d = u - t;
    // `up` gives just the direction; the distance is in screen points, so the handle keeps its gap
    // from the edge at any zoom.
    return t + d * (kRotateOut / std::max(length(d), 1.0));
}

Point EditorModel::handleDrawPoint(SelectionHandle h, const DesignElement& e) const {
    // While it is being dragged, the handle is drawn where it was at touch-down, although the
    // element changes under it.
    if (live && live->elId == e.id &&
        ((h == SelectionHandle::Scale && live->kind == LiveDrag::Kind::Scale) ||
         (h == SelectionHandle::Rotate && live->kind == LiveDrag::Kind::Rotate))) {
        return live->anchorPoint;
    }
    return h == SelectionHandle::Rotate ? rotateHandleScreenPoint(e)
                                        : handleScreenPoint(cornerOfHandle(h), e);
}

std::optional<SelectionHandle> EditorModel::handleAt(const DesignElement& e, Point at) const {
    if (e.locked) {
        if (distance(at, handleScreenPoint("sw", e)) <= kHandleGrab) {
            return SelectionHandle::Lock;
        }
        return std::nullopt;
    }
    // Tested first, so the rotate handle wins where its reach overlaps another's.
    if (distance(at, rotateHandleScreenPoint(e)) <= kRotateGrab) {
        return SelectionHandle::Rotate;
    }
    std::optional<SelectionHandle> found;
    double best = kHandleGrab;
    for (SelectionHandle h : {SelectionHandle::Delete, SelectionHandle::Duplicate,
                              SelectionHandle::Lock, SelectionHandle::Scale}) {
        const double d = distance(at, handleScreenPoint(cornerOfHandle(h), e));
        // Shrinks the reach to the best distance so far, so the nearest handle wins, and on a tie
        // the later one in the list.
        if (d <= best) {
            best = d;
            found = h;
        }
    }
    return found;
}

std::optional<std::string> EditorModel::resizeCornerAt(const DesignElement& e, Point at) const {
    std::optional<std::string> found;
    double best = kCornerGrab;
    for (std::string_view corner : kCorners) {
        const double d = distance(at, cornerScreenPoint(corner, e));
        if (d < best) {
            best = d;
            found = std::string(corner);
        }
    }
    return found;
}

Point EditorModel::oppositeCornerPoint(const DesignElement& e, std::string_view corner) {
    const Rect b = editorElementBox(e);
    return turnInBox(b, e.flipH, e.flipV, e.rotation, cornerOf(b, oppositeOf(corner)));
}

void EditorModel::beginHandleDrag(const DragValue& value, const DesignElement& e,
                                  SelectionHandle h) {
    const Rect b = editorElementBox(e);
    const Point c = mmToScreen(b.center());
    // The way from the centre to the "se" corner on the screen. Stored below with length 1, it is
    // the direction in which scaleDrag counts a move as growth.
    const Point v = cornerScreenPoint("se", e) - c;
    const double len = std::max(length(v), 1.0);
    LiveDrag drag;
    drag.kind = LiveDrag::Kind::Handle;
    drag.handle = h;
    drag.started = store_.executor().now();
    drag.elId = e.id;
    drag.baseX = b.x;
    drag.baseY = b.y;
    drag.baseW = std::max(b.width, 1.0);
    drag.baseH = std::max(b.height, 1.0);
    drag.baseFont = e.fontSize;
    drag.baseRot = e.rotation;
    drag.basePoints = e.points;
    drag.startAngle = degrees(value.start - c);
    drag.fixedX = v.x / len;
    drag.fixedY = v.y / len;
    drag.anchorPoint = h == SelectionHandle::Rotate ? rotateHandleScreenPoint(e)
                                                    : handleScreenPoint(cornerOfHandle(h), e);
    live = std::move(drag);
}

void EditorModel::rotateDrag(LiveDrag& drag, const DragValue& value) {
    DesignElement* e = draftElement(drag.elId);
    if (e == nullptr) {
        return;
    }
    const Point c = mmToScreen(editorElementBox(*e).center());
    double a = degrees(value.location - c) - drag.startAngle;
    // Takes the short way round where atan2 jumps: from 170 to -170 the difference is -340, which
    // becomes 20.
    while (a > 180) {
        a -= 360;
    }
    while (a < -180) {
        a += 360;
    }
    // A sweep on the screen is taken off the rotation: a base of 10 and a sweep of 25 give -15,
    // wrapped to 345.
    double r = wrapTurn(drag.baseRot - a);
    const double k = kSnapStep * std::round(r / kSnapStep);
    double off = std::abs(r - k);
    if (off > 180) {
        off = 360 - off;
    }
    // Within 2.5 degrees of a multiple of 15 the rotation snaps: 43 becomes 45, and 358 goes to
    // 360, which wraps to 0.
    if (off < kSnapWithin) {
        r = wrapTurn(k);
    }
    snapshotOnce(drag);
    // Looked up again because pushUndo may have run since the first lookup.
    e = draftElement(drag.elId);
    e->rotation = r;
}

void EditorModel::scaleDrag(LiveDrag& drag, const DragValue& value) {
    if (!drag.elId) {
        return;
    }
    const Point t = value.translation();
    // The part of the move that runs along the stored direction; a move across it changes nothing.
    const double p = t.x * drag.fixedX + t.y * drag.fixedY;
    snapshotOnce(drag);
    if (!draft) {
        return;
    }
    // 80 points outward double the size, 40 inward halve it, and from 64 inward on it stays at a
    // fifth.
    const double f = std::clamp(p / kScaleSpan + 1, 0.2, 6.0);
    if (DesignElement* e = draftElement(drag.elId)) {
        scaleElementFromBase(
            *e, {{drag.baseX, drag.baseY, drag.baseW, drag.baseH}, drag.basePoints, drag.baseFont},
            f, &*draft);
    }
}

void EditorModel::resizeByCorner(DesignElement& e, std::string_view corner, const LiveDrag& drag,
                                 Point m) const {
    const double theta = drag.baseRot * std::numbers::pi / 180;
    const Point fixed{drag.fixedX, drag.fixedY};
    const Point d = m - fixed;
    // Turns the finger's offset back by the rotation, so that x and y run along the element's own
    // sides: at rotation 90 an offset of (0, 30) becomes a width of 30.
    const Point local{d.x * std::cos(theta) + d.y * std::sin(theta),
                      -d.x * std::sin(theta) + d.y * std::cos(theta)};
    Point signs = corner == "ne"   ? Point{1, 1}
                  : corner == "nw" ? Point{-1, 1}
                  : corner == "sw" ? Point{-1, -1}
                                   : Point{1, -1};
    // A mirrored axis runs the other way on the canvas: the finger's outward move grows it.
    if (e.flipH) {
        signs.x = -signs.x;
    }
    if (e.flipV) {
        signs.y = -signs.y;
    }
    const double maxW = draft ? 2 * draft->bedW : 600;
    const double maxH = draft ? 2 * draft->bedH : 400;
    // A finger that crosses the fixed corner makes the product negative, which is held at 4 mm, so
    // the element does not flip over. The inner max keeps the upper bound from falling below the
    // lower one, as std::clamp requires.
    const double w = std::clamp(local.x * signs.x, kMinSideMm, std::max(maxW, kMinSideMm));
    const double h = std::clamp(local.y * signs.y, kMinSideMm, std::max(maxH, kMinSideMm));
    if (e.type == "text") {
        // The side that grew more sets the font: from 50 by 10 to 75 by 12 the ratios are 1.5 and
        // 1.2, so a font of 16 becomes 24. The box is then taken from the fitted text, not from
        // the finger.
        const double f = std::clamp(
            std::max(w / std::max(drag.baseW, 1.0), h / std::max(drag.baseH, 1.0)), 0.2, 6.0);
        e.fontSize = std::clamp(drag.baseFont * f, 6.0, 160.0);
        const DesignElement fitted = Gcode::textBoxOrigin(e);
        const Rect box =
            placedBox(fixed, fitted.w, fitted.h, signs, drag.baseRot, e.flipH, e.flipV, corner);
        e.x = box.x;
        e.y = box.y;
        e.w = box.width;
        e.h = box.height;
        e.rotation = drag.baseRot;
        return;
    }
    if (isPointKind(e)) {
        const Rect before = editorElementBox(e);
        // Both sides share one factor, the mean of their ratios: 1.5 and 1.1 give 1.3, so the
        // shape keeps its proportions.
        const double f = std::clamp(
            (w / std::max(drag.baseW, 1.0) + h / std::max(drag.baseH, 1.0)) / 2, 0.2, 6.0);
        const Point c{drag.baseX + drag.baseW / 2, drag.baseY + drag.baseH / 2};
        std::vector<PointF> pts;
        if (drag.basePoints) {
            pts.reserve(drag.basePoints->size());
            for (const PointF& p : *drag.basePoints) {
                pts.push_back(PointF{c.x + f * (p.x - c.x), c.y + f * (p.y - c.y), {}, {}, {}, {}});
            }
        }
        e.points = std::move(pts);
        e.rotation = drag.baseRot;
        // The points were scaled about the old centre, so the fixed corner has moved. The frame
        // must be fitted first to find where it is now, and once more after the shift back.
        refitPointBounds(e);
        const Rect b = editorElementBox(e);
        const Point q =
            turnInBox(b, e.flipH, e.flipV, drag.baseRot, cornerOf(b, oppositeOf(corner)));
        const Point shift = fixed - q;
        for (PointF& p : *e.points) {
            p.x += shift.x;
            p.y += shift.y;
        }
        refitPointBounds(e);
        carrySubPathsWithBox(e, before);
        return;
    }
    const Rect box = placedBox(fixed, w, h, signs, drag.baseRot, e.flipH, e.flipV, corner);
    // Must be read before setFrameBox, since the sub-paths follow the change from this box to the
    // new one.
    const Rect before = editorElementBox(e);
    setFrameBox(e, box);
    carrySubPathsWithBox(e, before);
    e.rotation = drag.baseRot;
}

std::string rotationBadgeText(double rotation) {
    if (!std::isfinite(rotation)) {
        return "\u2014";
    }
    // Rounds before the remainder, so 359.6 shows as 0 and not 360. The remainder also keeps a
    // huge value within the range of the cast.
    const double turned = std::fmod(std::round(rotation), 360);
    return std::to_string(static_cast<long long>(turned)) + "\u00b0";
}

}  // namespace pelkor
