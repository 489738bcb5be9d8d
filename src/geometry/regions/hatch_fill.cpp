// hatch_fill.cpp - Scan-line hatching with an active edge list.
#include "geometry/regions/hatch_fill.h"

#include <algorithm>
#include <cmath>

namespace pelkor::VectorOps {

namespace {

// Fills polygons with horizontal segments by sweeping a row upwards through their edges. The edges
// are sorted by lower end, so that one index feeds them into the active list as the row reaches
// them, and they leave it once the row has passed. The sorted crossings of a row are paired into
// inside stretches, and odd rows are turned round so that the path snakes.
constexpr double kMinInterval = 0.01;  // mm
constexpr double kMinSegment = 0.05;   // mm

// Leaving out the upper end keeps the crossings of a closed outline even: a row through a vertex
// counts it once where the outline passes through, twice at a low point and not at all at a peak.
struct Edge {
    Point a;
    Point b;
    double yLow;  // the edge crosses rows with yLow <= y < yHigh
    double yHigh;
};

}  // namespace

std::vector<std::array<Point, 2>> hatchLines(const std::vector<std::vector<Point>>& polygons,
                                             double interval) {
    std::vector<std::array<Point, 2>> out;
    double minY = INFINITY;
    double maxY = -INFINITY;
    for (const auto& poly : polygons) {
        for (Point p : poly) {
            if (isFinite(p)) {
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
    }
    // With no finite point, minY stays above maxY. The negated comparisons also reject a NaN
    // interval.
    if (!(minY <= maxY) || !(interval > kMinInterval) || !std::isfinite(interval)) {
        return out;
    }
    if ((maxY - minY) / interval > kMaxHatchRows) {
        return out;
    }

    std::vector<Edge> edges;
    for (const auto& poly : polygons) {
        std::size_t n = poly.size();
        if (n < 3) {
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            Point a = poly[i];
            Point b = poly[(i + 1) % n];
            if (!isFinite(a) || !isFinite(b) || a.y == b.y) {
                continue;  // horizontal edges never cross a row
            }
            edges.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.yLow < r.yLow; });

    // Holds pointers into the edge list, which must therefore not grow or be sorted again from
    // here on.
    std::vector<const Edge*> active;
    std::vector<double> crossings;
    std::vector<std::array<Point, 2>> row;
    std::size_t next = 0;
    long rowIndex = 0;
    for (double y = minY + interval / 2; y < maxY; y += interval, ++rowIndex) {
        while (next < edges.size() && edges[next].yLow <= y) {
            active.push_back(&edges[next++]);
        }
        // Runs after the new edges are added, so an edge that lies wholly between two rows is
        // removed before it is used.
        std::erase_if(active, [y](const Edge* e) { return e->yHigh <= y; });
        crossings.clear();
        for (const Edge* e : active) {
            // (a.y <= y) != (b.y <= y) holds for every active edge: yLow <= y < yHigh.
            crossings.push_back(e->a.x + (e->b.x - e->a.x) * (y - e->a.y) / (e->b.y - e->a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        row.clear();
        // Crossings at 0, 2, 5 and 9 give the stretches 0 to 2 and 5 to 9; the gap from 2 to 5 is
        // a hole.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            double left = crossings[i];
            double right = crossings[i + 1];
            if (right - left >= kMinSegment) {
                row.push_back({Point{left, y}, Point{right, y}});
            }
        }
        if (rowIndex % 2 == 1) {
            // Both the order of the segments and their ends are swapped: 0 to 2, 5 to 9 becomes 9
            // to 5, 2 to 0.
            std::reverse(row.begin(), row.end());
            for (auto& seg : row) {
                std::swap(seg[0], seg[1]);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace pelkor::VectorOps
