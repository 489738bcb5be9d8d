// element_offset.cpp - Moving an element with all its geometry, refitting point boxes, open paths.
#include "desktop/model/workspace/element_offset.h"

#include <algorithm>
#include <cmath>

#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/text/text_measure.h"

namespace pelkor {

namespace {

// Moves and resizes elements so that box, points, paths and Bézier data stay in step. Where Bézier
// data matches the points it is the source: it is changed first and the points are rebuilt from
// it. Text is resized through its font size and horizontal scale, and its box is fitted
// afterwards.
constexpr double kMinFontSize = 2.0;  // mm

void movePoint(PointF& p, double dx, double dy) {
    p.x += dx;
    p.y += dy;
}

// A handle moves only when it is complete; half a handle is no handle and stays as stored.
void moveHandles(PointF& p, double dx, double dy) {
    if (p.ix && p.iy) {
        *p.ix += dx;
        *p.iy += dy;
    }
    if (p.ox && p.oy) {
        *p.ox += dx;
        *p.oy += dy;
    }
}

}  // namespace

void offsetElement(DesignElement& element, double dx, double dy) {
    element.x += dx;
    element.y += dy;
    // The rebuild derives the geometry from the moved Bézier data; the early return keeps points
    // and paths from being shifted a second time.
    if (VectorOps::bezMatchesPoints(element)) {
        for (auto& contour : *element.bez) {
            for (PointF& p : contour) {
                movePoint(p, dx, dy);
                moveHandles(p, dx, dy);
            }
        }
        VectorOps::rebuildFromBez(element);
        return;
    }
    if (element.points) {
        for (PointF& p : *element.points) {
            movePoint(p, dx, dy);
        }
    }
    if (element.paths) {
        for (auto& path : *element.paths) {
            for (PointF& p : path) {
                movePoint(p, dx, dy);
            }
        }
    }
}

void refitIfPathLike(DesignElement& element) {
    const std::string& t = element.type;
    if (t == "polyline" || t == "draw" || t == "barcode" || t == "path") {
        VectorOps::refitBounds(element);
    }
}

bool isOpenPath(const DesignElement& element) {
    if (element.type != "polyline" && element.type != "draw") {
        return false;
    }
    if (!element.points || element.points->size() < 2) {
        return false;
    }
    const PointF& first = element.points->front();
    const PointF& last = element.points->back();
    // Ends up to 0.01 apart count as joined, so a gap of 0.005 makes the path closed.
    return std::hypot(last.x - first.x, last.y - first.y) > 0.01;
}

void scaleTextElement(DesignElement& element, double sx, double sy) {
    // The height factor alone sets the size, with a floor: 10 mm scaled by 0.1 gives 2, not 1.
    element.fontSize = std::max(element.fontSize * sy, kMinFontSize);
    if (element.distort.value_or(false)) {
        // The font size already widens the text by sy, so only the ratio is left to apply: sx 3
        // and sy 2 turn a scale of 1 into 1.5. Without distort, sx has no effect.
        const double scaleX = Gcode::horizontalTextScale(element) * sx / sy;
        element.textScaleX =
            std::abs(scaleX - 1) < 1e-9 ? std::nullopt : std::optional<double>(scaleX);
    }
    Gcode::refitTextBox(element);
}

void resizeElementFrom(DesignElement& element, const Rect& before, double w, double h) {
    // A side of zero length cannot be scaled to a target, so its factor stays 1.
    const double sx = before.width > 0 ? w / before.width : 1;
    const double sy = before.height > 0 ? h / before.height : 1;
    const std::string& t = element.type;
    const bool pointBuilt = t == "polyline" || t == "draw" || t == "barcode" || t == "path";
    if (pointBuilt && (element.points || element.paths)) {
        // Scales about the old box's corner; the box is then taken from the resulting points
        // rather than from w and h.
        VectorOps::scaleBez(element, before.x, before.y, sx, sy);
        VectorOps::refitBounds(element);
    } else if (t == "text") {
        scaleTextElement(element, sx, sy);
    } else {
        element.x = before.x;
        element.y = before.y;
        element.w = w;
        element.h = h;
    }
}

}  // namespace pelkor
