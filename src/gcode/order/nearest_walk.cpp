// nearest_walk.cpp - A greedy nearest-neighbour walk over points, with an optional turn penalty.
#include "gcode/order/nearest_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "geometry/shapes/rect.h"
#include "platform/checked_cast.h"

namespace pelkor::Gcode {

namespace {

// Applies both to the last step and to the distance of a candidate. Each must be strictly longer
// than this before its direction counts, as the direction of a tiny step says little.
constexpr double kPenaltyReach = 0.05;  // mm

// The items not yet taken, filed in square cells. Rebuilt over the remaining items when most
// are gone, so that rings of empty cells stay few.
class PointGrid {
  public:
    PointGrid(std::span<const Point> points, const std::vector<std::size_t>& items) {
        build(points, items);
    }

    // The number of items at the last build, which remove does not lower. nearestWalk compares it
    // with its own count to decide when to rebuild.
    std::size_t builtFor() const { return builtFor_; }

    // The listed points must be finite, or the box and the cell size mean nothing; nearestWalk
    // sets the others aside beforehand.
    void build(std::span<const Point> points, const std::vector<std::size_t>& items) {
        builtFor_ = items.size();
        Rect box = Rect::null();
        for (std::size_t i : items) {
            box = box.united(Rect::ofPoint(points[i]));
        }
        x0_ = box.minX();
        y0_ = box.minY();
        const double w = box.maxX() - x0_;
        const double h = box.maxY() - y0_;
        const double n = static_cast<double>(std::max<std::size_t>(items.size(), 1));
        // About one item per cell; a line of points gets cells along its length.
        cell_ = std::max({std::sqrt(w * h / n), std::max(w, h) / n, 1e-6});
        // 100 points spread over 50 × 50 mm get cells of sqrt(2500 / 100) = 5 mm and 50 / 5 + 1 =
        // 11 columns. The extra column holds points exactly on the far edge. If all points
        // coincide, the minimum cell size avoids a division by zero and one cell is left.
        nx_ = clampedTruncate<std::int64_t>(std::min(std::floor(w / cell_), 4 * n)) + 1;
        ny_ = clampedTruncate<std::int64_t>(std::min(std::floor(h / cell_), 4 * n)) + 1;
        cells_.assign(static_cast<std::size_t>(nx_ * ny_), {});
        for (std::size_t i : items) {
            cells_[cellOf(points[i])].push_back(i);
        }
    }

    // p must be the point the item was filed under, and the item must still be there: erasing at
    // end() is undefined.
    void remove(std::size_t item, Point p) {
        std::vector<std::size_t>& cell = cells_[cellOf(p)];
        cell.erase(std::find(cell.begin(), cell.end(), item));
    }

    // The best item by (score, index); `score` is the distance, or more with the penalty.
    template <class Score>
    std::optional<std::size_t> best(Point c, Score score) const {
        // The current point may lie outside the grid, in which case the search starts from the
        // nearest edge cell.
        const std::int64_t ci = column(c.x);
        const std::int64_t cj = row(c.y);
        double bestScore = std::numeric_limits<double>::infinity();
        std::optional<std::size_t> bestItem;
        auto consider = [&](std::int64_t i, std::int64_t j) {
            for (std::size_t item : cells_[static_cast<std::size_t>(j * nx_ + i)]) {
                double s = score(item);
                // Cells are visited ring by ring, not by index, so ties need the explicit index
                // test to give the same result for any grid layout.
                if (!bestItem || s < bestScore || (s == bestScore && item < *bestItem)) {
                    bestScore = s;
                    bestItem = item;
                }
            }
        };
        // Round r looks only at the border of a square of 2r + 1 cells a side: the first and last
        // rows in full, and the two end cells of the rows between. The inside was covered by
        // earlier rounds.
        for (std::int64_t r = 0;; ++r) {
            const std::int64_t i0 = ci - r, i1 = ci + r, j0 = cj - r, j1 = cj + r;
            for (std::int64_t j = std::max<std::int64_t>(j0, 0); j <= std::min(j1, ny_ - 1); ++j) {
                if (j == j0 || j == j1) {
                    for (std::int64_t i = std::max<std::int64_t>(i0, 0); i <= std::min(i1, nx_ - 1);
                         ++i) {
                        consider(i, j);
                    }
                    continue;
                }
                if (i0 >= 0) {
                    consider(i0, j);
                }
                if (i1 <= nx_ - 1 && i1 != i0) {
                    consider(i1, j);
                }
            }
            // Everything outside the block of explored cells lies at least this far away.
            double bound = std::numeric_limits<double>::infinity();
            // A side that has reached the edge of the grid sets no limit, since no items lie
            // beyond it. With 5 mm cells from x0_ = 0 and c.x = 12, round 0 covers 10 to 15, so
            // the left side is 2 mm away and the right side 3 mm.
            if (i0 > 0) {
                bound = std::min(bound, c.x - (x0_ + static_cast<double>(i0) * cell_));
            }
            if (i1 < nx_ - 1) {
                bound = std::min(bound, x0_ + static_cast<double>(i1 + 1) * cell_ - c.x);
            }
            if (j0 > 0) {
                bound = std::min(bound, c.y - (y0_ + static_cast<double>(j0) * cell_));
            }
            if (j1 < ny_ - 1) {
                bound = std::min(bound, y0_ + static_cast<double>(j1 + 1) * cell_ - c.y);
            }
            // The score is never below the distance, so nothing farther than the bound can win.
            // The test is strict because an unseen item exactly at the bound could tie with a
            // lower index. An infinite bound means the whole grid has been searched.
            if (std::isinf(bound) || (bestItem && bound > bestScore)) {
                return bestItem;
            }
        }
    }

