// hatch_rows.cpp - Fill rows sampled from a path, grouped into scan lines and started near the
// laser.
#include "gcode/emit/hatch_rows.h"

#include <algorithm>
#include <cmath>

#include "model/device/device_profile.h"

namespace pelkor::Gcode {

namespace {

// Fills a path with horizontal burn segments and then arranges them for the laser's position.
// sampleHatch walks rows upward, asks a RowScanner for the crossings of each row and lets
// sampleRow turn them into runs. orientRows takes such segments later, regroups them into rows,
// may turn every row around and shifts those that run right to left. Rows have to be scanned in
// increasing y, because the scanner discards edges it has passed.
constexpr double kSmallestShape = 0.3;   // mm across
constexpr double kTopMargin = 0.02;      // mm
constexpr double kShortestRun = 0.12;    // mm
constexpr double kSameRow = 0.02;        // mm
constexpr double kPathTolerance = 0.01;  // flattening for the inside test
constexpr double kMaxRows = 2'000'000;

// a.y is strictly below b.y, since edgesOf drops horizontal edges; the division by the height in
// crossings relies on that.
struct Edge {
    Point a;        // lower end
    Point b;        // upper end
    int direction;  // +1 when the path runs upward along it, −1 downward
};

// The path's edges, every sub-path closed, with horizontal ones left out; sorted by lower y.
std::vector<Edge> edgesOf(const Path& path) {
    std::vector<Edge> edges;
    for (const VectorOps::Contour& contour : path.flatten(kPathTolerance)) {
        const std::vector<Point>& pts = contour.pts;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            Point a = pts[i];
            // The modulo joins the last point to the first, which closes the contour even when its
            // points do not.
            Point b = pts[(i + 1) % pts.size()];
            if (a.y == b.y || !isFinite(a) || !isFinite(b)) {
                continue;
            }
            edges.push_back(a.y < b.y ? Edge{a, b, 1} : Edge{b, a, -1});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.a.y < r.a.y; });
    return edges;
}

// Where each edge crosses the row at y, under the same half-open rule as a point-in-path test
// (lower end included, upper end not), with its winding direction.
struct Crossing {
    double x;
    int direction;
};

// Keeps only the edges that span the current row. next_ moves forward through the list sorted by
// lower end, and an edge leaves active_ for good once a row reaches its upper end, so a smaller y
// afterwards would miss edges.
class RowScanner {
  public:
    explicit RowScanner(const Path& path) : edges_(edgesOf(path)) {}

