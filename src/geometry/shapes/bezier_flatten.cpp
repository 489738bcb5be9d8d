// bezier_flatten.cpp - Flattening of Bézier anchor lists.
#include "geometry/shapes/bezier_flatten.h"

#include <algorithm>
#include <cmath>

#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/path.h"

namespace pelkor::VectorOps {

namespace {

// Turns Bézier anchor lists into plain points and brings an element's points and box back in line
// with its Bézier data. The length of a span's control polygon sets its number of steps, and that
// number both sizes the output and places the inner points. It depends on nothing but the anchors
// and handles, so flattening the same data twice gives the same points, which makes a
// point-by-point comparison meaningful. When an element is rebuilt, the points come first and the
// box is fitted to them.
constexpr double kStepMm = 0.2;
constexpr int kMinSteps = 8;
constexpr int kMaxSteps = 400;

PointF anchorOnly(const PointF& p) {
    return PointF{p.x, p.y, {}, {}, {}, {}};
}

int stepCount(double polygonLength) {
    // A length of 10 gives 50 steps, 0.5 gives 3 and is raised to 8, and 100 gives 500 and is cut
    // to 400.
    double n = std::ceil(polygonLength / kStepMm);
    if (!(n >= kMinSteps)) {
        return kMinSteps;  // NaN lands here as well
    }
    // Compared as a double before the cast, because converting an infinite or huge value to int is
    // undefined.
    return n >= kMaxSteps ? kMaxSteps : static_cast<int>(n);
}

// The steps of the span from p0 to p1; 0 when it is straight.
int spanSteps(const PointF& p0, const PointF& p1) {
    bool outgoing = p0.ox && p0.oy;
    bool incoming = p1.ix && p1.iy;
    if (!outgoing && !incoming) {
        return 0;
    }
    Point a{p0.x, p0.y};
    Point b{p1.x, p1.y};
    Point c1{p0.ox.value_or(p0.x), p0.oy.value_or(p0.y)};
    Point c2{p1.ix.value_or(p1.x), p1.iy.value_or(p1.y)};
    return stepCount(distance(a, c1) + distance(c1, c2) + distance(c2, b));
}

// Appends the steps - 1 inner points of the span (nothing for 0 steps).
void appendInner(std::vector<PointF>& out, const PointF& p0, const PointF& p1, int n) {
    if (n <= 0) {
        return;
    }
    Point a{p0.x, p0.y};
    Point b{p1.x, p1.y};
    Point c1{p0.ox.value_or(p0.x), p0.oy.value_or(p0.y)};
    Point c2{p1.ix.value_or(p1.x), p1.iy.value_or(p1.y)};
    // Both ends are left out because flattenBez adds the anchors itself. With n = 8 the parameters
    // run from 1/8 to 7/8.
    for (int k = 1; k < n; ++k) {
        Point q = cubicPoint(a, c1, c2, b, double(k) / n);
        out.push_back(PointF{q.x, q.y, {}, {}, {}, {}});
    }
}

}  // namespace

std::vector<PointF> flattenCubic(const PointF& p0, const PointF& p1) {
    std::vector<PointF> out;
    const int n = spanSteps(p0, p1);
    if (n > 0) {
        out.reserve(static_cast<std::size_t>(n - 1));
        appendInner(out, p0, p1, n);
    }
    return out;
}

std::vector<PointF> flattenBez(const std::vector<PointF>& anchors, bool closed) {
    std::vector<PointF> out;
    std::size_t n = anchors.size();
    if (n == 0) {
        return out;
    }
    // In a closed list a lone anchor would be its own neighbour, and its handles could grow a
    // loop.
    if (n == 1) {
        out.push_back(anchorOnly(anchors[0]));
        return out;
    }
    std::size_t spans = closed ? n : n - 1;
    // Sized once: long curves would otherwise grow the list many times over.
    std::size_t total = n;
    // Counts the anchors plus the inner points. Three open anchors with one straight span and one
    // of 8 steps give 3 + 7 = 10.
    for (std::size_t i = 0; i < spans; ++i) {
        const int steps = spanSteps(anchors[i], anchors[(i + 1) % n]);
        total += steps > 0 ? static_cast<std::size_t>(steps - 1) : 0;
    }
    out.reserve(total);
    for (std::size_t i = 0; i < spans; ++i) {
        const PointF& from = anchors[i];
        const PointF& to = anchors[(i + 1) % n];
        out.push_back(anchorOnly(from));
        appendInner(out, from, to, spanSteps(from, to));
    }
    // Each span adds only its starting anchor, so the end of an open list is still missing here.
    if (!closed) {
        out.push_back(anchorOnly(anchors[n - 1]));
    }
    return out;
}

void refitBounds(DesignElement& element) {
    // Inverted limits: the first finite point replaces all four, and without one x0 stays above
    // x1, which the check further down uses to leave the box alone.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto take = [&](const std::vector<PointF>& points) {
        for (const PointF& p : points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                continue;
            }
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    };
    // The points elementPathPoints gives, read in place rather than copied: through a const
    // view, so that a list shared with other copies stays shared.
    const DesignElement& read = element;
    if (read.type == "path") {
        if (read.paths) {
            for (const auto& sub : *read.paths) {
                take(sub);
            }
        }
    } else if (read.points) {
        take(*read.points);
    }
    if (!(x0 <= x1)) {
        return;
    }
    element.x = x0;
    element.y = y0;
    // Keeps a flat shape from getting a zero size. A vertical line at x = 5 gets w = 1, reaching
    // from 5 to 6. elementLocalBounds applies the same minimum, so the two boxes agree.
    element.w = std::max(x1 - x0, 1.0);
    element.h = std::max(y1 - y0, 1.0);
}

void rebuildFromBez(DesignElement& element) {
    if (!element.bez || element.bez->empty()) {
        return;
    }
    if (element.type == "path") {
        std::vector<std::vector<PointF>> paths;
        paths.reserve(element.bez->size());
        for (const auto& list : *element.bez) {
            paths.push_back(flattenBez(list, true));
        }
        element.paths = std::move(paths);
        // Only the list that belongs to the type is kept, so no outdated geometry stays beside it.
        element.points.reset();
    } else {
        element.points = flattenBez(element.bez->front(), false);
        element.paths.reset();
    }
    refitBounds(element);
}

bool pointsNearlyEqual(const std::vector<PointF>& a, const std::vector<PointF>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Written as a negated "less than", so that a NaN coordinate counts as different.
        if (!(std::abs(a[i].x - b[i].x) < 1e-6) || !(std::abs(a[i].y - b[i].y) < 1e-6)) {
            return false;
        }
    }
    return true;
}

}  // namespace pelkor::VectorOps
