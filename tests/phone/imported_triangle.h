// imported_triangle.h - A triangle as the SVG importer makes it, and where its outline lies.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/import/svg_import.h"
#include "geometry/shapes/element_edges.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor::test {

// A polygon comes in as a closed path; the triangle covers half of its box.
inline DesignElement importedTriangle() {
    const SvgImport drawing =
        readSvgImport(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" )"
                      R"(viewBox="0 0 100 100"><polygon points="13,23 87,23 50,87"/></svg>)",
                      300, 200);
    EXPECT_EQ(drawing.elements.size(), 1u);
    DesignElement triangle = drawing.elements.at(0);
    EXPECT_EQ(triangle.type, "path");
    triangle.id = "tri";
    return triangle;
}

// The middle of each edge the desktop canvas and the G-code draw, in bed millimetres.
inline std::vector<Point> outlineMiddles(const DesignElement& element) {
    std::vector<Point> middles;
    for (const GeometryAudit::Edge& edge : edgesOfElement(element)) {
        middles.push_back({(edge.a.x + edge.b.x) / 2, (edge.a.y + edge.b.y) / 2});
    }
    return middles;
}

// The corners of the element's box that lie well away from every edge of its outline.
inline std::vector<Point> cornersOffTheOutline(const DesignElement& element) {
    const Rect box = elementLocalBounds(element);
    std::vector<Point> corners;
    for (Point corner : {Point{box.minX(), box.minY()}, Point{box.maxX(), box.minY()},
                         Point{box.maxX(), box.maxY()}, Point{box.minX(), box.maxY()}}) {
        bool away = true;
        for (const GeometryAudit::Edge& edge : edgesOfElement(element)) {
            const Point d = edge.b - edge.a;
            const double t =
                std::clamp(((corner.x - edge.a.x) * d.x + (corner.y - edge.a.y) * d.y) /
                               std::max(1e-9, d.x * d.x + d.y * d.y),
                           0.0, 1.0);
            away = away &&
                   std::hypot(edge.a.x + t * d.x - corner.x, edge.a.y + t * d.y - corner.y) > 5;
        }
        if (away) {
            corners.push_back(corner);
        }
    }
    return corners;
}

}  // namespace pelkor::test
