// element_geometry.cpp - Local bounds and world transforms of design elements.
#include "geometry/shapes/element_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/text/text_measure.h"

namespace pelkor {

namespace {

// Finds an element's box in its own unrotated frame and builds the map onto the bed from it.
// Mirroring and rotation pivot on the centre of that box, so the box is worked out first, and an
// edit that changes the box of a turned element also shifts its pivot. Nothing is kept between
// calls: the box is measured again from the element each time.
bool isPointBased(const std::string& type) {
    return type == "polyline" || type == "draw" || type == "barcode" || type == "path";
}

// The stored box with a non-negative size of at least 1 mm.
Rect normalisedBox(const DesignElement& e) {
    // A negative size means the box reaches back from its origin: x = 10 with w = −4 becomes x = 6
    // with width 4.
    double x = e.w < 0 ? e.x + e.w : e.x;
    double y = e.h < 0 ? e.y + e.h : e.y;
    return {x, y, std::max(std::abs(e.w), 1.0), std::max(std::abs(e.h), 1.0)};
}

}  // namespace

std::vector<PointF> VectorOps::elementPathPoints(const DesignElement& element) {
    std::vector<PointF> out;
    if (element.type == "path") {
        if (element.paths) {
            for (const auto& sub : *element.paths) {
                out.insert(out.end(), sub.begin(), sub.end());
            }
        }
        return out;
    }
    if (element.points) {
        out = *element.points;
    }
    return out;
}

Rect VectorOps::unionBounds(std::span<const Point> points) {
    if (points.empty()) {
        return Rect::null();
    }
    // Starts from a real point, so that the null rectangle takes no part in the union.
    Rect r = Rect::ofPoint(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        r = r.united(Rect::ofPoint(points[i]));
    }
    return r;
}

Rect elementLocalBounds(const DesignElement& element) {
    if (isPointBased(element.type)) {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        auto add = [&](const std::vector<PointF>& list) {
            for (const PointF& p : list) {
                // A point that is not finite would make the whole box meaningless.
                if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                    continue;
                }
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        };
        if (element.type == "path") {
            if (element.paths) {
                for (const auto& sub : *element.paths) {
                    add(sub);
                }
            }
        } else if (element.points) {
            add(*element.points);
        }
        // False only when no finite point was found, as the limits are then still inverted. The
        // stored box serves instead.
        if (x0 <= x1) {
            return {x0, y0, std::max(x1 - x0, 1.0), std::max(y1 - y0, 1.0)};
        }
        return normalisedBox(element);
    }
    if (element.type == "text") {
        DesignElement fitted = Gcode::textBoxOrigin(element);
        return {fitted.x, fitted.y, fitted.w, fitted.h};
    }
    return normalisedBox(element);
}

Affine elementWorldTransform(const DesignElement& element) {
    Rect b = elementLocalBounds(element);
    Point c = b.center();
    double sx = element.flipH ? -1 : 1;
    double sy = element.flipV ? -1 : 1;
    double theta = element.rotation * std::numbers::pi / 180;
    // Moves the centre to the origin, mirrors, rotates and moves back. The order matters: with
    // flipH and 90 degrees, a point 1 to the right of the centre goes to the left and then below
    // it, while rotating first would put it above.
    return Affine::translation(-c.x, -c.y)
        .then(Affine::scaling(sx, sy))
        .then(Affine::rotation(theta))
        .then(Affine::translation(c.x, c.y));
}

Point elementPointToWorld(bool flipH, bool flipV, double x, double y, double w, double h,
                          double rotation, Point point) {
    Point c{x + w / 2, y + h / 2};
    Point p = point;
    if (flipH) {
        // Reflects about the centre line: with the centre at 10, 12 goes to 8.
        p.x = 2 * c.x - p.x;
    }
    if (flipV) {
        p.y = 2 * c.y - p.y;
    }
    // Returning here spares the point the rounding of subtracting the centre and adding it again.
    if (rotation == 0) {
        return p;
    }
    double theta = rotation * std::numbers::pi / 180;
    double cs = std::cos(theta);
    double sn = std::sin(theta);
    double dx = p.x - c.x;
    double dy = p.y - c.y;
    return {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
}

}  // namespace pelkor
