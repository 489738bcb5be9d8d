// element_translation.cpp - Comparing an element with another moved.
#include "desktop/model/canvas/element_translation.h"

#include <cmath>
#include <vector>

namespace pelkor {

namespace {

// Tells whether one element is another shifted as a whole, and by how much. elementTranslation
// reads the shift from x and y, compares the sizes and remaining fields, then has the helpers
// check that the point lists moved by the same amount. A mismatch anywhere gives none. The
// tolerance is an absolute difference, with the limit itself included.
bool near(double a, double b, double tolerance) {
    return std::abs(a - b) <= tolerance;
}

// A handle coordinate is there in both or in neither, and moved with its point when there.
bool handleMoved(const std::optional<double>& from, const std::optional<double>& to, double by,
                 double tolerance) {
    return from.has_value() == to.has_value() && (!from || near(*to - *from, by, tolerance));
}

bool pointsMoved(const std::vector<PointF>& from, const std::vector<PointF>& to, Point by,
                 double tolerance) {
    if (from.size() != to.size()) {
        return false;
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        const PointF& a = from[i];
        const PointF& b = to[i];
        // Differences are compared, not positions: for a shift of 5 in x, a point at 10 has to be
        // at 15 within the tolerance.
        if (!near(b.x - a.x, by.x, tolerance) || !near(b.y - a.y, by.y, tolerance) ||
            !handleMoved(a.ix, b.ix, by.x, tolerance) ||
            !handleMoved(a.iy, b.iy, by.y, tolerance) ||
            !handleMoved(a.ox, b.ox, by.x, tolerance) ||
            !handleMoved(a.oy, b.oy, by.y, tolerance)) {
            return false;
        }
    }
    return true;
}

bool listsMoved(const SharedList<std::vector<PointF>>& from,
                const SharedList<std::vector<PointF>>& to, Point by, double tolerance) {
    if (from.has_value() != to.has_value()) {
        return false;
    }
    if (!from) {
        return true;
    }
    if (from->size() != to->size()) {
        return false;
    }
    for (std::size_t i = 0; i < from->size(); ++i) {
        if (!pointsMoved((*from)[i], (*to)[i], by, tolerance)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Point> elementTranslation(const DesignElement& from, const DesignElement& to,
                                        double tolerance) {
    const Point by{to.x - from.x, to.y - from.y};
    // Infinite or NaN places give no usable shift, so they end here.
    if (!std::isfinite(by.x) || !std::isfinite(by.y)) {
        return std::nullopt;
    }
    // Everything but the place and the points must be equal; a box refitted to moved points
    // may differ in its last bits.
    if (!near(from.w, to.w, tolerance) || !near(from.h, to.h, tolerance)) {
        return std::nullopt;
    }
    // The copy takes over the fields that may differ, so the equality test below judges only the
    // rest. The point lists pass it trivially and get their real check afterwards.
    DesignElement placed = from;
    placed.x = to.x;
    placed.y = to.y;
    placed.w = to.w;
    placed.h = to.h;
    placed.points = to.points;
    placed.paths = to.paths;
    placed.bez = to.bez;
    if (!(placed == to)) {
        return std::nullopt;
    }
    // Presence is compared first, so both lists exist by the time they are dereferenced.
    const bool pointsToo = from.points.has_value() == to.points.has_value() &&
                           (!from.points || pointsMoved(*from.points, *to.points, by, tolerance));
    if (!pointsToo || !listsMoved(from.paths, to.paths, by, tolerance) ||
        !listsMoved(from.bez, to.bez, by, tolerance)) {
        return std::nullopt;
    }
    return by;
}

}  // namespace pelkor
