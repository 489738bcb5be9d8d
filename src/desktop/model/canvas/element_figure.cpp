// element_figure.cpp - Joining an element's edges into polylines, and its fillable contours.
#include "desktop/model/canvas/element_figure.h"

#include "geometry/shapes/element_edges.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {

// Prepares an element's geometry for stroking and filling, in two independent functions. Edges are
// chained in the order they come, and no edges give no polylines.
std::vector<std::vector<Point>> elementStrokePolylines(const DesignElement& element) {
    std::vector<std::vector<Point>> lines;
    for (const GeometryAudit::Edge& edge : edgesOfElement(element)) {
        // Only the latest polyline is tried, with exact equality: edges A-B, B-C, D-E give A-B-C
        // and D-E.
        if (lines.empty() || !(lines.back().back() == edge.a)) {
            lines.push_back({edge.a});
        }
        lines.back().push_back(edge.b);
    }
    return lines;
}

std::vector<VectorOps::Contour> elementFillContours(const DesignElement& element) {
    std::vector<VectorOps::Contour> contours;
    for (VectorOps::Contour& contour : VectorOps::outline(element)) {
        if (contour.closed && contour.pts.size() >= 3) {
            contours.push_back(std::move(contour));
        }
    }
    return contours;
}

}  // namespace pelkor
