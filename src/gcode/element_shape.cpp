// element_shape.cpp - An element's outline reduced to what the cut order needs, computed once.
#include "gcode/element_shape.h"

#include <algorithm>
#include <cmath>

#include "geometry/element_outline.h"
#include "geometry/holding_tabs.h"

namespace pelkor::Gcode {

namespace {

// Reduces elements to a centroid and their closed contours, then counts how deeply each shape is
// nested inside others. elementShape prepares the data once per element; containmentDepths files
// all closed contours in a ContourGrid and tests each centroid against the few contours found near
// it. The grid keeps pointers into the shapes, so they must stay alive and unchanged while it is
// in use. closed and closedBounds are parallel lists, and the code relies on equal indexes
// belonging together.
constexpr double kMaxCellsPerContour = 1024;
constexpr std::int64_t kMaxGridSide = 256;

// Closed contours filed in a grid by their bounds, so that a point meets only the contours
// whose bounds could hold it.
class ContourGrid {
  public:
    struct Entry {
        std::size_t shape;
        const VectorOps::Contour* contour;
        const Rect* bounds;
    };

    explicit ContourGrid(std::span<const ElementShape* const> shapes) {
        Rect all = Rect::null();
        std::size_t count = 0;
        for (const ElementShape* shape : shapes) {
            for (const Rect& box : shape->closedBounds) {
                all = all.united(box);
                ++count;
            }
        }
        // With no contours or with bounds that are not finite no cell size can be worked out, so
        // every contour goes to everywhere_ and the cells stay empty.
        if (count == 0 || !std::isfinite(all.x) || !std::isfinite(all.width) ||
            !std::isfinite(all.y) || !std::isfinite(all.height)) {
            fallbackOnly_ = true;
        }
        x0_ = all.minX();
        y0_ = all.minY();
        // The square root gives about one cell per contour: 100 contours make a 10 by 10 grid. The
        // upper limit bounds the memory for very large counts.
        side_ = std::clamp<std::int64_t>(
            static_cast<std::int64_t>(std::sqrt(static_cast<double>(count))), 1, kMaxGridSide);
        // The minimum keeps column and row from dividing by zero when all bounds lie on one line.
        cellW_ = std::max(all.width / static_cast<double>(side_), 1e-9);
        cellH_ = std::max(all.height / static_cast<double>(side_), 1e-9);
        cells_.resize(fallbackOnly_ ? 0 : static_cast<std::size_t>(side_ * side_));
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            const ElementShape& shape = *shapes[s];
            for (std::size_t c = 0; c < shape.closed.size(); ++c) {
                file(Entry{s, &shape.closed[c], &shape.closedBounds[c]});
            }
        }
    }

    // Calls f for every entry whose cell holds p (and every unfiled one).
    template <class F>
    void near(Point p, F f) const {
        for (const Entry& e : everywhere_) {
            f(e);
        }
        if (fallbackOnly_) {
            return;
        }
        std::int64_t i = column(p.x);
        std::int64_t j = row(p.y);
        // A point outside the grid is outside the bounds of every filed contour, so the unfiled
        // ones were enough.
        if (i < 0 || j < 0 || i >= side_ || j >= side_) {
            return;
        }
        for (const Entry& e : cells_[static_cast<std::size_t>(j * side_ + i)]) {
            f(e);
        }
    }

  private:
    std::int64_t column(double x) const {
        double i = std::floor((x - x0_) / cellW_);
        // Written as negated comparisons so that NaN is refused too, and done before the cast,
        // which is undefined for values an integer cannot hold.
        if (!(i >= -1) || !(i <= static_cast<double>(side_))) {
            return -1;
        }
        // The far edge of the grid belongs to its last cell.
        return std::min(static_cast<std::int64_t>(i), side_ - 1);
    }
    std::int64_t row(double y) const {
        double j = std::floor((y - y0_) / cellH_);
        if (!(j >= -1) || !(j <= static_cast<double>(side_))) {
            return -1;
        }
        return std::min(static_cast<std::int64_t>(j), side_ - 1);
    }

