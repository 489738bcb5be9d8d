// outline_hull.cpp - Andrew's monotone chain over points rounded to hundredths of a millimetre.
#include "desktop/model/job/outline_hull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Finds the corners for tracing a frame around a design, checks them against the bed and writes
// the move to a corner. Points are first rounded, sorted and stripped of duplicates, which the
// hull pass relies on. That pass then walks them forwards and backwards, using the sign of this
// cross product to tell a left turn (positive) from a right turn or a straight line.
double cross(const Point& a, const Point& b, const Point& p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Must give the same order as the packed keys, since the hull pass takes points from either path.
constexpr auto before = [](const Point& a, const Point& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
};

// The rounded hundredths of the finite points, sorted by x, then y, each point once.
std::vector<Point> sortedGridPoints(std::span<const Point> points) {
    // Whole hundredths within 32 bits pack into one key whose order is that of x, then y, which
    // sorts several times faster than pairs of doubles.
    constexpr double kReach = 2147483647.0;
    std::vector<std::uint64_t> keys;
    keys.reserve(points.size());
    bool packed = true;
    for (const Point& p : points) {
        const double x = std::round(p.x * 100);
        const double y = std::round(p.y * 100);
        // Has to come before the integer casts, because converting an infinity or NaN to an
        // integer is undefined.
        if (!std::isfinite(x) || !std::isfinite(y)) {
            continue;
        }
        // One coordinate beyond about 21,474,836 mm sends the whole set to the slower path, which
        // starts again from the input.
        if (std::abs(x) > kReach || std::abs(y) > kReach) {
            packed = false;
            break;
        }
        // Adding 2^31 makes negative values sort below positive ones as unsigned numbers: -1.00 mm
        // becomes -100, then 2147483548, and 0 becomes 2147483648.
        const auto ux = static_cast<std::uint64_t>(static_cast<std::int64_t>(x) + 2147483648LL);
        const auto uy = static_cast<std::uint64_t>(static_cast<std::int64_t>(y) + 2147483648LL);
        keys.push_back(ux << 32 | uy);
    }
    std::vector<Point> pts;
    if (packed) {
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        pts.reserve(keys.size());
        for (const std::uint64_t key : keys) {
            const auto x = static_cast<std::int64_t>(key >> 32) - 2147483648LL;
            const auto y = static_cast<std::int64_t>(key & 0xffffffffULL) - 2147483648LL;
            pts.push_back({static_cast<double>(x) / 100, static_cast<double>(y) / 100});
        }
        return pts;
    }
    pts.reserve(points.size());
    for (const Point& p : points) {
        const double x = std::round(p.x * 100);
        const double y = std::round(p.y * 100);
        if (std::isfinite(x) && std::isfinite(y)) {
            pts.push_back({x / 100, y / 100});
        }
    }
    std::sort(pts.begin(), pts.end(), before);
    pts.erase(std::unique(pts.begin(), pts.end(),
                          [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
              pts.end());
    return pts;
}

}  // namespace

std::vector<Point> frameOutlineHull(std::span<const Point> points) {
    std::vector<Point> pts = sortedGridPoints(points);
    if (pts.size() < 3) {
        return pts;
    }
    std::vector<Point> hull;
    hull.reserve(pts.size() + 1);
    const auto chain = [&hull](auto first, auto last) {
        // Marks where this chain begins, so the second pass cannot pop corners the first has
        // settled.
        const std::size_t base = hull.size();
        for (auto it = first; it != last; ++it) {
            // Zero is popped as well, which drops points on a straight edge: for (0,0), (1,0),
            // (2,0) the product is 0 and (1,0) goes.
            while (hull.size() >= base + 2 && cross(hull[hull.size() - 2], hull.back(), *it) <= 0) {
                hull.pop_back();
            }
            hull.push_back(*it);
        }
        // The last point of each pass is the first of the other, so it is removed to appear only
        // once.
        hull.pop_back();
    };
    // The forward pass gives the lower side and the reverse pass the upper. If all points lie on
    // one line, just its two ends remain.
    chain(pts.begin(), pts.end());
    chain(pts.rbegin(), pts.rend());
    return hull;
}

bool hullOnBed(std::span<const Point> hull, double w, double h) {
    constexpr double kSlack = 0.01;
    // An empty hull passes, so a caller that needs an outline must check for one itself.
    return std::all_of(hull.begin(), hull.end(), [&](const Point& p) {
        return p.x >= -kSlack && p.x <= w + kSlack && p.y >= -kSlack && p.y <= h + kSlack;
    });
}

std::string frameMoveLine(Point p, bool isVirtual, long long feed) {
    std::string line = isVirtual ? "G90 G0 X" : "$J=G90 G21 X";
    appendFixed(line, p.x, 3);
    line += " Y";
    appendFixed(line, p.y, 3);
    // A Grbl "$J=" jog needs its own feed word; the plain G0 move is a rapid and takes none.
    if (!isVirtual) {
        line += " F" + std::to_string(feed);
    }
    return line;
}

}  // namespace pelkor
