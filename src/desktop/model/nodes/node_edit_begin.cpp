// node_edit_begin.cpp - The conversion to editable points and the glyph outline simplifiers.
#include "desktop/model/nodes/node_edit_begin.h"

#include <algorithm>

#include "geometry/regions/trace.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

constexpr double kGlyphTolerance = 0.02;  // mm
constexpr std::size_t kSmallestSimplifiedRing = 9;

}  // namespace

std::optional<DesignElement> nodeEditForm(const DesignElement& element) {
    std::optional<DesignElement> c = VectorOps::bakeTransform(element);
    if (!c) {
        return std::nullopt;
    }
    if (element.type == "ellipse") {
        // True curves instead of the flattened polygon.
        c->type = "path";
        // The rotation and flips are already in the nodes made from the element's world transform
        // below; left set, they would apply a second time.
        c->rotation = 0;
        c->flipH = false;
        c->flipV = false;
        c->bez = std::vector<std::vector<PointF>>{
            VectorOps::ellipseBez(elementLocalBounds(element), elementWorldTransform(element))};
        VectorOps::rebuildFromBez(*c);
        c->points.reset();
        VectorOps::refitBounds(*c);
    }
    // The type is read from the source element, because the baked copy may carry another.
    // Simplifying drops points, so the bounds are fitted again afterwards.
    if (element.type == "text" && c->paths) {
        for (std::vector<PointF>& sub : *c->paths) {
            sub = simplifyRing(sub, kGlyphTolerance);
        }
        VectorOps::refitBounds(*c);
    }
    return c;
}

void replaceElementById(Project& project, const DesignElement& element) {
    const auto it = std::find_if(project.elements.begin(), project.elements.end(),
                                 [&](const DesignElement& e) { return e.id == element.id; });
    if (it != project.elements.end()) {
        *it = element;
    }
}

std::vector<PointF> simplifyPolyline(const std::vector<PointF>& points, double tolerance) {
    if (points.size() < 3) {
        return points;
    }
    std::vector<Point> anchors;
    anchors.reserve(points.size());
    for (const PointF& p : points) {
        anchors.push_back({p.x, p.y});
    }
    std::vector<PointF> out;
    // Working with indices lets the original points be copied whole, so a kept point also keeps
    // its handles.
    for (const std::size_t i : VectorOps::simplifiedIndices(anchors, tolerance)) {
        out.push_back(points[i]);
    }
    return out;
}

// The line simplifier keeps both ends of its input, and a ring has no ends. Cutting it at two
// points far apart gives two open lines: in a ring of 12 with point 6 farthest, these are 0 to 6,
// and 6 to 11 followed by 0.
std::vector<PointF> simplifyRing(const std::vector<PointF>& points, double tolerance) {
    const std::size_t n = points.size();
    if (n < kSmallestSimplifiedRing) {
        return points;
    }
    const Point p0{points[0].x, points[0].y};
    std::size_t far = 0;
    // Starting below zero lets point 0 set the first distance; on a tie the earlier point stays.
    double farDistance = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = distance(p0, {points[i].x, points[i].y});
        if (d > farDistance) {
            far = i;
            farDistance = d;
        }
    }
    std::vector<PointF> out = simplifyPolyline(
        std::vector<PointF>(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(far) + 1),
        tolerance);
    // The far point also opens the second half, and the first point closes it. Dropping one copy
    // of each leaves no point repeated.
    out.pop_back();
    std::vector<PointF> second(points.begin() + static_cast<std::ptrdiff_t>(far), points.end());
    second.push_back(points.front());
    const std::vector<PointF> back = simplifyPolyline(second, tolerance);
    out.insert(out.end(), back.begin(), back.end() - 1);
    // Two points enclose no area, so the outline would vanish; the full ring is kept instead.
    if (out.size() <= 2) {
        return points;
    }
    return out;
}

}  // namespace pelkor
