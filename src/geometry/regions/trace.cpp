// trace.cpp - Grey images traced to closed outlines; loop smoothing and simplification.
#include "geometry/regions/trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "geometry/regions/contour_area.h"

namespace pelkor::VectorOps {

namespace {

constexpr std::size_t kMaxLoopPoints = 4'000'001;
constexpr double kSmallestLoopArea = 0.5;  // square pixels: one pixel's diamond
constexpr double kMaxSmooth = 5;

// The four edge midpoints of a marching-squares cell.
enum Side : std::int8_t { kTop, kBottom, kLeft, kRight, kNone = -1 };

// For each cell case (8 top-left, 4 top-right, 2 bottom-right, 1 bottom-left selected) the
// side that each side's boundary point is joined to. The saddles (5, 10) keep the two selected
// corners apart.
constexpr std::array<std::array<Side, 4>, 16> kPartner = [] {
    std::array<std::array<Side, 4>, 16> table{};
    for (auto& row : table) {
        row = {kNone, kNone, kNone, kNone};
    }
    auto link = [&](int c, Side a, Side b) {
        table[c][a] = b;
        table[c][b] = a;
    };
    for (int c : {1, 14, 5}) {
        link(c, kLeft, kBottom);
    }
    for (int c : {2, 13, 10}) {
        link(c, kBottom, kRight);
    }
    for (int c : {3, 12}) {
        link(c, kLeft, kRight);
    }
    for (int c : {4, 11, 5}) {
        link(c, kTop, kRight);
    }
    for (int c : {6, 9}) {
        link(c, kTop, kBottom);
    }
    for (int c : {7, 8, 10}) {
        link(c, kTop, kLeft);
    }
    return table;
}();

// The selection with a one-pixel unselected border, so that cells at the edge need no checks.
// It is written into `cells`, whose memory is kept from one trace to the next: every byte is
// written, so nothing is cleared first.
class Selection {
  public:
    Selection(std::span<const std::uint8_t> grey, int width, int height, int lo, int hi,
              std::vector<std::uint8_t>& cells)
        : stride_(static_cast<std::size_t>(width) + 2), cells_(cells) {
        cells_.resize(stride_ * (static_cast<std::size_t>(height) + 2));
        std::array<std::uint8_t, 256> in{};
        for (int v = 0; v < 256; ++v) {
            in[static_cast<std::size_t>(v)] = lo <= v && v <= hi ? 1 : 0;
        }
        std::fill_n(cells_.begin(), stride_, 0);
        std::fill(cells_.end() - static_cast<std::ptrdiff_t>(stride_), cells_.end(), 0);
        for (int r = 0; r < height; ++r) {
            const std::uint8_t* src = grey.data() + static_cast<std::size_t>(r) * width;
            std::uint8_t* dst = cells_.data() + (static_cast<std::size_t>(r) + 1) * stride_;
            dst[0] = 0;
            for (int c = 0; c < width; ++c) {
                dst[c + 1] = in[src[c]];
            }
            dst[width + 1] = 0;
        }
    }

    // Pixel (c, r) for -1 ≤ c ≤ width, -1 ≤ r ≤ height.
    int at(int c, int r) const {
        return cells_[static_cast<std::size_t>(r + 1) * stride_ + static_cast<std::size_t>(c + 1)];
    }
    // Row r from pixel -1 on (width + 2 bytes).
    const std::uint8_t* line(int r) const {
        return &cells_[static_cast<std::size_t>(r + 1) * stride_];
    }
    // The case of the cell whose top-left corner is pixel (c, r).
    int cellCase(int c, int r) const {
        const std::uint8_t* top =
            &cells_[static_cast<std::size_t>(r + 1) * stride_ + static_cast<std::size_t>(c + 1)];
        const std::uint8_t* bottom = top + stride_;
        return top[0] * 8 + top[1] * 4 + bottom[1] * 2 + bottom[0];
    }

