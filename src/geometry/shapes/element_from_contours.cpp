// element_from_contours.cpp - A new design element made from the contours of a region operation.
#include "geometry/shapes/element_from_contours.h"

#include "geometry/shapes/bezier_flatten.h"

namespace pelkor::VectorOps {

namespace {

// Makes a new element from contours: those too short to form an edge are dropped, the number and
// openness of the rest decide the type, and the box is fitted once the points are in place. The
// points become anchors without handles.
std::vector<PointF> pointFs(const std::vector<Point>& points) {
    std::vector<PointF> out;
    out.reserve(points.size());
    for (Point p : points) {
        PointF q;
        q.x = p.x;
        q.y = p.y;
        out.push_back(q);
    }
    return out;
}

}  // namespace

std::optional<DesignElement> elementFromContours(const std::vector<Contour>& contours,
                                                 const DesignElement& templateElement,
                                                 const std::string& name) {
    // Points into the caller's list, which spares copying the contours before the type is known.
    std::vector<const Contour*> kept;
    for (const Contour& contour : contours) {
        if (contour.pts.size() > 1) {
            kept.push_back(&contour);
        }
    }
    if (kept.empty()) {
        return std::nullopt;
    }
    DesignElement element;
    element.mode = templateElement.mode;
    element.fill = templateElement.fill;
    element.layer = templateElement.layer;
    element.name = name;
    // A starting box that remains in place if refitBounds finds no finite point.
    element.x = 0;
    element.y = 0;
    element.w = 1;
    element.h = 1;
    // A single open contour must not become a path, because edgesOfElement closes sub-paths of
    // three or more points.
    if (kept.size() == 1 && !kept.front()->closed) {
        element.type = "polyline";
        element.points = pointFs(kept.front()->pts);
    } else {
        element.type = "path";
        std::vector<std::vector<PointF>> paths;
        paths.reserve(kept.size());
        for (const Contour* contour : kept) {
            paths.push_back(pointFs(contour->pts));
        }
        element.paths = std::move(paths);
    }
    refitBounds(element);
    return element;
}

}  // namespace pelkor::VectorOps
