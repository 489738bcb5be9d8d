// holding_tabs.cpp - Holding tabs along contours, contour parameters and inner contours.
#include "geometry/regions/holding_tabs.h"

#include <algorithm>
#include <cmath>

#include "geometry/regions/contour_area.h"

namespace pelkor::VectorOps {

namespace {

// Works on contours by arc length: cuts tabs out of them, converts between points and contour
// parameters, and tells which contours lie inside others. Tabs start as intervals around their
// centres, are sorted and merged, and are then read back as points together with the gaps between
// them. One prepared walk with running lengths serves all stretches of a cut. The containment
// tests stand apart and use ray crossings and signed areas.
constexpr double kMinTabWidth = 0.05;     // mm
constexpr double kMinPieceLength = 1e-6;  // mm

// A stretch in millimetres of arc length. On a closed contour it may start below 0 or end beyond
// the total length.
struct Interval {
    double start;
    double end;
};

}  // namespace

// Counts the edges that a ray to the right crosses; an odd count means inside. For a square from 0
// to 4 and the point (1, 2), the sides cross at x = 0 and x = 4, and only the latter lies to the
// right. An empty polygon skips the loop and gives false.
bool pointInPolygon(std::span<const Point> polygon, double x, double y) {
    bool inside = false;
    std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        Point pi = polygon[i];
        Point pj = polygon[j];
        // True only when the two ends differ in y, so the division below cannot be by zero.
        // Treating the ends as half-open counts a shared vertex once where the outline passes
        // through it.
        if ((y < pi.y) != (y < pj.y)) {
            double xCross = pi.x + (y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y);
            if (x < xCross) {
                inside = !inside;
            }
        }
    }
    return inside;
}

bool evenOddInside(const std::vector<std::vector<Point>>& lists, double x, double y) {
    bool inside = false;
    for (const std::vector<Point>& list : lists) {
        if (list.size() > 2 && pointInPolygon(list, x, y)) {
            // A point inside both an outline and its hole flips twice and ends up outside.
            inside = !inside;
        }
    }
    return inside;
}

// A contour is judged by its first point alone, tested against closed contours of larger area.
// This suits contours that do not cross one another.
std::vector<bool> innerContourFlags(const std::vector<Contour>& contours) {
    std::vector<double> areas;
    areas.reserve(contours.size());
    for (const Contour& c : contours) {
        areas.push_back(std::abs(signedArea(c.pts)));
    }
    std::vector<bool> flags(contours.size(), false);
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const Contour& ci = contours[i];
        if (ci.pts.empty()) {
            continue;
        }
        bool tiny = ci.pts.size() < 3;
        for (std::size_t j = 0; j < contours.size(); ++j) {
            const Contour& cj = contours[j];
            if (j == i || !cj.closed || cj.pts.size() < 3) {
                continue;
            }
            // The strict comparison keeps two equal contours from marking each other as inner. A
            // contour of fewer than 3 points has no area to compare, so a container merely needs
            // one that is not 0.
            bool candidate = tiny ? areas[j] != 0 : areas[j] > areas[i];
            if (candidate && pointInPolygon(cj.pts, ci.pts.front().x, ci.pts.front().y)) {
                flags[i] = true;
                break;
            }
        }
    }
    return flags;
}

double perimeter(std::span<const Point> points, bool closed) {
    if (points.size() < 2) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        sum += distance(points[i - 1], points[i]);
    }
    if (closed) {
        sum += distance(points.back(), points.front());
    }
    return sum;
}

double contourLength(std::span<const Point> points) {
    return perimeter(points, false);
}

namespace {

// A contour prepared for many stretches: the points to walk (a closed contour twice round, so
// that a stretch across its first point has no break) and the arc length after each segment.
class ArcWalk {
  public:
    ArcWalk(std::span<const Point> points, bool closed)
        : closed_(closed), total_(perimeter(points, closed)) {
        // Leaves the walk empty, which makes every stretch of such a contour come back empty.
        if (points.size() < 2 || !(total_ > 0)) {
            return;
        }
        // A closed contour of n points becomes 2n + 1 points: a square has 9 points and 8 segments
        // here, two full laps.
        if (closed) {
            walk_.reserve(points.size() * 2 + 1);
            walk_.insert(walk_.end(), points.begin(), points.end());
            walk_.push_back(points.front());
            walk_.insert(walk_.end(), points.begin() + 1, points.end());
            walk_.push_back(points.front());
        } else {
            walk_.assign(points.begin(), points.end());
        }
        cum_.reserve(walk_.size() - 1);
        double acc = 0;
        for (std::size_t i = 1; i < walk_.size(); ++i) {
            acc += distance(walk_[i - 1], walk_[i]);
            cum_.push_back(acc);
        }
    }

