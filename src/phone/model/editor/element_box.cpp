// element_box.cpp - Measuring elements and refitting point-based boxes.
#include "phone/model/editor/element_box.h"

#include <algorithm>
#include <cmath>

#include "gcode/emit/element_points.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/text/text_measure.h"

namespace pelkor {

namespace {

// Measures where an element lies on the bed and keeps its geometry in step with that place.
// editorElementBox is the measure the moving and stretching code relies on: a caller takes the
// box, changes the element, then passes the old box to carrySubPathsWithBox, which measures again
// and maps the sub-paths across. The refit functions work the other way, rewriting the stored
// frame from the text, points or sub-paths.
double sideOf(double v) {
    return std::isfinite(v) ? std::max(v, 1.0) : 1.0;
}

// The point and its complete handles through the map; half a handle is no handle and stays as
// stored.
template <class MapX, class MapY>
void mapWithHandles(PointF& p, const MapX& mapX, const MapY& mapY) {
    p.x = mapX(p.x);
    p.y = mapY(p.y);
    if (p.ix && p.iy) {
        p.ix = mapX(*p.ix);
        p.iy = mapY(*p.iy);
    }
    if (p.ox && p.oy) {
        p.ox = mapX(*p.ox);
        p.oy = mapY(*p.oy);
    }
}

}  // namespace

bool isPointKind(const DesignElement& element) {
    return element.type == "polyline" || element.type == "draw" || element.type == "barcode";
}

// Call this after the element's own frame or points have changed, with a box taken before that
// change. If both boxes are equal, the lists are left untouched.
void carrySubPathsWithBox(DesignElement& e, const Rect& before) {
    if (!e.paths && !e.bez) {
        return;
    }
    const Rect after = editorElementBox(e);
    if (after.x == before.x && after.y == before.y && after.width == before.width &&
        after.height == before.height) {
        return;
    }
    // From x = 10, width 20 to x = 30, width 40 the ratio is 2, so a point at 15 goes to 30 + 5 *
    // 2 = 40. A side of zero in the old box counts as ratio 1, which avoids a division by zero.
    const double sx = before.width > 0 ? after.width / before.width : 1;
    const double sy = before.height > 0 ? after.height / before.height : 1;
    const auto mapX = [&](double x) { return after.x + (x - before.x) * sx; };
    const auto mapY = [&](double y) { return after.y + (y - before.y) * sy; };
    for (SharedList<std::vector<PointF>>* lists : {&e.paths, &e.bez}) {
        if (*lists) {
            for (std::vector<PointF>& list : **lists) {
                for (PointF& p : list) {
                    mapWithHandles(p, mapX, mapY);
                }
            }
        }
    }
}

void offsetEditorElement(DesignElement& e, double dx, double dy) {
    // Taken before x and y change; measured later, it would equal the new box and the sub-paths
    // would stay behind.
    const Rect before = editorElementBox(e);
    e.x += dx;
    e.y += dy;
    if (e.points) {
        const auto moveX = [dx](double x) { return x + dx; };
        const auto moveY = [dy](double y) { return y + dy; };
        // Handles are stored as bed positions, not as offsets from their point, so they need the
        // same shift.
        for (PointF& p : *e.points) {
            mapWithHandles(p, moveX, moveY);
        }
    }
    carrySubPathsWithBox(e, before);
}

// Only the points themselves count, not their Bézier handles, so a curve may bulge beyond this
// box. A level line has no height and is given 1 mm, which keeps later size ratios finite.
Rect editorElementBox(const DesignElement& e) {
    if (isPointKind(e) && e.points && !e.points->empty()) {
        double minX = e.points->front().x, maxX = minX;
        double minY = e.points->front().y, maxY = minY;
        for (const PointF& p : *e.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        return {minX, minY, sideOf(maxX - minX), sideOf(maxY - minY)};
    }
    if (e.type == "text") {
        // The text is fitted in a copy, so measuring leaves the element as it is.
        const DesignElement fitted = Gcode::textBoxOrigin(e);
        return {fitted.x, fitted.y, fitted.w, fitted.h};
    }
    // A frame with x = 50 and w = -20 is reported as x = 30 and width 20.
    return {e.w < 0 ? e.x + e.w : e.x, e.h < 0 ? e.y + e.h : e.y, sideOf(std::abs(e.w)),
            sideOf(std::abs(e.h))};
}

void refitPointBounds(DesignElement& element) {
    const SharedList<PointF>& points = element.points;  // read only: the list stays shared
    if (isPointKind(element) && points && !points->empty()) {
        element = Gcode::elementFittedToPoints(element, *points);
    }
}

// The refit is done on the function's own copy of the project, which is then returned.
Project refitDraftBoxes(Project project) {
    for (DesignElement& element : project.elements) {
        if (element.type == "text") {
            element = Gcode::textBoxOrigin(element);
        } else if (element.type == "path") {
            // A path is burned where its sub-paths lie, whatever box was stored with it.
            VectorOps::refitBounds(element);
        }
        refitPointBounds(element);
    }
    return project;
}

}  // namespace pelkor
