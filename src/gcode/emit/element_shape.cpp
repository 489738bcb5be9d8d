// element_shape.cpp - An element's outline reduced to what the cut order needs, computed once.
#include "gcode/emit/element_shape.h"

#include <algorithm>
#include <cmath>

#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"
#include "platform/checked_cast.h"

namespace pelkor::Gcode {

namespace {

// Reduces elements to closed contours with bounds and a centroid, then counts how many other
// shapes each centroid lies inside. elementShape does the first step for one element.
// containmentDepths takes the finished shapes, files their contours once in a ContourGrid, and
// asks the grid for the few contours near each centroid before it runs the exact polygon test. The
// grid only borrows the shapes, so they must stay alive and unchanged while it is in use.
constexpr double kMaxCellsPerContour = 1024;

// Closed contours filed in a grid by their bounds, so that a point meets only the contours
// whose bounds could hold it. The cells share one array (counted, then filled).
class ContourGrid {
  public:
    // Indices rather than pointers: shape counts into shapes_, contour into that shape's closed
    // and closedBounds, which run in parallel.
    struct Entry {
        std::uint32_t shape;
        std::uint32_t contour;
    };

    explicit ContourGrid(std::span<const ElementShape* const> shapes) : shapes_(shapes) {
        Rect all = Rect::null();
        double sumSide = 0;
        std::size_t count = 0;
        for (const ElementShape* shape : shapes) {
            for (const Rect& box : shape->closedBounds) {
                all = all.united(box);
                sumSide += std::abs(box.width) + std::abs(box.height);
                ++count;
            }
        }
        if (count == 0 || !std::isfinite(all.x) || !std::isfinite(all.width) ||
            !std::isfinite(all.y) || !std::isfinite(all.height) || !std::isfinite(sumSide)) {
            filed_ = false;
        }
        x0_ = all.minX();
        y0_ = all.minY();
        // Cells about the size of a typical contour, at most a few per contour in all.
        const double n = static_cast<double>(std::max<std::size_t>(count, 1));
        // The first value is the mean side length, with a floor against division by zero; the
        // second keeps the cells to about four per contour. Four contours of 10 by 10 spread over
        // 100 by 100 give 10, then 25, so nx_ is 100 / 25 + 1 = 5, and likewise ny_.
        double cell = std::max(sumSide / (2 * n), 1e-6);
        cell = std::max(cell, std::sqrt(std::abs(all.width * all.height) / (4 * n)));
        nx_ = clampedTruncate<std::int64_t>(std::min(std::abs(all.width) / cell, 4095.0)) + 1;
        ny_ = clampedTruncate<std::int64_t>(std::min(std::abs(all.height) / cell, 4095.0)) + 1;
        // Recomputed so that the whole number of columns spans the width: 100 over 5 columns gives
        // 20, not 25. The floor serves contours that have no width at all.
        cellW_ = std::max(std::abs(all.width) / static_cast<double>(nx_), 1e-9);
        cellH_ = std::max(std::abs(all.height) / static_cast<double>(ny_), 1e-9);
        if (!filed_) {
            return;
        }
        // Two walks: count the entries of each cell, then fill them in.
        starts_.assign(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
        forEachEntry([&](const Entry&, std::size_t cellIndex) { ++starts_[cellIndex + 1]; });
        // Running sums turn the counts into start positions. Counts of 2, 0 and 3 are stored as 0,
        // 2, 0, 3 and become 0, 2, 2, 5, so the third cell owns entries 2 to 4 and the empty one
        // has equal bounds.
        for (std::size_t i = 1; i < starts_.size(); ++i) {
            starts_[i] += starts_[i - 1];
        }
        entries_.resize(starts_.back());
        // A separate write position for each cell, because near() still needs starts_ as it is.
        // The second walk must visit the same cells as the first, or entries would spill into a
        // neighbour's range.
        std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
        forEachEntry(
            [&](const Entry& e, std::size_t cellIndex) { entries_[next[cellIndex]++] = e; });
    }

    // Calls f for every entry whose cell holds p (and every unfiled one).
    template <class F>
    void near(Point p, F f) const {
        for (const Entry& e : everywhere_) {
            f(e);
        }
        // Without a grid starts_ is empty and must not be indexed.
        if (!filed_) {
            return;
        }
        std::int64_t i = column(p.x);
        std::int64_t j = row(p.y);
        if (i < 0 || j < 0) {
            return;
        }
        const auto cellIndex = static_cast<std::size_t>(j * nx_ + i);
        // A contour is filed in each cell its bounds touch, but a point reads one cell only, so it
        // meets a contour once.
        for (std::size_t k = starts_[cellIndex]; k < starts_[cellIndex + 1]; ++k) {
            f(entries_[k]);
        }
    }

    const Rect& bounds(const Entry& e) const { return shapes_[e.shape]->closedBounds[e.contour]; }
    const VectorOps::Contour& contour(const Entry& e) const {
        return shapes_[e.shape]->closed[e.contour];
    }

  private:
    // The column of x, the far edge counting to the last column; −1 outside.
    std::int64_t column(double x) const {
        double i = std::floor((x - x0_) / cellW_);
        // The range is checked while the value is still a double, since casting NaN or a huge
        // number to an integer is undefined. A point slightly past the far edge can still land in
        // the last column; holds() sorts it out later.
        if (!(i >= 0) || !(i <= static_cast<double>(nx_))) {
            return -1;
        }
        return std::min(static_cast<std::int64_t>(i), nx_ - 1);
    }
    std::int64_t row(double y) const {
        double j = std::floor((y - y0_) / cellH_);
        if (!(j >= 0) || !(j <= static_cast<double>(ny_))) {
            return -1;
        }
        return std::min(static_cast<std::int64_t>(j), ny_ - 1);
    }

    // Calls f(entry, cell) for every cell of every filed contour; the first walk also sets
    // aside the contours too large (or too odd) to file.
    template <class F>
    void forEachEntry(F f) {
        const bool firstWalk = !counted_;
        for (std::size_t s = 0; s < shapes_.size(); ++s) {
            const ElementShape& shape = *shapes_[s];
            for (std::size_t c = 0; c < shape.closedBounds.size(); ++c) {
                const Entry e{static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(c)};
                const Rect& b = shape.closedBounds[c];
                std::int64_t i0 = column(b.minX()), i1 = column(b.maxX());
                std::int64_t j0 = row(b.minY()), j1 = row(b.maxY());
                // A contour over 32 by 32 cells is still filed, one over 40 by 30 is not. Setting
                // it aside costs one more test per point but saves 1200 entries.
                if (i0 < 0 || j0 < 0 || i1 < 0 || j1 < 0 ||
                    static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1) >
                        kMaxCellsPerContour) {
                    if (firstWalk) {
                        everywhere_.push_back(e);
                    }
                    continue;
                }
                for (std::int64_t j = j0; j <= j1; ++j) {
                    for (std::int64_t i = i0; i <= i1; ++i) {
                        f(e, static_cast<std::size_t>(j * nx_ + i));
                    }
                }
            }
        }
        counted_ = true;
    }

