// element_edges.cpp - World-space edges of design elements.
#include "geometry/shapes/element_edges.h"

#include <cmath>
#include <numbers>

#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

// Breaks an element's outline into straight edges on the bed. The outline points are first found
// in the element's own unrotated frame, and the element's world transform then carries them over
// while the edges are appended to one list. Text and lines are dealt with first because they do
// not use the local box computed for the rest. Point-based elements are read from their stored
// points, not from their Bézier data.
constexpr int kEllipseEdgePoints = 180;

std::vector<Point> anchors(const std::vector<PointF>& list) {
    std::vector<Point> out;
    out.reserve(list.size());
    for (const PointF& p : list) {
        out.push_back({p.x, p.y});
    }
    return out;
}

}  // namespace

void edgesFromPoints(std::span<const Point> points, bool closed, const Affine& transform,
                     std::vector<GeometryAudit::Edge>& edges) {
    if (points.size() < 2) {
        return;
    }
    // Each point is mapped once and reused, so neighbouring edges share identical end points and
    // the closing edge ends exactly where the first one began.
    Point first = transform.map(points[0]);
    Point prev = first;
    for (std::size_t i = 1; i < points.size(); ++i) {
        Point p = transform.map(points[i]);
        edges.push_back({prev, p});
        prev = p;
    }
    if (closed) {
        edges.push_back({prev, first});
    }
}

std::vector<GeometryAudit::Edge> edgesOfElement(const DesignElement& e, double curveToleranceMm) {
    std::vector<GeometryAudit::Edge> edges;
    const std::string& type = e.type;
    if (type == "text") {
        // The glyph polylines are laid out in the fitted box, which is also the local bounds.
        auto outline = Gcode::textOutlinePath(e, curveToleranceMm);
        if (!outline) {
            return edges;
        }
        Affine t = elementWorldTransform(e);
        for (const auto& line : outline->polylines) {
            edgesFromPoints(line, false, t, edges);
        }
        return edges;
    }
    if (type == "line") {
        Affine t = elementWorldTransform(e);
        // Uses the raw size, since the normalised box would lose the direction of the line. From
        // (10, 0) with w = −10 and h = 5 it runs to (0, 5), whereas the box diagonal would run
        // from (0, 0) to (10, 5).
        Point pts[2] = {{e.x, e.y}, {e.x + e.w, e.y + e.h}};
        edgesFromPoints(pts, false, t, edges);
        return edges;
    }
    Rect b = elementLocalBounds(e);
    Affine t = elementWorldTransform(e);
    if (type == "rect" || type == "image") {
        Point pts[4] = {
            {b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}};
        edgesFromPoints(pts, true, t, edges);
    } else if (type == "ellipse") {
        std::vector<Point> pts;
        pts.reserve(kEllipseEdgePoints);
        for (int i = 0; i < kEllipseEdgePoints; ++i) {
            // Samples lie 2 degrees apart, so i = 45 is at 90 degrees. The last one is at 358, and
            // the closing edge returns to the start.
            double alpha = double(i) / kEllipseEdgePoints * 2 * std::numbers::pi;
            pts.push_back({b.midX() + b.width / 2 * std::cos(alpha),
                           b.midY() + b.height / 2 * std::sin(alpha)});
        }
        edgesFromPoints(pts, true, t, edges);
    } else if (type == "polyline" || type == "draw") {
        if (e.points) {
            edges.reserve(e.points->size());
            edgesFromPoints(anchors(*e.points), false, t, edges);
        }
    } else if (type == "barcode") {
        if (e.points) {
            const auto& pts = *e.points;
            // Points come in pairs, one pair per bar, and stepping by two keeps the gaps between
            // bars free of edges. An unpaired last point is left out: 5 points give 2 edges.
            for (std::size_t i = 0; i + 1 < pts.size(); i += 2) {
                edges.push_back({t.map({pts[i].x, pts[i].y}), t.map({pts[i + 1].x, pts[i + 1].y})});
            }
        }
    } else if (type == "path") {
        if (e.paths) {
            std::size_t total = 0;
            for (const auto& sub : *e.paths) {
                total += sub.size();
            }
            edges.reserve(total);
            for (const auto& sub : *e.paths) {
                if (sub.size() >= 2) {
                    // Two points stay open, because closing them would add the same segment again
                    // in the other direction.
                    edgesFromPoints(anchors(sub), sub.size() >= 3, t, edges);
                }
            }
        }
    }
    return edges;
}

}  // namespace pelkor
