// element_outline.cpp - Outline contours of design elements.
#include "geometry/shapes/element_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/shapes/element_geometry.h"

namespace pelkor::VectorOps {

namespace {

// Turns a design element into contours placed in the world. outline picks a branch by the
// element's type string, gathers points in the element's own coordinates and hands them to emit,
// which maps them through the element's world transform and stores the result. Polylines and paths
// first lose their non-finite points, and an end point that repeats the start is removed before
// emit, so a closed contour holds its start once.
constexpr double kCloseGap = 0.01;  // mm: ends this close make a contour closed
constexpr int kEllipseMinPoints = 48;
constexpr int kEllipseMaxPoints = 1440;

std::vector<Point> finitePoints(const std::vector<PointF>& list) {
    std::vector<Point> out;
    out.reserve(list.size());
    for (const PointF& p : list) {
        if (std::isfinite(p.x) && std::isfinite(p.y)) {
            out.push_back({p.x, p.y});
        }
    }
    return out;
}

// Uses Ramanujan's approximation of the ellipse perimeter. Half axes of 10 give 62.83 mm and
// trunc(251.3) = 251 points; half axes of 1 give 25, which is raised to 48.
int ellipsePointCount(double a, double b) {
    double perimeter = std::numbers::pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    double n = std::trunc(4 * perimeter);
    // The negated test also sends a NaN count to the minimum.
    if (!(n >= kEllipseMinPoints)) {
        return kEllipseMinPoints;
    }
    // The cap is tested before the cast, since converting a huge or infinite double to int is
    // undefined.
    return n >= kEllipseMaxPoints ? kEllipseMaxPoints : static_cast<int>(n);
}

}  // namespace

std::vector<Point> transformPoints(std::span<const Point> points, const Affine& transform) {
    std::vector<Point> out;
    out.reserve(points.size());
    for (Point p : points) {
        out.push_back(transform.map(p));
    }
    return out;
}

std::vector<Contour> outline(const DesignElement& e, double curveToleranceMm) {
    std::vector<Contour> out;
    const std::string& type = e.type;
    bool known = type == "rect" || type == "image" || type == "ellipse" || type == "line" ||
                 type == "polyline" || type == "draw" || type == "barcode" || type == "path" ||
                 type == "text";
    if (!known) {
        return out;
    }
    Affine t = elementWorldTransform(e);
    auto emit = [&](std::vector<Point> pts, bool closed) {
        out.push_back({transformPoints(pts, t), closed});
    };

    if (type == "rect" || type == "image") {
        Rect b = elementLocalBounds(e);
        emit({{b.minX(), b.minY()},
              {b.maxX(), b.minY()},
              {b.maxX(), b.maxY()},
              {b.minX(), b.maxY()}},
             true);
    } else if (type == "ellipse") {
        Rect b = elementLocalBounds(e);
        double a = b.width / 2;
        double bb = b.height / 2;
        int n = ellipsePointCount(a, bb);
        std::vector<Point> pts;
        pts.reserve(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            // Dividing by n leaves the last point one step short of the first, so the start is not
            // repeated.
            double phi = double(k) / n * 2 * std::numbers::pi;
            pts.push_back({b.x + a + a * std::cos(phi), b.y + bb + bb * std::sin(phi)});
        }
        emit(std::move(pts), true);
    } else if (type == "line") {
        emit({{e.x, e.y}, {e.x + e.w, e.y + e.h}}, false);
    } else if (type == "polyline" || type == "draw") {
        std::vector<Point> pts = e.points ? finitePoints(*e.points) : std::vector<Point>{};
        if (pts.size() < 2) {
            return out;
        }
        bool closed = false;
        // The gap is measured before the world transform, so the element's scale does not affect
        // it. A two-point stroke stays open however short it is.
        if (pts.size() >= 3 && distance(pts.front(), pts.back()) <= kCloseGap) {
            pts.pop_back();
            closed = true;
        }
        emit(std::move(pts), closed);
    } else if (type == "barcode") {
        if (e.points) {
            const auto& pts = *e.points;
            // A leftover point without a partner is ignored, and writing i + 1 < size avoids
            // unsigned underflow on an empty list.
            for (std::size_t i = 0; i + 1 < pts.size(); i += 2) {
                emit({{pts[i].x, pts[i].y}, {pts[i + 1].x, pts[i + 1].y}}, false);
            }
        }
    } else if (type == "path") {
        if (e.paths) {
            for (const auto& sub : *e.paths) {
                std::vector<Point> pts = finitePoints(sub);
                if (pts.size() > 2 && distance(pts.front(), pts.back()) <= kCloseGap) {
                    pts.pop_back();
                }
                if (pts.size() >= 2) {
                    // Unlike a polyline, a sub-path is closed by its point count alone: three or
                    // more remaining points close it even when its ends lie apart, and two stay an
                    // open line.
                    bool closed = pts.size() >= 3;
                    emit(std::move(pts), closed);
                }
            }
        }
    } else if (type == "text") {
        // Text is the one branch that uses the curve tolerance.
        auto text = Gcode::textOutlinePath(e, curveToleranceMm);
        if (!text) {
            return out;
        }
        for (auto& line : text->polylines) {
            std::vector<Point> pts = line;
            bool closed = false;
            if (pts.size() >= 3 && distance(pts.front(), pts.back()) <= kCloseGap) {
                pts.pop_back();
                closed = true;
            }
            if (pts.size() >= 2) {
                emit(std::move(pts), closed);
            }
        }
    }
    return out;
}

}  // namespace pelkor::VectorOps