    // Rows must come in increasing y.
    std::vector<Crossing> crossings(double y) {
        while (next_ < edges_.size() && edges_[next_].a.y <= y) {
            active_.push_back(next_++);
        }
        // Where two rising edges meet exactly on the row, the lower one is dropped here and the
        // upper one was just added, so the vertex counts once. Edges lying wholly between two rows
        // are added and removed in the same call.
        std::erase_if(active_, [&](std::size_t i) { return edges_[i].b.y <= y; });
        std::vector<Crossing> out;
        out.reserve(active_.size());
        for (std::size_t i : active_) {
            const Edge& e = edges_[i];
            // An edge from (0, 0) to (4, 10) gives t = 0.5 and x = 2 on the row y = 5.
            double t = (y - e.a.y) / (e.b.y - e.a.y);
            out.push_back({e.a.x + t * (e.b.x - e.a.x), e.direction});
        }
        std::sort(out.begin(), out.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        return out;
    }

  private:
    std::vector<Edge> edges_;
    std::size_t next_ = 0;
    std::vector<std::size_t> active_;
};

// The row's runs of inside samples as segments from left to right.
HatchRow sampleRow(const std::vector<Crossing>& crossings, double y, double minX, double maxX,
                   double step) {
    HatchRow row;
    // Winding of a sample: the crossings to its right, each counting its direction.
    int winding = 0;
    // For crossings at x = 1 (+1) and x = 5 (-1) the sum starts at 0, becomes -1 after passing 1,
    // which is inside, and returns to 0 after 5.
    for (const Crossing& c : crossings) {
        winding += c.direction;
    }
    std::size_t passed = 0;
    bool open = false;
    double start = 0;
    for (std::int64_t k = 0;; ++k) {
        // Computed from k rather than added up, so rounding errors do not build up across a wide
        // row.
        double x = minX + static_cast<double>(k) * step;
        if (!(x <= maxX + 0.01)) {
            break;
        }
        while (passed < crossings.size() && crossings[passed].x <= x) {
            winding -= crossings[passed].direction;
            ++passed;
        }
        bool inside = winding != 0;
        if (inside && !open) {
            open = true;
            start = x;
        } else if (!inside && open) {
            open = false;
            // The run ends at the first outside sample, so a segment can reach past the outline by
            // up to one step.
            if (x - start >= kShortestRun) {
                row.push_back({Point{start, y}, Point{x, y}});
            }
        }
    }
    // A run still open after the last sample ends at the right bound instead of at a sample.
    if (open && maxX - start >= kShortestRun) {
        row.push_back({Point{start, y}, Point{maxX, y}});
    }
    return row;
}

HatchSegment reversed(const HatchSegment& s) {
    return {s[1], s[0]};
}

}  // namespace

std::vector<HatchSegment> sampleHatch(const Path& path, bool bidirectional, double interval) {
    std::vector<HatchSegment> out;
    const Rect box = path.bounds();
    if (box.isNull() || !(interval > 0) || !std::isfinite(interval)) {
        return out;
    }
    const double minX = box.minX(), maxX = box.maxX(), minY = box.minY(), maxY = box.maxY();
    // Written as negated comparisons so that a NaN extent is refused too.
    if (!(maxX - minX > kSmallestShape) || !(maxY - minY > kSmallestShape)) {
        return out;
    }
    const double half = interval / 2;
    // An interval of 0.1 gives a step of 0.12, 0.3 gives 0.15 and 1.0 gives 0.22.
    const double step = std::clamp(half, 0.12, 0.22);
    if ((maxY - minY) / interval > kMaxRows) {
        return out;
    }
    RowScanner scanner(path);
    for (std::int64_t index = 0;; ++index) {
        // For a height of 0 to 1 and an interval of 0.3 the rows lie at 0.15, 0.45 and 0.75; 1.05
        // ends the loop.
        const double y = minY + half + static_cast<double>(index) * interval;
        if (!(y < maxY - kTopMargin)) {
            break;
        }
        HatchRow row = sampleRow(scanner.crossings(y), y, minX, maxX, step);
        // Parity follows the row's position, and empty rows count as well. Runs 1 to 3 and 5 to 8
        // become 8 to 5, 3 to 1 when bidirectional, otherwise 3 to 1, 8 to 5.
        if (index % 2 == 1) {
            std::transform(row.begin(), row.end(), row.begin(), reversed);
            if (bidirectional) {
                std::reverse(row.begin(), row.end());
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<HatchRow> groupRows(std::span<const HatchSegment> segments) {
    std::vector<HatchRow> rows;
    for (const HatchSegment& segment : segments) {
        // Compares with the segment added last, not with the first one of the row.
        if (!rows.empty() && std::abs(rows.back().back()[0].y - segment[0].y) < kSameRow) {
            rows.back().push_back(segment);
        } else {
            rows.push_back({segment});
        }
    }
    return rows;
}

std::vector<HatchSegment> orientRows(std::span<const HatchSegment> segments,
                                     const DesignElement& element, std::int64_t feed, double x,
                                     double y, const DeviceProfile& profile) {
    std::vector<HatchRow> rows = groupRows(segments);
    if (rows.empty()) {
        return {segments.begin(), segments.end()};
    }
    std::vector<HatchRow> turned;
    turned.reserve(rows.size());
    for (const HatchRow& row : rows) {
        // Turning a row around needs both the segments in reverse order and the ends of each
        // swapped, so that the head retraces the same path backwards.
        HatchRow& back = turned.emplace_back();
        back.reserve(row.size());
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            back.push_back(reversed(*it));
        }
    }
    const Point here{x, y};
    auto mapped = [&](Point p) {
        DesignElement::Point w = element.transformPoint(p.x, p.y);
        return Point{w.x, w.y};
    };
    // Only the start of the first row is compared, and the outcome applies to all rows, which
    // keeps their alternation intact.
    double asIs = distance(mapped(rows.front().front()[0]), here);
    double turnedAround = distance(mapped(turned.front().front()[0]), here);
    if (asIs > turnedAround + 0.05) {
        rows = std::move(turned);
    }
    const double shift = profile.scanShift(static_cast<double>(feed));
    std::vector<HatchSegment> out;
    out.reserve(segments.size());
    for (HatchRow& row : rows) {
        const HatchSegment& first = row.front();
        // Direction is read after any turning, and the first segment speaks for the whole row. The
        // shift is added to x in the element's own frame, before any mapping.
        bool rightToLeft = first[0].x > first[1].x + 0.01;
        if (std::abs(shift) >= 1e-9 && rightToLeft) {
            for (HatchSegment& segment : row) {
                segment[0].x += shift;
                segment[1].x += shift;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace pelkor::Gcode
