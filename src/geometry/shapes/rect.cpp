// rect.cpp - Axis-aligned rectangles.
#include "geometry/shapes/rect.h"

#include <algorithm>
#include <cmath>

namespace pelkor {

// Provides rectangle queries that accept negative sizes by going through the min/max accessors,
// and treats an infinite origin coordinate as the null rectangle, which united skips and contains
// rejects.
bool Rect::isNull() const {
    return std::isinf(x) || std::isinf(y);
}

double Rect::minX() const {
    // With x = 10 and width = -4 the span is 6 to 10.
    return std::min(x, x + width);
}
double Rect::maxX() const {
    return std::max(x, x + width);
}
double Rect::minY() const {
    return std::min(y, y + height);
}
double Rect::maxY() const {
    return std::max(y, y + height);
}

Rect Rect::standardized() const {
    if (isNull()) {
        return null();
    }
    return {minX(), minY(), std::abs(width), std::abs(height)};
}

Rect Rect::united(const Rect& other) const {
    if (isNull()) {
        return other.standardized();
    }
    if (other.isNull()) {
        return standardized();
    }
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::contains(Point p) const {
    if (isNull()) {
        return false;
    }
    // The half-open test means a rectangle of zero width or height contains no point.
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

}  // namespace pelkor