  private:
    std::size_t stride_;
    std::vector<std::uint8_t>& cells_;
};

// A boundary point in doubled pixel coordinates, exact for the half-pixel positions.
struct Twice {
    int x;
    int y;
    bool operator==(const Twice&) const = default;
};

Twice midpoint(int c, int r, Side side) {
    switch (side) {
        case kTop:
            return {2 * c + 2, 2 * r + 1};
        case kBottom:
            return {2 * c + 2, 2 * r + 3};
        case kLeft:
            return {2 * c + 1, 2 * r + 2};
        default:
            return {2 * c + 3, 2 * r + 2};
    }
}

// Appends a walked point, folding points that lie straight on between their neighbours; the
// first point always stays. Simplifying never keeps such points, so the result is the same.
class LoopPoints {
  public:
    void add(Twice p) {
        if (pts_.size() >= 2 && straightOn(pts_[pts_.size() - 2], pts_.back(), p)) {
            pts_.back() = p;
            return;
        }
        pts_.push_back(p);
    }
    void closeUp() {
        if (pts_.size() >= 3 && straightOn(pts_[pts_.size() - 2], pts_.back(), pts_.front())) {
            pts_.pop_back();
        }
    }
    // Into `out`, whose memory is kept from one loop to the next.
    void points(std::vector<Point>& out) const {
        out.clear();
        for (Twice p : pts_) {
            out.push_back({p.x * 0.5, p.y * 0.5});
        }
    }
    void clear() { pts_.clear(); }

  private:
    static bool straightOn(Twice a, Twice b, Twice c) {
        const long long ux = b.x - a.x;
        const long long uy = b.y - a.y;
        const long long vx = c.x - b.x;
        const long long vy = c.y - b.y;
        return ux * vy - uy * vx == 0 && ux * vx + uy * vy > 0;
    }

    std::vector<Twice> pts_;
};

// A segment as `distanceToSegment` works it out for each point.
struct Segment {
    Point a;
    Point ab;
    double len2;
};

Segment segment(Point a, Point b) {
    const Point ab = b - a;
    return {a, ab, dot(ab, ab)};
}

// The vector from p to its nearest point of the segment, so that its length is the number
// `distanceToSegment` gives.
inline Point towardSegment(Point p, const Segment& s) {
    if (s.len2 <= 1e-12) {
        return s.a - p;
    }
    const double t = std::clamp(dot(p - s.a, s.ab) / s.len2, 0.0, 1.0);
    return (s.a + s.ab * t) - p;
}

// The first of the `n` points whose `length(offset(i))` is greatest, and that length; n and -1
// when no length is a number. Squared lengths (in `squares`) come first: `hypot` is worked out
// only for the points whose square lies within a hair of the greatest, which the winner's
// always does (both are within an ulp or two of the true values), so the pick is the one
// `hypot` alone makes, at a fraction of its cost.
// When no length can exceed `beyond`, the answer is n and -1 without any `hypot`; when the pick
// is surely beyond it, the length given is only known to be beyond it too.
template <class Offset>
std::pair<std::size_t, double> farthest(std::size_t n, const Offset& offset,
                                        std::vector<double>& squares, double beyond = -1) {
    squares.resize(n);
    double most = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const Point v = offset(i);
        squares[i] = v.x * v.x + v.y * v.y;
        most = std::max(most, squares[i]);
    }
    // Squares below 1e-200 may have underflowed, but then every length is under 1e-99.
    if (beyond > 1e-90 && most < 1e300 && most < beyond * beyond * (1 - 1e-12)) {
        return {n, -1};
    }
    const bool plain = !(most > 1e-200 && most < 1e300);  // squares may underflow or overflow
    const double floor = most * (1 - 1e-12);
    if (!plain && beyond > 0 && most > beyond * beyond * (1 + 1e-12)) {
        // A single candidate is the pick, and its length is surely beyond: its square root
        // stands in for its `hypot`, which only that comparison reads.
        const auto first = static_cast<std::size_t>(
            std::find_if(squares.begin(), squares.begin() + static_cast<std::ptrdiff_t>(n),
                         [floor](double square) { return square >= floor; }) -
            squares.begin());
        const bool alone = std::none_of(squares.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                                        squares.begin() + static_cast<std::ptrdiff_t>(n),
                                        [floor](double square) { return square >= floor; });
        if (alone) {
            return {first, std::sqrt(most)};
        }
    }
    std::size_t far = n;
    double farDistance = -1;
    for (std::size_t i = 0; i < n; ++i) {
        if (!plain && !(squares[i] >= floor)) {
            continue;
        }
        const Point v = offset(i);
        const double d = std::hypot(v.x, v.y);
        if (d > farDistance) {
            far = i;
            farDistance = d;
        }
    }
    return {far, farDistance};
}

std::vector<Point> finishLoop(std::span<const Point> walked, double smooth) {
    const double s = std::isnan(smooth) ? 0 : std::min(smooth, kMaxSmooth);
    if (!(s > 0)) {
        return simplifyLoop(walked, 0.01);
    }
    std::vector<Point> loop = simplifyLoop(walked, 0.35 * s + 0.25);
    if (s >= 1 && loop.size() >= 4) {
        loop = chaikinSmooth(loop);
        if (s >= 3) {
            loop = chaikinSmooth(loop);
        }
    }
    return simplifyLoop(loop, 0.08);
}

}  // namespace