  private:
    std::int64_t column(double x) const {
        double i = std::floor((x - x0_) / cell_);
        // The clamp is done in double, before the conversion, so a point far outside still gives a
        // valid column.
        return clampedTruncate<std::int64_t>(std::clamp(i, 0.0, static_cast<double>(nx_ - 1)));
    }
    std::int64_t row(double y) const {
        double j = std::floor((y - y0_) / cell_);
        return clampedTruncate<std::int64_t>(std::clamp(j, 0.0, static_cast<double>(ny_ - 1)));
    }
    std::size_t cellOf(Point p) const {
        return static_cast<std::size_t>(row(p.y) * nx_ + column(p.x));
    }

    double x0_ = 0;
    double y0_ = 0;
    double cell_ = 1;
    std::int64_t nx_ = 1;
    std::int64_t ny_ = 1;
    std::size_t builtFor_ = 0;
    std::vector<std::vector<std::size_t>> cells_;
};

}  // namespace

// exits is read with the indices of entries, so it must be at least as long.
NearestWalkResult nearestWalk(std::span<const Point> entries, std::span<const Point> exits,
                              Point start, bool turnPenalty) {
    NearestWalkResult result{{}, start};
    result.order.reserve(entries.size());
    std::vector<std::size_t> remaining;
    std::vector<std::size_t> unplaced;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        (isFinite(entries[i]) ? remaining : unplaced).push_back(i);
    }
    Point current = start;
    Point previous = start;
    bool firstPick = true;
    auto take = [&](std::size_t item) {
        result.order.push_back(item);
        // previous must be saved before current changes; the difference of the two is the last
        // step that the turn penalty looks at.
        previous = current;
        current = exits[item];
        firstPick = false;
    };
    if (!remaining.empty()) {
        PointGrid grid(entries, remaining);
        std::size_t left = remaining.size();
        std::vector<bool> taken(entries.size(), false);
        while (left > 0) {
            std::size_t item = 0;
            if (left == 1) {
                item = *std::find_if(remaining.begin(), remaining.end(),
                                     [&](std::size_t i) { return !taken[i]; });
            } else {
                const Point c = current;
                // This step runs from one exit point to the next, so it includes the item's own
                // path as well as the travel to it.
                const Point m = c - previous;
                const double mLength = length(m);
                const bool penalise =
                    turnPenalty && !firstPick && mLength > kPenaltyReach && isFinite(c);
                auto score = [&](std::size_t i) {
                    Point v = entries[i] - c;
                    double d = length(v);
                    // After a step from (0, 0) to (10, 0), an item at (7, 0) is 3 mm away but
                    // counts as 6, so one at (15, 0), 5 mm ahead, is taken first.
                    if (penalise && d > kPenaltyReach && dot(v, m) < 0) {
                        d *= 2;
                    }
                    return d;
                };
                if (!isFinite(c)) {
                    // From nowhere every item is equally far: the list order decides.
                    item = *std::find_if(remaining.begin(), remaining.end(),
                                         [&](std::size_t i) { return !taken[i]; });
                } else {
                    item = *grid.best(c, score);
                }
            }
            taken[item] = true;
            // Needed also when the item was not found through the grid, or a later search would
            // return it again.
            grid.remove(item, entries[item]);
            --left;
            take(item);
            // A grid built for 1000 items is rebuilt when 249 are left. At 64 or fewer the old
            // grid is kept.
            if (left > 64 && left * 4 < grid.builtFor()) {
                // Taken items stay in remaining until now, so they must go before the build or
                // they would be filed again.
                std::erase_if(remaining, [&](std::size_t i) { return taken[i]; });
                grid.build(entries, remaining);
            }
        }
    }
    for (std::size_t item : unplaced) {
        // These items have exit points too, so they move the current point and can decide the end
        // of the walk.
        take(item);
    }
    result.end = current;
    return result;
}

}  // namespace pelkor::Gcode
