// region_fixtures.h - Small elements and contour helpers for the region, offset and trim tests.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/regions/contour_area.h"
#include "model/design/design_element.h"

namespace pelkor::test {

// Builds design elements and measures contours for geometry tests. The element builders all pass
// through this one, which sets the id, type and box and leaves other fields at their defaults; the
// path and polyline builders then add their points. The remaining helpers reduce a list of
// contours to its overall bounds or to its areas, so that tests can compare results without
// depending on contour order.
inline DesignElement box(const std::string& type, const std::string& id, double x, double y,
                         double w, double h) {
    DesignElement e;
    e.id = id;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

inline DesignElement rect(const std::string& id, double x, double y, double w, double h) {
    return box("rect", id, x, y, w, h);
}

inline DesignElement ellipse(const std::string& id, double x, double y, double w, double h) {
    return box("ellipse", id, x, y, w, h);
}

inline std::vector<PointF> pointFs(std::initializer_list<Point> pts) {
    std::vector<PointF> out;
    for (Point p : pts) {
        PointF q;
        q.x = p.x;
        q.y = p.y;
        out.push_back(q);
    }
    return out;
}

// A "path" element with one sub-path per list; lists of 3 or more points are closed shapes.
inline DesignElement pathElement(const std::string& id,
                                 std::initializer_list<std::initializer_list<Point>> subpaths) {
    // The box stays 1 × 1 at the origin whatever the points span, so an element's extent must be
    // read from its points.
    DesignElement e = box("path", id, 0, 0, 1, 1);
    std::vector<std::vector<PointF>> paths;
    for (auto sub : subpaths) {
        paths.push_back(pointFs(sub));
    }
    e.paths = paths;
    return e;
}

inline DesignElement line(const std::string& id, Point a, Point b) {
    DesignElement e = box("polyline", id, 0, 0, 1, 1);
    e.points = pointFs({a, b});
    return e;
}

// Starts inside out, so the first point replaces all four limits. With no points, the width and
// height are negative infinity, not zero.
struct Bounds {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

inline Bounds boundsOf(const std::vector<VectorOps::Contour>& contours) {
    Bounds b;
    for (const auto& c : contours) {
        for (Point p : c.pts) {
            b.minX = std::min(b.minX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxX = std::max(b.maxX, p.x);
            b.maxY = std::max(b.maxY, p.y);
        }
    }
    return b;
}

// Absolute values drop the winding, so a hole is listed as a positive area beside its outline: a
// 10 × 10 square with a 4 × 4 hole gives {16, 100}, whichever contour came first.
inline std::vector<double> sortedAreas(const std::vector<VectorOps::Contour>& contours) {
    std::vector<double> out;
    for (const auto& c : contours) {
        out.push_back(std::abs(VectorOps::signedArea(c.pts)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace pelkor::test