std::vector<std::vector<Point>> trace(std::span<const std::uint8_t> grey, int width, int height,
                                      const TraceParams& params) {
    // A dialog traces the same picture again at every change of its limits.
    thread_local TraceBuffers buffers;
    return trace(grey, width, height, params, buffers);
}

std::vector<std::vector<Point>> trace(std::span<const std::uint8_t> grey, int width, int height,
                                      const TraceParams& params, TraceBuffers& buffers) {
    if (width < 1 || height < 1 ||
        grey.size() / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
        return {};
    }
    const Selection sel(grey, width, height, std::min(params.threshold, params.cutoff),
                        std::max(params.threshold, params.cutoff), buffers.cells);
    const double minArea =
        params.ignoreLess > kSmallestLoopArea ? params.ignoreLess : kSmallestLoopArea;

    // Every loop passes a boundary between two pixels of one row, so those points (x on a
    // pixel edge, y at a pixel centre) serve as starts; they are the only ones marked.
    const auto columns = static_cast<std::size_t>(width) + 1;
    std::vector<bool>& visited = buffers.visited;
    visited.assign(columns * static_cast<std::size_t>(height), false);
    auto mark = [&](Twice p) {  // p.x even, p.y odd
        visited[static_cast<std::size_t>(p.y / 2) * columns + static_cast<std::size_t>(p.x / 2)] =
            true;
    };
    auto seen = [&](Twice p) {
        return visited[static_cast<std::size_t>(p.y / 2) * columns +
                       static_cast<std::size_t>(p.x / 2)];
    };

    std::vector<std::vector<Point>> loops;
    LoopPoints walk;
    std::vector<Point>& walked = buffers.walked;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = sel.line(y);  // line[x] is pixel x − 1
        for (int x = 0; x <= width; ++x) {
            // Most of a row lies inside or outside: eight points without a boundary at a time.
            for (std::uint64_t left = 0, right = 0; x + 8 <= width; x += 8) {
                std::memcpy(&left, line + x, 8);
                std::memcpy(&right, line + x + 1, 8);
                if (left != right) {
                    break;
                }
            }
            if (line[x] == line[x + 1] ||
                visited[static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x)]) {
                continue;
            }
            // The point between pixels (x − 1, y) and (x, y) is the top of cell (x − 1, y).
            int c = x - 1;
            int r = y;
            Side entry = kTop;
            const Twice start = midpoint(c, r, entry);
            walk.clear();
            walk.add(start);
            mark(start);
            std::size_t count = 1;
            while (count < kMaxLoopPoints) {
                const Side exit = kPartner[static_cast<std::size_t>(sel.cellCase(c, r))][entry];
                if (exit == kNone) {
                    break;  // cannot happen on a boundary point; a guard against looping
                }
                const Twice next = midpoint(c, r, exit);
                switch (exit) {
                    case kTop:
                        --r;
                        entry = kBottom;
                        break;
                    case kBottom:
                        ++r;
                        entry = kTop;
                        break;
                    case kLeft:
                        --c;
                        entry = kRight;
                        break;
                    default:
                        ++c;
                        entry = kLeft;
                        break;
                }
                const bool rowBoundary = (next.y & 1) != 0;
                if (next == start || (rowBoundary && seen(next))) {
                    break;
                }
                if (rowBoundary) {
                    mark(next);
                }
                walk.add(next);
                ++count;
            }
            walk.closeUp();
            walk.points(walked);
            if (walked.size() < 3 || std::abs(signedArea(walked)) < minArea) {
                continue;
            }
            std::vector<Point> loop = finishLoop(walked, params.smooth);
            if (loop.size() > 2) {
                loops.push_back(std::move(loop));
            }
        }
    }
    return loops;
}

