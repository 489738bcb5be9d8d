// path.h - A vector path of straight, quadratic and cubic segments in sub-paths.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/affine.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"

namespace pelkor {

enum class PathVerb : std::uint8_t { Move, Line, Quad, Cubic, Close };

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

// How many points a verb carries in `Path::points`.
constexpr int pointCount(PathVerb verb) {
    switch (verb) {
        case PathVerb::Move:
        case PathVerb::Line:
            return 1;
        case PathVerb::Quad:
            return 2;
        case PathVerb::Cubic:
            return 3;
        case PathVerb::Close:
            return 0;
    }
    return 0;
}

// Verbs and points in two contiguous arrays. A segment starts at the current point: the last
// point added, or after `close` the start of the closed sub-path. Drawing with no current point
// begins a sub-path at the segment's end point.
class Path {
  public:
    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point control, Point p);
    void cubicTo(Point control1, Point control2, Point p);
    void close();
    // A polygon as one sub-path; nothing for an empty list.
    void addPolygon(std::span<const Point> points, bool closed);
    void append(const Path& other);
    void append(const Path& other, const Affine& transform);

    bool empty() const { return verbs_.empty(); }
    void clear();
    void reserve(std::size_t verbs, std::size_t points);
    std::span<const PathVerb> verbs() const { return verbs_; }
    std::span<const Point> points() const { return points_; }
    std::size_t subpathCount() const;

    // Calls f(verb, points of the verb) for every verb in order.
    template <typename F>
    void forEach(F&& f) const {
        const Point* p = points_.data();
        for (PathVerb verb : verbs_) {
            f(verb, p);
            p += pointCount(verb);
        }
    }

    // The bounds of the drawn outline (curve extremes, not control points); the null rectangle
    // for an empty path.
    Rect bounds() const;

    void transform(const Affine& t);
    Path transformed(const Affine& t) const;

    // Every sub-path as a polyline; curves are split until no chord lies farther than
    // `tolerance` from the curve. A closed sub-path does not repeat its first point.
    std::vector<VectorOps::Contour> flatten(double tolerance) const;

    // Whether p lies inside the filled area; curves are flattened with `tolerance`. Every
    // sub-path counts as closed.
    bool contains(Point p, FillRule rule, double tolerance = 0.01) const;

    bool operator==(const Path& other) const {
        return verbs_ == other.verbs_ && points_ == other.points_;
    }

  private:
    void beginIfNeeded(Point p);

    std::vector<PathVerb> verbs_;
    std::vector<Point> points_;
    Point start_;            // start of the current sub-path
    bool open_ = false;      // a sub-path is open and takes segments
    bool hasStart_ = false;  // a sub-path was begun (closed or not)
};

// Straight segments that stay within `tolerance` of a quadratic (k = 0.25) or cubic (k = 0.75)
// curve whose second difference has the length `bend`: ⌈√(bend·k / tolerance)⌉, at least 1,
// at most `limit`.
int curveSegmentCount(double bend, double k, double tolerance, int limit = 1000);

Point quadPoint(Point p0, Point c, Point p1, double t);
Point cubicPoint(Point p0, Point c1, Point c2, Point p1, double t);

}  // namespace pelkor
