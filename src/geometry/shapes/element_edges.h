// element_edges.h - The straight world-space edges of an element's outline.
#pragma once

#include <span>
#include <vector>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/point.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"

namespace pelkor {

namespace GeometryAudit {

// One straight edge in bed millimetres.
struct Edge {
    Point a;
    Point b;

    bool operator==(const Edge&) const = default;
};

}  // namespace GeometryAudit

// Appends the edges between consecutive mapped points, and the closing edge when `closed` (for
// two points too). Fewer than 2 points append nothing.
void edgesFromPoints(std::span<const Point> points, bool closed, const Affine& transform,
                     std::vector<GeometryAudit::Edge>& edges);

// The element's edges in bed coordinates, in outline order: 4 for a rect or image, 180 for
// an ellipse whatever its size, open polylines, barcode bars, path sub-paths (closed from 3
// points), text glyph polylines; none for other types. Nothing is filtered.
std::vector<GeometryAudit::Edge> edgesOfElement(
    const DesignElement& element, double curveToleranceMm = Gcode::kDefaultCurveToleranceMm);

}  // namespace pelkor
