// path.cpp - Vector paths: building, bounds, transforms, flattening and point tests.
#include "geometry/shapes/path.h"

#include <algorithm>
#include <cmath>

namespace pelkor {

// Builds paths as a list of verbs with their points, and answers geometric questions by replaying
// that list. The drawing methods keep one rule the readers depend on: a sub-path begins with a
// Move, which beginIfNeeded inserts when a segment arrives with no sub-path open. walkFlattened
// replays the verbs as straight pieces, with curveSegmentCount setting how finely a curve is cut;
// flatten collects these pieces into contours and contains counts their crossings. bounds works on
// the exact curves instead, through the points where a coordinate's derivative is zero.
int curveSegmentCount(double bend, double k, double tolerance, int limit) {
    // With no usable tolerance or bend the count cannot be computed, so the finest allowed split
    // is used. The negated test catches a NaN tolerance too.
    if (!(tolerance > 0) || !std::isfinite(bend)) {
        return limit;
    }
    // A bend of 2 with k = 0.25 and tolerance 0.01 gives √50 = 7.07, so 8 segments.
    double n = std::ceil(std::sqrt(bend * k / tolerance));
    // A bend of 0, a curve evenly spaced along a straight line, gives n = 0 but still needs one
    // segment to reach its end.
    if (!(n >= 1)) {
        return 1;
    }
    // Comparing as doubles first keeps a value too large for int out of the cast.
    return n >= limit ? limit : static_cast<int>(n);
}

Point quadPoint(Point p0, Point c, Point p1, double t) {
    double u = 1 - t;
    return {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x,
            u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
}

Point cubicPoint(Point p0, Point c1, Point c2, Point p1, double t) {
    double u = 1 - t;
    double w0 = u * u * u;
    double w1 = 3 * u * u * t;
    double w2 = 3 * u * t * t;
    double w3 = t * t * t;
    return {w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p1.x,
            w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p1.y};
}

// Must run before the segment's own verb is pushed. After a close it adds a new Move at the old
// start; on a fresh path it starts at p, so the first lineTo has zero length.
void Path::beginIfNeeded(Point p) {
    if (open_) {
        return;
    }
    moveTo(hasStart_ ? start_ : p);
}

void Path::moveTo(Point p) {
    verbs_.push_back(PathVerb::Move);
    points_.push_back(p);
    start_ = p;
    open_ = true;
    hasStart_ = true;
}

void Path::lineTo(Point p) {
    beginIfNeeded(p);
    verbs_.push_back(PathVerb::Line);
    points_.push_back(p);
}

void Path::quadTo(Point control, Point p) {
    beginIfNeeded(p);
    verbs_.push_back(PathVerb::Quad);
    points_.push_back(control);
    points_.push_back(p);
}

void Path::cubicTo(Point control1, Point control2, Point p) {
    beginIfNeeded(p);
    verbs_.push_back(PathVerb::Cubic);
    points_.push_back(control1);
    points_.push_back(control2);
    points_.push_back(p);
}

// A second close, or one before any drawing, adds nothing. start_ and hasStart_ survive, so the
// next segment can resume from the closed sub-path's start.
void Path::close() {
    if (!open_) {
        return;
    }
    verbs_.push_back(PathVerb::Close);
    open_ = false;
}

void Path::addPolygon(std::span<const Point> points, bool closed) {
    if (points.empty()) {
        return;
    }
    moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i) {
        lineTo(points[i]);
    }
    if (closed) {
        close();
    }
}

void Path::append(const Path& other) {
    append(other, Affine::identity());
}

// Replays the verbs through the drawing methods so that start_ and open_ stay in step with the
// arrays. A non-empty path begins with a Move, so the appended part never joins onto a sub-path
// left open here. Mapping the control points is enough, because an affine map of a Bézier curve is
// the curve of its mapped points.
void Path::append(const Path& other, const Affine& t) {
    verbs_.reserve(verbs_.size() + other.verbs_.size());
    points_.reserve(points_.size() + other.points_.size());
    other.forEach([&](PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::Move:
                moveTo(t.map(p[0]));
                break;
            case PathVerb::Line:
                lineTo(t.map(p[0]));
                break;
            case PathVerb::Quad:
                quadTo(t.map(p[0]), t.map(p[1]));
                break;
            case PathVerb::Cubic:
                cubicTo(t.map(p[0]), t.map(p[1]), t.map(p[2]));
                break;
            case PathVerb::Close:
                close();
                break;
        }
    });
}

