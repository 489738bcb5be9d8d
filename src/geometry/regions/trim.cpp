// trim.cpp - Cutting away the stretch of a contour between its two crossings nearest a picked
// place.
#include "geometry/regions/trim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/regions/holding_tabs.h"

namespace pelkor::VectorOps {

namespace {

// Compared with the bare cross product of the two directions, which grows with both lengths, so
// two very short segments count as parallel at any angle.
constexpr double kParallel = 1e-12;
constexpr double kEndSlack = 1e-9;  // crossings this far beyond a segment's ends still count
// Measured in contour parameter, segment index plus share of that segment, not in millimetres.
constexpr double kSameCrossing = 1e-6;
constexpr double kMinPieceLength = 0.05;  // mm

// A closed contour has one segment more than an open one, from the last point back to the first: 4
// points give 4 segments closed and 3 open.
int segmentCount(std::size_t n, bool closed) {
    if (n == 0) {
        return 0;
    }
    return static_cast<int>(closed ? n : n - 1);
}

// fmod keeps the sign of u, so a negative remainder is lifted by one period: wrap(-1.5, 4) is 2.5,
// and wrap(4, 4) is 0. The period must not be zero.
double wrap(double u, double period) {
    const double r = std::fmod(u, period);
    return r < 0 ? r + period : r;
}

// Where the target segment from a along d meets the segment from p along w, as the share of
// d; nothing when they are parallel or miss each other.
std::optional<double> crossingShare(Point a, Point d, Point p, Point w) {
    const double r = d.x * w.y - d.y * w.x;
    if (std::abs(r) <= kParallel) {
        return std::nullopt;
    }
    const Point ap = p - a;
    // Crossing a + t·d = p + s·w with w removes s, and with d removes t. For a = (0, 0), d = (4,
    // 0), p = (1, -1), w = (0, 2): r = 8, t = 2 / 8 = 0.25 and s = 4 / 8 = 0.5.
    const double t = (ap.x * w.y - ap.y * w.x) / r;
    const double s = (ap.x * d.y - ap.y * d.x) / r;
    const double lo = -kEndSlack;
    const double hi = 1 + kEndSlack;
    if (!(t >= lo && t <= hi && s >= lo && s <= hi)) {  // NaN misses too
        return std::nullopt;
    }
    // A hit within the slack is pulled onto the end, so segment index plus share never leaves its
    // own segment.
    return std::clamp(t, 0.0, 1.0);
}

// Gives the contour's crossings with the cutters and with itself as ascending parameters; 2.25 is
// a quarter of the way along segment 2. The caller's binary search relies on that order.
std::vector<double> crossings(std::span<const Point> p, bool closed, int segments,
                              const std::vector<Contour>& cutters) {
    const std::size_t n = p.size();
    std::vector<double> found;
    for (int h = 0; h < segments; ++h) {
        const Point a = p[static_cast<std::size_t>(h)];
        const Point d = p[static_cast<std::size_t>(h + 1) % n] - a;
        for (const Contour& cutter : cutters) {
            const std::size_t m = cutter.pts.size();
            const int cutterSegments = segmentCount(m, cutter.closed);
            for (int j = 0; j < cutterSegments; ++j) {
                const Point q = cutter.pts[static_cast<std::size_t>(j)];
                const Point w = cutter.pts[static_cast<std::size_t>(j + 1) % m] - q;
                if (auto t = crossingShare(a, d, q, w)) {
                    found.push_back(h + *t);
                }
            }
        }
        // Both orders of a pair are tried, so a self-crossing is recorded once on each of the two
        // segments that meet there.
        for (int j = 0; j < segments; ++j) {
            // Neighbouring segments share a point, which would otherwise count as a crossing at
            // every vertex.
            if (std::abs(j - h) <= 1) {
                continue;
            }
            if (closed && std::min(j, h) == 0 && std::max(j, h) == segments - 1) {
                continue;  // the closing segment and the first share the first point
            }
            const Point q = p[static_cast<std::size_t>(j)];
            const Point w = p[static_cast<std::size_t>(j + 1) % n] - q;
            if (auto t = crossingShare(a, d, q, w)) {
                found.push_back(h + *t);
            }
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<double> kept;
    // A cutter through vertex 3 is found as 2 + 1 and as 3 + 0; only the first is kept. Each value
    // is compared with the last one kept, not with its direct predecessor.
    for (double u : found) {
        if (kept.empty() || u > kept.back() + kSameCrossing) {
            kept.push_back(u);
        }
    }
    return kept;
}

}  // namespace

// The index is held to the last segment while the share is not, so u equal to the segment count
// gives that segment's end: with 3 segments, u = 3 becomes segment 2 at share 1. Values further
// outside extend the first or last segment in a straight line.
Point pointAtSegmentParameter(int segmentCount, std::span<const Point> points, double u) {
    if (points.empty()) {
        return {};
    }
    const double last = std::max(segmentCount - 1, 0);
    const double i = std::clamp(std::floor(u), 0.0, last);
    const auto index = static_cast<std::size_t>(i);
    const Point a = points[index];
    const Point b = points[(index + 1) % points.size()];
    return a + (b - a) * (u - i);
}

SegmentHit nearestSegmentParameter(int segmentCount, std::span<const Point> points, Point q) {
    SegmentHit best{0, std::numeric_limits<double>::infinity()};
    const std::size_t n = points.size();
    for (int i = 0; i < segmentCount && n > 0; ++i) {
        const Point a = points[static_cast<std::size_t>(i)];
        const Point ab = points[static_cast<std::size_t>(i + 1) % n] - a;
        const double len2 = dot(ab, ab);
        // A segment of almost no length is treated as its start point, which avoids dividing by
        // zero.
        const double t = len2 <= 1e-12 ? 0 : std::clamp(dot(q - a, ab) / len2, 0.0, 1.0);
        const double d = distance(q, a + ab * t);
        // Strictly less, so the earliest segment wins a tie; the first point of a closed contour
        // comes out as 0, not as the segment count.
        if (d < best.distance) {
            best = {i + t, d};
        }
    }
    return best;
}

// An empty optional means there is nothing to cut at, while an empty list means the whole open
// contour goes, as when its only crossings are at its two ends.
std::optional<std::vector<std::vector<Point>>> trimRemainder(std::span<const Point> points,
                                                             bool closed,
                                                             const std::vector<Contour>& cutters,
                                                             Point picked) {
    const std::size_t n = points.size();
    const int s = segmentCount(n, closed);
    if (s <= 0) {
        return std::nullopt;
    }
    const double segs = s;
    const double u0 = nearestSegmentParameter(s, points, picked).u;
    const std::vector<double> cuts = crossings(points, closed, s, cutters);
    auto at = [&](double u) { return pointAtSegmentParameter(s, points, u); };

    // The last crossing at or before the picked place and the first one after it.
    auto after = std::upper_bound(cuts.begin(), cuts.end(), u0);
    const bool hasBefore = after != cuts.begin();
    const bool hasAfter = after != cuts.end();

    std::vector<std::vector<Point>> pieces;
    if (closed) {
        // A single crossing does not split a loop into two stretches.
        if (cuts.size() < 2) {
            return std::nullopt;
        }
        // A missing neighbour is taken from the other side of the start, one lap away. With 4
        // segments, crossings at 0.5 and 2.5 and a pick at 3.2, lo is 2.5 and hi is 0.5 + 4 = 4.5.
        const double lo = hasBefore ? *(after - 1) : cuts.back() - segs;
        const double hi = hasAfter ? *after : cuts.front() + segs;
        std::vector<Point> piece{at(wrap(hi, segs))};
        // What stays runs from hi onward to lo one lap later. In that example v takes 5 and 6,
        // which are points 1 and 2, between the ends at 0.5 and 2.5. Starting past floor(hi) and
        // stopping short of the end keeps a vertex that is itself a crossing from appearing twice.
        for (double v = std::floor(hi) + 1; v < lo + segs - kEndSlack; ++v) {
            piece.push_back(points[static_cast<std::size_t>(wrap(v, static_cast<double>(n)))]);
        }
        // lo + S lies past the last segment when lo > 0; there it is the point at lo.
        piece.push_back(at(lo > 0 ? lo : lo + segs));
        pieces.push_back(std::move(piece));
        return pieces;
    }
    if (cuts.empty()) {
        return std::nullopt;
    }
    // Without a crossing on one side, the cut reaches that end of the contour and no piece is left
    // there.
    const double lo = hasBefore ? *(after - 1) : 0;
    const double hi = hasAfter ? *after : segs;
    if (lo > kSameCrossing) {
        std::vector<Point> piece{at(0)};
        for (std::size_t v = 1; static_cast<double>(v) < lo - kEndSlack; ++v) {
            piece.push_back(points[v]);
        }
        piece.push_back(at(lo));
        pieces.push_back(std::move(piece));
    }
    if (hi < segs - kSameCrossing) {
        std::vector<Point> piece{at(wrap(hi, segs))};
        for (double v = std::floor(hi) + 1; v < segs - kEndSlack; ++v) {
            piece.push_back(points[static_cast<std::size_t>(v)]);
        }
        piece.push_back(at(segs));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Works backwards from the pieces by projecting their ends onto the contour. It relies on the
// order trimRemainder builds: the closed piece starts where the removed stretch ends, and of two
// open pieces the one before the cut comes first.
std::optional<std::pair<double, double>> trimRemovedInterval(
    std::span<const Point> points, bool closed, const std::vector<std::vector<Point>>& pieces) {
    const std::size_t n = points.size();
    if (closed) {
        if (pieces.empty() || pieces.front().empty()) {
            return std::nullopt;
        }
        const int s = segmentCount(n, true);
        double g = nearestSegmentParameter(s, points, pieces.front().back()).u;
        double l = nearestSegmentParameter(s, points, pieces.front().front()).u;
        const auto period = static_cast<double>(n);
        // A removed stretch that passes the first point gets an end beyond the period: 2.5 and 0.5
        // on 4 points become 2.5 to 4.5.
        if (g >= l) {
            l += period;
        }
        if (g >= period) {
            g -= period;
            l -= period;
        }
        return std::pair{g, l};
    }
    const int s = segmentCount(n, false);
    auto param = [&](Point q) { return nearestSegmentParameter(s, points, q).u; };
    std::vector<const std::vector<Point>*> nonEmpty;
    for (const auto& piece : pieces) {
        if (!piece.empty()) {
            nonEmpty.push_back(&piece);
        }
    }
    if (nonEmpty.empty()) {
        return std::pair{0.0, static_cast<double>(s)};
    }
    if (nonEmpty.size() >= 2) {
        return std::pair{param(nonEmpty[0]->back()), param(nonEmpty[1]->front())};
    }
    const double f = param(nonEmpty[0]->front());
    const double g = param(nonEmpty[0]->back());
    // A lone piece that begins at the contour's start means the tail was removed; otherwise the
    // head was.
    if (f < kSameCrossing) {
        return std::pair{g, static_cast<double>(s)};
    }
    return std::pair{0.0, f};
}

std::optional<TrimResult> trimPiece(std::span<const Point> points, bool closed,
                                    const std::vector<Contour>& cutters, Point picked) {
    auto pieces = trimRemainder(points, closed, cutters, picked);
    if (!pieces) {
        return std::nullopt;
    }
    TrimResult result;
    // This must come before the loop below, which moves the pieces away and drops short ones; with
    // one of two open pieces gone, the interval would stretch to the contour's end.
    if (auto interval = trimRemovedInterval(points, closed, *pieces)) {
        const std::size_t n = points.size();
        const int s = segmentCount(n, closed);
        const double segs = s;
        auto at = [&](double u) { return pointAtSegmentParameter(s, points, u); };
        const auto [start, end] = *interval;
        // The lower bound of 1 keeps the period from being zero.
        result.removed.push_back(at(wrap(start, std::max(segs, 1.0))));
        // For 2.5 to 4.5 on a closed contour of 4 points, v takes 3 and 4, giving points 3 and 0,
        // and the end is read at 0.5.
        for (double v = std::floor(start) + 1; v < end - kEndSlack; ++v) {
            result.removed.push_back(
                points[static_cast<std::size_t>(wrap(v, static_cast<double>(n)))]);
        }
        result.removed.push_back(at(end > segs ? end - segs : end));
    }
    for (auto& piece : *pieces) {
        // Scraps are left out of the remaining pieces without being added to the removed stretch,
        // so `remaining` can be empty even after a successful trim.
        if (piece.size() > 1 && contourLength(piece) >= kMinPieceLength) {
            result.remaining.push_back(std::move(piece));
        }
    }
    return result;
}

}  // namespace pelkor::VectorOps