    double total() const { return total_; }

    std::vector<Point> stretch(double from, double to) const {
        std::vector<Point> out;
        if (walk_.empty()) {
            return out;
        }
        double start;
        double end;
        if (closed_) {
            // Brings the start into the first lap. On a loop of 40 mm, the stretch -1 to 1 becomes
            // 39 to 41 and runs over the first point without a break. The length is held to one
            // lap, so the end stays within the two laps stored.
            start = std::fmod(from, total_);
            if (start < 0) {
                start += total_;
            }
            end = start + std::clamp(to - from, 0.0, total_);
        } else {
            start = std::clamp(from, 0.0, total_);
            // The lower bound is the start, so a reversed request shrinks to a single position
            // instead of running backwards.
            end = std::clamp(to, start, total_);
        }
        // Every segment before the first one that reaches `start` lies wholly before it.
        auto first = std::lower_bound(cum_.begin(), cum_.end(), start);
        for (auto i = static_cast<std::size_t>(first - cum_.begin()); i < cum_.size(); ++i) {
            Point a = walk_[i];
            Point b = walk_[i + 1];
            double acc = i == 0 ? 0 : cum_[i - 1];
            double len = cum_[i] - acc;
            // Repeated points give segments without length, which would divide by zero in the
            // interpolation.
            if (len == 0) {
                continue;
            }
            // The segment's length as measured, not as the difference of two sums.
            len = distance(a, b);
            double cum = cum_[i];
            if (acc > end) {
                break;
            }
            // The first point is interpolated inside the segment that reaches the start; later
            // segments add just their ends until the one that holds the end of the stretch.
            if (out.empty()) {
                out.push_back(lerp(a, b, std::max((start - acc) / len, 0.0)));
            }
            if (end < cum) {
                out.push_back(lerp(a, b, (end - acc) / len));
                return out;
            }
            out.push_back(b);
        }
        return out;
    }

  private:
    bool closed_;
    double total_;
    std::vector<Point> walk_;
    std::vector<double> cum_;  // arc length after each segment of walk_
};

}  // namespace

std::vector<Point> subpathBetween(std::span<const Point> points, bool closed, double from,
                                  double to) {
    return ArcWalk(points, closed).stretch(from, to);
}