// start_ keeps its old value, which beginIfNeeded ignores while hasStart_ is false.
void Path::clear() {
    verbs_.clear();
    points_.clear();
    open_ = false;
    hasStart_ = false;
}

void Path::reserve(std::size_t verbs, std::size_t points) {
    verbs_.reserve(verbs);
    points_.reserve(points);
}

// Moves inserted by beginIfNeeded count too, so drawing on after a close adds one.
std::size_t Path::subpathCount() const {
    return static_cast<std::size_t>(std::count(verbs_.begin(), verbs_.end(), PathVerb::Move));
}

namespace {

// Extremes of one coordinate of a curve: the parameters in (0, 1) where its derivative is 0.
template <typename F>
void quadExtremes(double p0, double c, double p1, F&& f) {
    // The derivative vanishes at t = (p0 - c) / (p0 - 2c + p1). For 0, 2, 0 that is -2 / -4 = 0.5,
    // where the curve reaches 1. A zero denominator means the coordinate changes linearly and has
    // no inner extreme.
    double denom = p0 - 2 * c + p1;
    if (denom == 0) {
        return;
    }
    double t = (p0 - c) / denom;
    if (t > 0 && t < 1) {
        f(t);
    }
}

template <typename F>
void cubicExtremes(double p0, double c1, double c2, double p1, F&& f) {
    // a, b and c are the coefficients of a·t² + b·t + c, one third of the cubic's derivative.
    double a = -p0 + 3 * c1 - 3 * c2 + p1;
    double b = 2 * (p0 - 2 * c1 + c2);
    double c = c1 - p0;
    auto take = [&](double t) {
        if (t > 0 && t < 1) {
            f(t);
        }
    };
    // When a is negligible beside b and c, the equation is treated as linear, which avoids
    // dividing by a tiny a. The 1e-300 keeps the threshold above zero when b and c are both 0.
    if (std::abs(a) < 1e-12 * (std::abs(b) + std::abs(c) + 1e-300)) {
        if (b != 0) {
            take(-c / b);
        }
        return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) {
        return;
    }
    double root = std::sqrt(disc);
    // The numerically stable pair of roots.
    double q = -0.5 * (b + std::copysign(root, b));
    // q is 0 when b and c are both 0, and c / q would then be undefined. For 0, 3, -3, 0 the
    // coefficients are 18, -18 and 3, q is 14.196, and the roots are 0.211 and 0.789.
    if (q != 0) {
        take(c / q);
    }
    take(q / a);
}

// The limits start inverted, so the first point sets all four, and limits still inverted at the
// end tell bounds that nothing was added.
struct BoundsAccumulator {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
};

// Calls line(a, b) for every straight piece of the flattened path and end(closed) after each
// sub-path; a sub-path is closed when its Close verb was given.
template <typename Line, typename End>
void walkFlattened(const Path& path, double tolerance, Line&& line, End&& end) {
    Point start;
    Point current;
    bool inSubpath = false;
    path.forEach([&](PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::Move:
                if (inSubpath) {
                    end(false);
                }
                start = current = p[0];
                inSubpath = true;
                // A zero-length piece announces the start, so that a sub-path made of a lone Move
                // still reaches the receiver.
                line(p[0], p[0]);
                break;
            case PathVerb::Line:
                line(current, p[0]);
                current = p[0];
                break;
            case PathVerb::Quad: {
                // The length of the second difference measures the bend. From (0, 0) by control
                // (5, 10) to (10, 0) it is 20, which at tolerance 0.01 gives √500 = 22.4, so 23
                // pieces.
                double bend = length(current - 2 * p[0] + p[1]);
                int n = curveSegmentCount(bend, 0.25, tolerance);
                Point prev = current;
                for (int i = 1; i <= n; ++i) {
                    // The last piece takes the stored end point rather than a computed one, so
                    // rounding opens no gap before the next segment.
                    Point q = i == n ? p[1] : quadPoint(current, p[0], p[1], double(i) / n);
                    line(prev, q);
                    prev = q;
                }
                current = p[1];
                break;
            }
            case PathVerb::Cubic: {
                double bend =
                    std::max(length(current - 2 * p[0] + p[1]), length(p[0] - 2 * p[1] + p[2]));
                int n = curveSegmentCount(bend, 0.75, tolerance);
                Point prev = current;
                for (int i = 1; i <= n; ++i) {
                    Point q = i == n ? p[2] : cubicPoint(current, p[0], p[1], p[2], double(i) / n);
                    line(prev, q);
                    prev = q;
                }
                current = p[2];
                break;
            }
            // The closing edge is not sent through line; a receiver that needs it must add it in
            // end, as contains does.
            case PathVerb::Close:
                if (inSubpath) {
                    end(true);
                }
                inSubpath = false;
                current = start;
                break;
        }
    });
    if (inSubpath) {
        end(false);
    }
}

}  // namespace

