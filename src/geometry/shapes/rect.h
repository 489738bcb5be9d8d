// rect.h - An axis-aligned rectangle with the null rectangle of an empty point set.
#pragma once

#include <limits>

#include "geometry/shapes/point.h"

namespace pelkor {

// Origin and size; a negative size spans to the left of or below the origin, and the min/max
// accessors account for it. The null rectangle (origin at +infinity, size 0) stands for the
// bounds of nothing: uniting with it gives the other rectangle.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static constexpr Rect null() {
        return {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0,
                0};
    }
    static constexpr Rect ofPoint(Point p) { return {p.x, p.y, 0, 0}; }

    bool isNull() const;
    double minX() const;
    double maxX() const;
    double minY() const;
    double maxY() const;
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point center() const { return {midX(), midY()}; }
    // The same rectangle with a non-negative size.
    Rect standardized() const;
    // The smallest rectangle holding both; the null rectangle counts as nothing.
    Rect united(const Rect& other) const;
    // Edges of smaller x and y inside, edges of larger x and y outside.
    bool contains(Point p) const;

    bool operator==(const Rect&) const = default;
};

}  // namespace pelkor
