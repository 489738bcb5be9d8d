// element_box.cpp - Measuring elements and refitting point-based boxes.
#include "phone/model/editor/element_box.h"

#include <algorithm>
#include <cmath>

#include "gcode/emit/element_points.h"
#include "geometry/text/text_measure.h"

namespace pelkor {

namespace {

double sideOf(double v) {
    return std::isfinite(v) ? std::max(v, 1.0) : 1.0;
}

}  // namespace

bool isPointKind(const DesignElement& element) {
    return element.type == "polyline" || element.type == "draw" || element.type == "barcode";
}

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
        const DesignElement fitted = Gcode::textBoxOrigin(e);
        return {fitted.x, fitted.y, fitted.w, fitted.h};
    }
    return {e.w < 0 ? e.x + e.w : e.x, e.h < 0 ? e.y + e.h : e.y, sideOf(std::abs(e.w)),
            sideOf(std::abs(e.h))};
}

void refitPointBounds(DesignElement& element) {
    const SharedList<PointF>& points = element.points;  // read only: the list stays shared
    if (isPointKind(element) && points && !points->empty()) {
        element = Gcode::elementFittedToPoints(element, *points);
    }
}

Project refitDraftBoxes(Project project) {
    for (DesignElement& element : project.elements) {
        if (element.type == "text") {
            element = Gcode::textBoxOrigin(element);
        }
        refitPointBounds(element);
    }
    return project;
}

}  // namespace pelkor
