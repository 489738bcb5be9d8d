// element_scale.cpp - Scaling by kind: text by font, codes by axis, strokes by points.
#include "phone/model/editor/element_scale.h"

#include <algorithm>
#include <cmath>

#include "geometry/shapes/element_geometry.h"
#include "geometry/text/text_measure.h"
#include "phone/model/editor/element_box.h"

namespace pelkor {

namespace {

// Resizes one element in place, by whatever holds its size: text by its font, codes and strokes by
// their points, the rest by the frame. scaleElementFromBase takes sizes and points from a saved
// base and a total factor, so repeated calls in a gesture do not pile up; stepScaleElement starts
// from the element as it stands, so steps build on one another. Where sub-paths are carried along,
// the old box is read before anything is written.
constexpr double kMinFactor = 0.2;
constexpr double kMaxFactor = 6;

PointF plain(double x, double y) {
    return PointF{x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// Call it after the font size is set, since the box is worked out from the element as it stands.
// Only the four frame values are taken over, so the rest of `e` stays.
void fitText(DesignElement& e) {
    const DesignElement fitted = Gcode::textBoxOrigin(e);
    e.x = fitted.x;
    e.y = fitted.y;
    e.w = fitted.w;
    e.h = fitted.h;
}

bool isCode128(const DesignElement& e) {
    return e.fontFamily == "code128" || e.src == "code128";
}

// A code's new size: its lines spread about the box's lower-left corner by the axis factors.
void resizeCode(DesignElement& e, const ElementBase& base, double nw, double nh, double sx,
                double sy) {
    // A code without base points changes only its frame and, for Code 128, its font.
    if (base.points && !base.points->empty()) {
        std::vector<PointF> pts;
        pts.reserve(base.points->size());
        for (const PointF& p : *base.points) {
            pts.push_back(
                plain(base.box.x + (p.x - base.box.x) * sx, base.box.y + (p.y - base.box.y) * sy));
        }
        e.points = std::move(pts);
    }
    e.x = base.box.x;
    e.y = base.box.y;
    // A grow step can still arrive here with a small side: 3 mm grows to 3.36 and is stored as 4.
    e.w = std::max(nw, 4.0);
    e.h = std::max(nh, 4.0);
    if (isCode128(e) && base.font > 0.5) {
        e.fontSize = std::clamp(base.font * sy, 2.0, 24.0);
    }
}

}  // namespace

void setFrameBox(DesignElement& e, Rect box) {
    // With a negative width the stored x is the right edge: a box at x 10, 30 wide, becomes x 40
    // and w -30. Each position is written before its size, because the old sign decides both.
    e.x = e.w < 0 ? box.x + box.width : box.x;
    e.w = e.w < 0 ? -box.width : box.width;
    e.y = e.h < 0 ? box.y + box.height : box.y;
    e.h = e.h < 0 ? -box.height : box.height;
}

Point turnInBox(Rect box, bool flipH, bool flipV, double rotation, Point p) {
    return elementPointToWorld(flipH, flipV, box.x, box.y, box.width, box.height, rotation, p);
}

void scaleElementFromBase(DesignElement& e, const ElementBase& base, double factor,
                          const Project* draft) {
    // A NaN factor fails the comparison and so becomes 0.2; std::clamp would pass it through.
    const double f = factor >= kMinFactor ? std::min(factor, kMaxFactor) : kMinFactor;
    const double limW = draft ? 2 * draft->bedW : 600;
    const double limH = draft ? 2 * draft->bedH : 400;
    const Rect& b = base.box;
    if (e.type == "text") {
        e.fontSize = std::clamp(f * base.font, 6.0, 160.0);
        fitText(e);
    } else if (e.type == "barcode") {
        // The inner std::max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow.
        const double nw = std::clamp(f * b.width, 8.0, std::max(limW, 8.0));
        const double nh = std::clamp(f * b.height, 8.0, std::max(limH, 8.0));
        // The factor comes from the limited size, so the lines still match the box: a 20 mm code
        // at 0.2 is held at 8 mm and its lines scale by 0.4. A side of 1 mm or less is taken as 1
        // mm.
        const double sx = std::clamp(b.width > 1 ? nw / b.width : nw, 0.15, 8.0);
        const double sy = std::clamp(b.height > 1 ? nh / b.height : nh, 0.15, 8.0);
        resizeCode(e, base, nw, nh, sx, sy);
    } else if ((e.type == "polyline" || e.type == "draw") && base.points && !base.points->empty()) {
        const Rect before = editorElementBox(e);
        // The fixed corner takes the least x and the least y separately, so it need not be a point
        // of the stroke: (10, 30) and (20, 5) give (10, 5), and doubling moves them to (10, 55)
        // and (30, 5).
        double ax = base.points->front().x;
        double ay = base.points->front().y;
        for (const PointF& p : *base.points) {
            ax = std::min(ax, p.x);
            ay = std::min(ay, p.y);
        }
        std::vector<PointF> pts;
        pts.reserve(base.points->size());
        for (const PointF& p : *base.points) {
            pts.push_back(plain(ax + (p.x - ax) * f, ay + (p.y - ay) * f));
        }
        e.points = std::move(pts);
        refitPointBounds(e);
        carrySubPathsWithBox(e, before);
    } else {
        // The size comes from the base but the corner from the present box, so a frame moved since
        // the base was taken stays where it is now.
        const Rect now = editorElementBox(e);
        setFrameBox(e, {now.x, now.y, std::clamp(f * b.width, 4.0, std::max(limW, 4.0)),
                        std::clamp(f * b.height, 4.0, std::max(limH, 4.0))});
        carrySubPathsWithBox(e, now);
    }
}

void stepScaleElement(DesignElement& e, bool grow, const Project* project) {
    const double k = grow ? 1.12 : 0.88;
    // Codes and plain frames grow to at most 1.5 times the bed: on a 300 mm bed, 420 mm steps to
    // 450, not 470.4.
    const double bedW = project ? project->bedW : 300;
    const double bedH = project ? project->bedH : 200;
    const Rect b = editorElementBox(e);
    if (e.type == "text") {
        e.fontSize = grow ? std::min(e.fontSize * k, 120.0) : std::max(e.fontSize * k, 6.0);
        fitText(e);
    } else if (e.type == "barcode") {
        const double nw = grow ? std::min(b.width * k, bedW * 1.5) : std::max(b.width * k, 8.0);
        const double nh = grow ? std::min(b.height * k, bedH * 1.5) : std::max(b.height * k, 8.0);
        const double sx = std::clamp(nw / std::max(b.width, 1.0), 0.15, 8.0);
        const double sy = std::clamp(nh / std::max(b.height, 1.0), 0.15, 8.0);
        resizeCode(e, {b, e.points, e.fontSize}, nw, nh, sx, sy);
    } else if (e.type == "polyline" || e.type == "draw") {
        scaleElementFromBase(e, {b, e.points, e.fontSize}, k, project);
    } else {
        // Sizes of a frame are measured on its normalised box: a negative side keeps its sign.
        const double w = std::abs(e.w);
        const double h = std::abs(e.h);
        const double nw = grow ? std::min(w * k, bedW * 1.5) : std::max(w * k, 5.0);
        const double nh = grow ? std::min(h * k, bedH * 1.5) : std::max(h * k, 5.0);
        // Only the lower-left corner matters here; setFrameBox gets the new size separately and
        // turns the corner back into the stored form.
        const Rect place{e.w < 0 ? e.x + e.w : e.x, e.h < 0 ? e.y + e.h : e.y, 0, 0};
        const Rect before = editorElementBox(e);
        setFrameBox(e, {place.x, place.y, nw, nh});
        carrySubPathsWithBox(e, before);
    }
}

}  // namespace pelkor