TabCut cutTabs(std::span<const Point> points, bool closed, std::span<const double> fractions,
               double width) {
    TabCut result;
    ArcWalk walk(points, closed);
    double total = walk.total();
    bool usable = false;
    // A normal width needs a contour longer than two tabs: 3 mm tabs need more than 6 mm. A
    // smaller width is raised to the minimum, for which the same rule gives the 0.1 mm.
    if (width >= kMinTabWidth) {
        usable = total > 2 * width;
    } else if (total > 0.1) {
        width = kMinTabWidth;
        usable = true;
    }
    if (!usable || fractions.empty()) {
        // Without tabs the contour comes back as one piece. A closed one repeats its first point,
        // because the pieces carry no closed flag.
        std::vector<Point> whole(points.begin(), points.end());
        if (closed && !whole.empty()) {
            whole.push_back(whole.front());
        }
        result.pieces.push_back(std::move(whole));
        return result;
    }

    std::vector<Interval> intervals;
    intervals.reserve(fractions.size());
    for (double f : fractions) {
        double centre = std::clamp(f, 0.0, 1.0) * total;
        Interval iv{centre - width / 2, centre + width / 2};
        // An open contour has nothing beyond its ends, so tabs are cut off there. On a closed one
        // the overhang is kept and wraps round when the stretch is read.
        if (!closed) {
            iv.start = std::clamp(iv.start, 0.0, total);
            iv.end = std::clamp(iv.end, 0.0, total);
        }
        intervals.push_back(iv);
    }
    // Merging looks at the last merged interval alone, which works only with ascending starts.
    std::stable_sort(intervals.begin(), intervals.end(),
                     [](const Interval& a, const Interval& b) { return a.start < b.start; });
    std::vector<Interval> merged;
    for (const Interval& iv : intervals) {
        // On 40 mm with 4 mm tabs, the fractions 0.5 and 0.55 give 18 to 22 and 20 to 24, which
        // merge into 18 to 24.
        if (!merged.empty() && iv.start <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, iv.end);
        } else {
            merged.push_back(iv);
        }
    }
    // A last tab that runs past the end of the loop onto the first swallows it.
    if (closed && merged.size() >= 2 && merged.front().start <= merged.back().end - total) {
        merged.back().end = std::max(merged.back().end, merged.front().end + total);
        merged.erase(merged.begin());
    }

    for (const Interval& iv : merged) {
        result.tabs.push_back(walk.stretch(iv.start, iv.end));
    }
    auto addPiece = [&](double from, double to) {
        // Tabs that touch leave no gap worth a piece. An open contour with a tab at its very start
        // or end also arrives here with length 0.
        if (to - from <= kMinPieceLength) {
            return;
        }
        std::vector<Point> piece = walk.stretch(from, to);
        if (piece.size() >= 2) {
            result.pieces.push_back(std::move(piece));
        }
    };
    if (closed) {
        for (std::size_t k = 0; k < merged.size(); ++k) {
            // The gap after the last tab runs on to the first tab one lap later: a single tab from
            // 18 to 22 on a 40 mm loop leaves the piece 22 to 58, which crosses the first point in
            // one go.
            double gapEnd =
                k + 1 < merged.size() ? merged[k + 1].start : merged.front().start + total;
            addPiece(merged[k].end, gapEnd);
        }
    } else {
        double cursor = 0;
        for (const Interval& iv : merged) {
            addPiece(cursor, iv.start);
            cursor = iv.end;
        }
        addPiece(cursor, total);
    }
    return result;
}

std::optional<Point> pointAtParameter(const std::vector<Contour>& contours, double u) {
    // The whole part of u selects the contour and the fraction is the share of its length: 2.25 is
    // a quarter of the way along the third contour.
    double k = std::floor(u);
    // The range is checked while k is still a double, and the negated test rejects NaN, so the
    // cast to an index is well defined.
    if (!(k >= 0) || k >= static_cast<double>(contours.size())) {
        return std::nullopt;
    }
    const Contour& c = contours[static_cast<std::size_t>(k)];
    double d = perimeter(c.pts, c.closed) * (u - k);
    // A tiny stretch is requested for the sake of its first point, so the position is found by the
    // same walk that cuts tabs.
    std::vector<Point> stretch = subpathBetween(c.pts, c.closed, d, d + 1e-9);
    if (stretch.empty()) {
        return std::nullopt;
    }
    return stretch.front();
}

std::optional<ContourHit> nearestParameter(const std::vector<Contour>& contours, Point p,
                                           double maxDistance) {
    std::optional<ContourHit> best;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const Contour& c = contours[i];
        std::size_t n = c.pts.size();
        if (n < 2) {
            continue;
        }
        std::size_t segments = c.closed ? n : n - 1;
        double total = perimeter(c.pts, c.closed);
        if (!(total > 0)) {
            continue;
        }
        double acc = 0;
        for (std::size_t s = 0; s < segments; ++s) {
            Point a = c.pts[s];
            Point b = c.pts[(s + 1) % n];
            Point ab = b - a;
            double len2 = dot(ab, ab);
            // Projects p onto the segment and clamps to its ends; a segment of almost no length
            // counts as its first point, which avoids dividing by zero.
            double t = len2 <= 1e-12 ? 0 : std::clamp(dot(p - a, ab) / len2, 0.0, 1.0);
            double dist = distance(p, a + ab * t);
            double len = std::sqrt(len2);
            // The strict comparison lets the earlier segment win a tie.
            if (dist <= maxDistance && (!best || dist < best->distance)) {
                // The share must stay below 1, or the end of contour 0 would give 1.0, which
                // pointAtParameter reads as the start of contour 1.
                double share = std::min((acc + t * len) / total, 0.999999);
                best = ContourHit{static_cast<double>(i) + share, dist};
            }
            acc += len;
        }
    }
    return best;
}

}  // namespace pelkor::VectorOps
