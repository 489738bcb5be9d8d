// measured_outline.cpp - Measured subpaths of elements: quarters, Bézier samples, contours, area.
#include "desktop/model/tools/measured_outline.h"

#include <cmath>
#include <numbers>

#include "geometry/regions/contour_area.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/text/text_outline.h"

namespace pelkor {

namespace {

// Curves are cut at equal parameter steps, so these counts set the accuracy of lengths and of
// areas summed from samples.
constexpr int kBezierSamples = 16;   // intervals: 17 points
constexpr int kQuarterSamples = 64;  // intervals: 65 points
constexpr double kMinLine = 1e-9;

// Walks the ellipse in local coordinates and maps each sample through `t`, so rotation, mirroring
// and uneven scaling end up in the points themselves.
MShape measureEllipse(const DesignElement& element, const Affine& t) {
    MShape shape;
    shape.id = element.id;
    const Rect box = elementLocalBounds(element);
    const double rx = box.width * 0.5;
    const double ry = box.height * 0.5;
    const Point m{box.x + rx, box.y + ry};
    // An affine map keeps midpoints, so the mapped box centre is also the centre of the mapped
    // ellipse.
    const Point centre = t.map(m);
    MSub sub;
    sub.closed = true;
    sub.nodes = 4;
    for (int q = 0; q < 4; ++q) {
        MSeg seg;
        seg.curve = true;
        seg.pts.reserve(kQuarterSamples + 1);
        for (int i = 0; i <= kQuarterSamples; ++i) {
            // Adding q shifts the fraction by whole quarters: q = 1, i = 32 gives 1.5 × 90° =
            // 135°. A quarter ends at the angle where the next one starts, so neighbours share
            // that point.
            const double theta =
                (static_cast<double>(i) / kQuarterSamples + q) * std::numbers::pi / 2;
            seg.pts.push_back(t.map({m.x + rx * std::cos(theta), m.y + ry * std::sin(theta)}));
        }
        const double r0 = distance(seg.pts.front(), centre);
        // The tolerance is relative from radius 1 upwards (radius 50 allows 5e-5) and stays at
        // 1e-6 below that, so tiny circles don't fail on rounding.
        const double tol = r0 >= 1 ? r0 * 1e-6 : 1e-6;
        bool arc = true;
        for (const Point& p : seg.pts) {
            // Written as a negated "less than" so that a NaN distance also rules the arc out.
            if (!(std::abs(distance(p, centre) - r0) < tol)) {
                arc = false;
                break;
            }
        }
        if (arc) {
            seg.arcC = centre;
            seg.arcR = r0;
        }
        sub.segs.push_back(std::move(seg));
    }
    shape.subs.push_back(std::move(sub));
    // The determinant scales the area; its absolute value is needed because mirroring makes it
    // negative. Half axes 10 and 5 with determinant 1 or -1 give about 157.08.
    shape.exactArea = rx * std::numbers::pi * ry * std::abs(t.a * t.d - t.b * t.c);
    return shape;
}

MSeg straight(Point a, Point b) {
    MSeg seg;
    seg.pts = {a, b};
    return seg;
}

}  // namespace

// The chords cut inside a curve, so its length comes out slightly short: a quarter of radius 10
// gives about 15.7076 instead of 15.7080.
double MSeg::length() const {
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        total += distance(pts[i - 1], pts[i]);
    }
    return total;
}

std::vector<Point> sampleBezier(Point start, const std::vector<Point>& controls, Point end) {
    std::vector<Point> out;
    out.reserve(kBezierSamples + 1);
    for (int i = 0; i <= kBezierSamples; ++i) {
        const double t = static_cast<double>(i) / kBezierSamples;
        // The number of controls picks the curve; none gives evenly spaced points on a straight
        // line, and controls past the second are ignored.
        out.push_back(controls.size() >= 2   ? cubicPoint(start, controls[0], controls[1], end, t)
                      : controls.size() == 1 ? quadPoint(start, controls[0], end, t)
                                             : lerp(start, end, t));
    }
    return out;
}