Rect Path::bounds() const {
    BoundsAccumulator acc;
    Point current;
    forEach([&](PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::Move:
            case PathVerb::Line:
                acc.add(p[0]);
                current = p[0];
                break;
            case PathVerb::Quad: {
                // The start is copied because the lambda needs it until both axes are solved. Each
                // extreme adds a whole curve point, which cannot push the box beyond the curve.
                Point p0 = current;
                acc.add(p[1]);
                auto at = [&](double t) { acc.add(quadPoint(p0, p[0], p[1], t)); };
                quadExtremes(p0.x, p[0].x, p[1].x, at);
                quadExtremes(p0.y, p[0].y, p[1].y, at);
                current = p[1];
                break;
            }
            case PathVerb::Cubic: {
                Point p0 = current;
                acc.add(p[2]);
                auto at = [&](double t) { acc.add(cubicPoint(p0, p[0], p[1], p[2], t)); };
                cubicExtremes(p0.x, p[0].x, p[1].x, p[2].x, at);
                cubicExtremes(p0.y, p[0].y, p[1].y, p[2].y, at);
                current = p[2];
                break;
            }
            case PathVerb::Close:
                break;
        }
    });
    // The current point after a close is the sub-path's start, which is already counted.
    if (acc.x0 > acc.x1 || acc.y0 > acc.y1) {
        return Rect::null();
    }
    return {acc.x0, acc.y0, acc.x1 - acc.x0, acc.y1 - acc.y0};
}

void Path::transform(const Affine& t) {
    for (Point& p : points_) {
        p = t.map(p);
    }
    // Without this, a segment drawn after a close would resume from the untransformed start.
    start_ = t.map(start_);
}

Path Path::transformed(const Affine& t) const {
    Path copy = *this;
    copy.transform(t);
    return copy;
}

std::vector<VectorOps::Contour> Path::flatten(double tolerance) const {
    std::vector<VectorOps::Contour> out;
    VectorOps::Contour current;
    walkFlattened(
        *this, tolerance,
        [&](Point a, Point b) {
            if (current.pts.empty()) {
                current.pts.push_back(a);
            }
            // Zero-length pieces are dropped, including the one announcing a Move, so a lone Move
            // yields a single-point contour.
            if (!(a == b)) {
                current.pts.push_back(b);
            }
        },
        [&](bool closed) {
            current.closed = closed;
            if (closed && current.pts.size() > 1 && current.pts.back() == current.pts.front()) {
                current.pts.pop_back();
            }
            out.push_back(std::move(current));
            // A moved-from contour has no guaranteed content, so it is reset before the next
            // sub-path.
            current = {};
        });
    return out;
}

bool Path::contains(Point p, FillRule rule, double tolerance) const {
    int winding = 0;
    Point subpathStart;
    Point last;
    bool first = true;
    // Counts crossings to the right of p: upward edges add one, downward edges subtract one. The
    // lower end of an edge counts and the upper does not, so a vertex shared by two edges is not
    // counted twice. For p = (1, 1) in a counter-clockwise square from (0, 0) to (2, 2), the right
    // edge gives +1 and the left edge nothing, so the winding is 1.
    auto edge = [&](Point a, Point b) {
        if (a.y <= p.y) {
            if (b.y > p.y && cross(b - a, p - a) > 0) {
                ++winding;
            }
        } else if (b.y <= p.y && cross(b - a, p - a) < 0) {
            --winding;
        }
    };
    walkFlattened(
        *this, tolerance,
        [&](Point a, Point b) {
            if (first) {
                subpathStart = a;
                first = false;
            }
            edge(a, b);
            last = b;
        },
        [&](bool) {
            // Every sub-path is filled as if closed.
            if (!first) {
                // If the sub-path already ended at its start, this edge has zero length and counts
                // nothing.
                edge(last, subpathStart);
            }
            first = true;
        });
    // An area wound twice in the same direction has winding 2: filled under NonZero, empty under
    // EvenOdd.
    return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0;
}

}  // namespace pelkor
