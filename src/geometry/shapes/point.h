// point.h - A point or vector of the design plane in double precision.
#pragma once

#include <cmath>

namespace pelkor {

// Millimetres in design space unless a function says otherwise (font units, Clipper units).
struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

inline Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y};
}
inline Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
inline Point operator*(Point a, double k) {
    return {a.x * k, a.y * k};
}
inline Point operator*(double k, Point a) {
    return {a.x * k, a.y * k};
}

inline double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Point a, Point b) {
    return a.x * b.y - a.y * b.x;
}
inline double length(Point a) {
    return std::hypot(a.x, a.y);
}
inline double distance(Point a, Point b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}
inline bool isFinite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The point a fraction t of the way from a to b.
inline Point lerp(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The distance from p to the segment a-b; a segment of squared length 1e-12 or less counts as
// its start point.
inline double distanceToSegment(Point p, Point a, Point b) {
    const Point ab = b - a;
    const double len2 = dot(ab, ab);
    if (len2 <= 1e-12) {
        return distance(p, a);
    }
    double t = dot(p - a, ab) / len2;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return distance(p, a + t * ab);
}

}  // namespace pelkor