// `start` and `current` stay in the path's own coordinates, and points are mapped just as they are
// stored. Storing a mapped point there would transform it twice.
std::vector<MSub> measurePath(const Path& path, const Affine& transform) {
    std::vector<MSub> subs;
    std::vector<MSeg> working;
    Point start;
    Point current;
    // Four segments make 4 nodes when closed and 5 when open. An empty run adds nothing, so
    // repeated moves, or the last call after a close, leave no empty subpath.
    const auto endSub = [&](bool closed) {
        if (!working.empty()) {
            const int count = static_cast<int>(working.size());
            subs.push_back({std::move(working), closed, closed ? count : count + 1});
        }
        working.clear();
    };
    const auto curve = [&](const std::vector<Point>& controls, Point end) {
        MSeg seg;
        seg.curve = true;
        seg.pts = sampleBezier(current, controls, end);
        for (Point& p : seg.pts) {
            p = transform.map(p);
        }
        working.push_back(std::move(seg));
        current = end;
    };
    path.forEach([&](PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::Move:
                endSub(false);
                start = current = p[0];
                break;
            case PathVerb::Line:
                if (distance(current, p[0]) > kMinLine) {
                    working.push_back(straight(transform.map(current), transform.map(p[0])));
                }
                // Moves on even when the line was dropped, so the next segment starts at the point
                // the path names.
                current = p[0];
                break;
            case PathVerb::Quad:
                curve({p[0]}, p[1]);
                break;
            case PathVerb::Cubic:
                curve({p[0], p[1]}, p[2]);
                break;
            case PathVerb::Close:
                if (distance(current, start) > kMinLine) {
                    working.push_back(straight(transform.map(current), transform.map(start)));
                }
                endSub(true);
                // Drawing that goes on after a close without a move starts from the closed
                // subpath's first point.
                current = start;
                break;
        }
    });
    // Stores a last subpath that the path left open.
    endSub(false);
    return subs;
}

MShape measureElement(const DesignElement& element) {
    const Affine t = elementWorldTransform(element);
    if (element.type == "ellipse") {
        return measureEllipse(element, t);
    }
    MShape shape;
    shape.id = element.id;
    if (element.type == "text") {
        if (const auto outline = Gcode::textOutlinePath(element)) {
            shape.subs = measurePath(outline->path, t);
        }
        return shape;
    }
    // Unlike the glyph path above, these points are used as they come, without applying `t` here.
    for (const VectorOps::Contour& contour : VectorOps::outline(element)) {
        const std::size_t n = contour.pts.size();
        if (n < 2) {
            continue;
        }
        MSub sub;
        sub.closed = contour.closed;
        sub.nodes = static_cast<int>(n);
        // n points give n - 1 lines, and a closed contour gets one more back to its start, so a
        // closed square has 4 segments and 4 nodes.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            sub.segs.push_back(straight(contour.pts[i], contour.pts[i + 1]));
        }
        if (contour.closed) {
            sub.segs.push_back(straight(contour.pts[n - 1], contour.pts[0]));
        }
        shape.subs.push_back(std::move(sub));
    }
    return shape;
}

double measuredArea(const MShape& shape) {
    if (shape.exactArea) {
        return *shape.exactArea;
    }
    std::vector<std::vector<Point>> polygons;
    for (const MSub& sub : shape.subs) {
        if (!sub.closed) {
            continue;
        }
        std::vector<Point> polygon;
        for (const MSeg& seg : sub.segs) {
            if (!seg.pts.empty()) {
                // The last point of a segment is left out because the next segment begins with it;
                // a square gives 4 corners, not 8.
                polygon.insert(polygon.end(), seg.pts.begin(), seg.pts.end() - 1);
            }
        }
        if (polygon.size() > 2) {
            polygons.push_back(std::move(polygon));
        }
    }
    double total = 0;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const Point first = polygons[i].front();
        int depth = 0;
        for (std::size_t j = 0; j < polygons.size(); ++j) {
            // One vertex stands for the whole contour, which holds as long as contours don't cross
            // each other.
            if (j != i && VectorOps::pointInPolygon(polygons[j], first.x, first.y)) {
                ++depth;
            }
        }
        const double area = std::abs(VectorOps::signedArea(polygons[i]));
        // A 10 × 10 square with a 4 × 4 hole gives 100 - 16 = 84; an island inside that hole has
        // depth 2 and is added again.
        total += depth % 2 == 0 ? area : -area;
    }
    return total < 0 ? 0 : total;
}

}  // namespace pelkor