std::vector<Point> chaikinSmooth(std::span<const Point> loop) {
    const std::size_t n = loop.size();
    if (n < 3) {
        return {loop.begin(), loop.end()};
    }
    std::vector<Point> out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = loop[i];
        const Point b = loop[(i + 1) % n];
        out.push_back(a * 0.75 + b * 0.25);
        out.push_back(a * 0.25 + b * 0.75);
    }
    return out;
}

namespace {

// The working memory of a simplification, kept between the many loops of a trace.
struct SimplifyScratch {
    std::vector<std::uint8_t> keep;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::vector<double> squares;
};

// Marks in `scratch.keep` the points that Douglas–Peucker keeps of the `n` points `at(i)`.
template <class At>
void markSimplified(std::size_t n, const At& at, double tolerance, SimplifyScratch& scratch) {
    std::vector<std::uint8_t>& keep = scratch.keep;
    if (n <= 2 || !(tolerance > 0)) {
        keep.assign(n, 1);
        return;
    }
    keep.assign(n, 0);
    keep[0] = keep[n - 1] = 1;
    std::vector<std::pair<std::size_t, std::size_t>>& ranges = scratch.ranges;
    ranges.assign(1, {0, n - 1});
    while (!ranges.empty()) {
        const auto [a, b] = ranges.back();
        ranges.pop_back();
        if (b - a < 2) {
            continue;
        }
        const Segment ab = segment(at(a), at(b));
        auto [offset, farDistance] = farthest(
            b - a - 1, [&](std::size_t i) { return towardSegment(at(a + 1 + i), ab); },
            scratch.squares, tolerance);
        const std::size_t far = a + 1 + offset;
        if (farDistance > tolerance) {
            keep[far] = 1;
            ranges.emplace_back(a, far);
            ranges.emplace_back(far, b);
        }
    }
}

}  // namespace

std::vector<std::size_t> simplifiedIndices(std::span<const Point> points, double tolerance) {
    SimplifyScratch scratch;
    markSimplified(
        points.size(), [&points](std::size_t i) { return points[i]; }, tolerance, scratch);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (scratch.keep[i] != 0) {
            out.push_back(i);
        }
    }
    return out;
}

std::vector<Point> simplifyPolyline(std::span<const Point> points, double tolerance) {
    std::vector<Point> out;
    for (const std::size_t i : simplifiedIndices(points, tolerance)) {
        out.push_back(points[i]);
    }
    return out;
}

std::vector<Point> simplifyLoop(std::span<const Point> loop, double tolerance) {
    const std::size_t n = loop.size();
    if (n < 5) {
        return {loop.begin(), loop.end()};
    }
    // Both halves simplified in place, the second read on round to the first point; a trace
    // calls this for every loop, so the working memory stays with the thread.
    thread_local std::array<SimplifyScratch, 2> halves;
    const std::size_t found =
        farthest(
            n - 1, [&loop](std::size_t i) { return loop[i + 1] - loop[0]; }, halves[0].squares)
            .first;
    const std::size_t far = found < n - 1 ? found + 1 : 0;
    const std::size_t second = n - far + 1;
    markSimplified(
        far + 1, [&loop](std::size_t i) { return loop[i]; }, tolerance, halves[0]);
    markSimplified(
        second, [&loop, far, n](std::size_t i) { return far + i < n ? loop[far + i] : loop[0]; },
        tolerance, halves[1]);
    const std::vector<std::uint8_t>& first = halves[0].keep;
    const std::vector<std::uint8_t>& rest = halves[1].keep;
    // The far point comes with the second half, whose last (the first point) is not repeated.
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(std::count(first.begin(), first.end() - 1, 1) +
                                         std::count(rest.begin(), rest.end() - 1, 1)));
    for (std::size_t i = 0; i < far; ++i) {
        if (first[i] != 0) {
            out.push_back(loop[i]);
        }
    }
    for (std::size_t i = 0; i + 1 < second; ++i) {
        if (rest[i] != 0) {
            out.push_back(loop[far + i]);
        }
    }
    return out;
}

}  // namespace pelkor::VectorOps