    std::span<const ElementShape* const> shapes_;
    bool filed_ = true;
    bool counted_ = false;
    double x0_ = 0;
    double y0_ = 0;
    double cellW_ = 1;
    double cellH_ = 1;
    std::int64_t nx_ = 1;
    std::int64_t ny_ = 1;
    std::vector<std::size_t> starts_;
    std::vector<Entry> entries_;
    std::vector<Entry> everywhere_;
};

// Edges count as inside. This is the cheap test that spares most points the walk round the
// polygon.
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
        // The centroid is the plain mean of the finite outline points, open contours included, so
        // a stretch with many points pulls it that way. The sums must be taken before the contour
        // is moved away below.
        for (Point p : contour.pts) {
            if (isFinite(p)) {
                sumX += p.x;
                sumY += p.y;
                ++count;
            }
        }
        // Open contours and those of fewer than three points enclose nothing. Both lists grow
        // together here, which keeps their indices equal.
        if (contour.closed && contour.pts.size() > 2) {
            Rect bounds = Rect::null();
            for (Point p : contour.pts) {
                bounds = bounds.united(Rect::ofPoint(p));
            }
            shape.closedBounds.push_back(bounds);
            shape.closed.push_back(std::move(contour));
        }
    }
    if (count > 0) {
        shape.centroid = {sumX / static_cast<double>(count), sumY / static_cast<double>(count)};
    } else {
        // Half of a signed size still gives the middle: x 20 and w -10 lead to 15.
        shape.centroid = {element.x + element.w / 2, element.y + element.h / 2};
    }
    return shape;
}

// For three nested squares the depths are 0, 1 and 2 from the outside in. ids must run parallel to
// shapes.
std::vector<std::int64_t> containmentDepths(std::span<const ElementShape* const> shapes,
                                            std::span<const std::string* const> ids) {
    std::vector<std::int64_t> depths(shapes.size(), 0);
    ContourGrid grid(shapes);
    // Holds the last shape a that each shape was counted for, starting from a value no index can
    // have. A ring whose outer and inner contours both hold the point thus adds 1, not 2.
    std::vector<std::size_t> countedFor(shapes.size(), shapes.size());
    for (std::size_t a = 0; a < shapes.size(); ++a) {
        const Point c = shapes[a]->centroid;
        if (!isFinite(c)) {
            continue;  // a point that is nowhere lies inside nothing
        }
        grid.near(c, [&](const ContourGrid::Entry& e) {
            // Equal ids rule out the shape itself and others that share its id. The polygon test
            // comes last because it is the costliest.
            if (countedFor[e.shape] == a || !holds(grid.bounds(e), c) || *ids[e.shape] == *ids[a] ||
                !VectorOps::pointInPolygon(grid.contour(e).pts, c.x, c.y)) {
                return;
            }
            countedFor[e.shape] = a;
            ++depths[a];
        });
    }
    return depths;
}

}  // namespace pelkor::Gcode