    void file(const Entry& e) {
        const Rect& b = *e.bounds;
        std::int64_t i0 = column(b.minX()), i1 = column(b.maxX());
        std::int64_t j0 = row(b.minY()), j1 = row(b.maxY());
        // A contour covering too many cells is cheaper to test for each point than to file: 32 by
        // 32 cells are still filed, 40 by 40 are not. A contour whose corner falls off the grid is
        // kept the same way, so it is never lost.
        if (fallbackOnly_ || i0 < 0 || j0 < 0 || i1 < 0 || j1 < 0 ||
            static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1) >
                kMaxCellsPerContour) {
            everywhere_.push_back(e);
            return;
        }
        for (std::int64_t j = j0; j <= j1; ++j) {
            for (std::int64_t i = i0; i <= i1; ++i) {
                cells_[static_cast<std::size_t>(j * side_ + i)].push_back(e);
            }
        }
    }

    bool fallbackOnly_ = false;
    double x0_ = 0;
    double y0_ = 0;
    double cellW_ = 1;
    double cellH_ = 1;
    std::int64_t side_ = 1;
    std::vector<std::vector<Entry>> cells_;
    std::vector<Entry> everywhere_;
};

// Edges count as inside, so this cheap test ahead of the polygon test does not turn away a point
// on the border.
bool holds(const Rect& b, Point p) {
    return p.x >= b.minX() && p.x <= b.maxX() && p.y >= b.minY() && p.y <= b.maxY();
}

}  // namespace

ElementShape elementShape(const DesignElement& element, double curveToleranceMm) {
    ElementShape shape;
    std::vector<VectorOps::Contour> contours = VectorOps::outline(element, curveToleranceMm);
    double sumX = 0;
    double sumY = 0;
    std::size_t count = 0;
    for (VectorOps::Contour& contour : contours) {
        // The centroid is the mean of the outline points, open contours included, not the centre
        // of area; closely spaced points pull it towards them.
        for (Point p : contour.pts) {
            if (isFinite(p)) {
                sumX += p.x;
                sumY += p.y;
                ++count;
            }
        }
        if (contour.closed && contour.pts.size() > 2) {
            Rect bounds = Rect::null();
            for (Point p : contour.pts) {
                bounds = bounds.united(Rect::ofPoint(p));
            }
            shape.closedBounds.push_back(bounds);
            // The contour is moved from here, so its points must be summed and its bounds taken
            // first.
            shape.closed.push_back(std::move(contour));
        }
    }
    if (count > 0) {
        shape.centroid = {sumX / static_cast<double>(count), sumY / static_cast<double>(count)};
    } else {
        // Without a finite point the middle of the element's own box stands in.
        shape.centroid = {element.x + element.w / 2, element.y + element.h / 2};
    }
    return shape;
}

// For each shape, the number of other shapes that hold its centroid: the innermost of three nested
// squares gets 2, the outermost 0. ids must have one entry per shape, in the same order.
std::vector<std::int64_t> containmentDepths(std::span<const ElementShape* const> shapes,
                                            std::span<const std::string* const> ids) {
    std::vector<std::int64_t> depths(shapes.size(), 0);
    ContourGrid grid(shapes);
    // Holds the last shape a that each shape was counted for, so a shape with several contours
    // around the point counts once and nothing needs resetting between rounds. The initial value
    // is no valid index.
    std::vector<std::size_t> countedFor(shapes.size(), shapes.size());
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        const Point c = shapes[a]->centroid;
        if (!isFinite(c)) {
            continue;  // a point that is nowhere lies inside nothing
        }
        grid.near(c, [&](const ContourGrid::Entry& e) {
            // Comparing ids rather than indexes also keeps shapes that share an id from counting
            // as containers of each other. The costly polygon test comes last.
            if (countedFor[e.shape] == a || *ids[e.shape] == *ids[a] || !holds(*e.bounds, c) ||
                !VectorOps::pointInPolygon(e.contour->pts, c.x, c.y)) {
                return;
            }
            countedFor[e.shape] = a;
            ++depths[a];
        });
    }
    return depths;
}

}  // namespace pelkor::Gcode
