// region_offset.cpp - Regions grown or shrunk by a distance, and open polylines stroked into
// regions.
#include "geometry/regions/region_offset.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/regions/clipper_paths.h"

namespace pelkor {

namespace {

constexpr double kArcToleranceUnits = kOffsetArcToleranceMm * ClipperPaths::kUnitsPerMm;

// Straight steps of a half circle of `radius` units that keep within the arc tolerance.
int halfCircleSteps(double radius) {
    if (!(radius > kArcToleranceUnits)) {
        return 2;
    }
    const double full = std::ceil(std::numbers::pi / std::acos(1 - kArcToleranceUnits / radius));
    return std::max(2, static_cast<int>(std::min(full, 100000.0)) / 2);
}

// Clipper has no bevel join, and past the miter limit it squares a corner off where a pen
// would bevel it, so mitred and bevelled outlines are drawn here the way Clipper draws its own:
// every polygon is walked with its edges moved out along their normals (to the right of the
// walk, so outward for the counter-clockwise outer boundaries and into the clockwise holes). A
// corner that turns away from the offset gets its join: the meeting point of the two moved
// edges (a miter, while that lies within the limit) or the chord between them (a bevel); a
// corner that turns towards it gets a small loop through the vertex itself. Uniting the raw
// outlines under the positive fill rule then keeps exactly the grown or shrunk region, the
// loops and any part where a shape is used up cancelling out. An open polyline is walked there
// and back, with a half circle at each turn-around: its round caps.
class CornerOutline {
  public:
    CornerOutline(double delta, OffsetJoin join)
        : delta_(delta), miter_(join == OffsetJoin::Miter) {}

    void addClosed(std::vector<Point> pts) {
        pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
        while (pts.size() > 1 && pts.front() == pts.back()) {
            pts.pop_back();
        }
        if (pts.size() >= 3) {
            addRing(pts, false);
        }
    }

    void addOpen(std::vector<Point> pts) {
        pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
        if (pts.empty()) {
            return;
        }
        if (pts.size() == 1) {
            addDisc(pts[0]);
            return;
        }
        std::vector<Point> ring = pts;
        ring.insert(ring.end(), pts.rbegin() + 1, pts.rend() - 1);
        addRing(ring, true);
    }

    Region united() const {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(raw_, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
        return Region(std::move(out));
    }

  private:
    static Point rightNormal(Point a, Point b) {
        const Point d = b - a;
        const double len = length(d);
        return {d.y / len, -d.x / len};
    }

    // A ring of distinct neighbours; with `turnArounds` its first point and its middle one
    // (index n / 2) are the ends of an open polyline walked there and back.
    void addRing(const std::vector<Point>& ring, bool turnArounds) {
        const std::size_t n = ring.size();
        std::vector<Point> normals(n);
        for (std::size_t i = 0; i < n; ++i) {
            normals[i] = rightNormal(ring[i], ring[(i + 1) % n]);
        }
        out_.clear();
        for (std::size_t j = 0; j < n; ++j) {
            const Point v = ring[j];
            const Point nk = normals[(j + n - 1) % n];
            const Point nj = normals[j];
            if (turnArounds && (j == 0 || j == n / 2)) {
                addCap(v, nk);
                continue;
            }
            if (cross(nk, nj) * delta_ < 0) {
                push(v + nk * delta_);
                push(v);
                push(v + nj * delta_);
                continue;
            }
            // The miter point lies δ / cos(turn / 2) from the vertex; within the limit while
            // 1 + cos(turn) ≥ 2 / limit².
            const double r = 1 + dot(nk, nj);
            if (miter_ && r >= kMinMiterR) {
                push(v + (nk + nj) * (delta_ / r));
            } else {
                push(v + nk * delta_);
                push(v + nj * delta_);
            }
        }
        raw_.push_back(std::move(out_));
        out_ = {};
    }

    // Half a circle around an end, from the side of the incoming edge turning left.
    void addCap(Point end, Point normal) {
        const int steps = halfCircleSteps(std::abs(delta_));
        const double start = std::atan2(normal.y, normal.x);
        for (int i = 0; i <= steps; ++i) {
            const double angle = start + std::numbers::pi * i / steps;
            push(end + Point{std::cos(angle), std::sin(angle)} * delta_);
        }
    }

    void addDisc(Point c) {
        const int steps = 2 * halfCircleSteps(std::abs(delta_));
        out_.clear();
        for (int i = 0; i < steps; ++i) {
            const double angle = 2 * std::numbers::pi * i / steps;
            push(c + Point{std::cos(angle), std::sin(angle)} * std::abs(delta_));
        }
        raw_.push_back(std::move(out_));
        out_ = {};
    }

    void push(Point p) { out_.emplace_back(std::llround(p.x), std::llround(p.y)); }

    static constexpr double kMinMiterR = 2 / (kOffsetMiterLimit * kOffsetMiterLimit);

    double delta_;
    bool miter_;
    ClipperLib::Path out_;
    ClipperLib::Paths raw_;
};

std::vector<Point> unitPoints(const ClipperLib::Path& path) {
    std::vector<Point> out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        out.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
    }
    return out;
}

}  // namespace

OffsetJoin offsetJoinFromText(std::string_view join) {
    if (join == "miter") {
        return OffsetJoin::Miter;
    }
    if (join == "bevel") {
        return OffsetJoin::Bevel;
    }
    return OffsetJoin::Round;
}

Region offsetRegion(const Region& region, double distanceMm, OffsetJoin join) {
    const double delta = distanceMm * ClipperPaths::kUnitsPerMm;
    if (join == OffsetJoin::Round) {
        ClipperLib::ClipperOffset offset(kOffsetMiterLimit, kArcToleranceUnits);
        offset.AddPaths(region.polygons(), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        offset.Execute(out, delta);
        return Region(std::move(out));
    }
    CornerOutline outline(delta, join);
    for (const ClipperLib::Path& polygon : region.polygons()) {
        outline.addClosed(unitPoints(polygon));
    }
    return outline.united();
}

std::optional<Region> strokeOpenContours(std::span<const VectorOps::Contour> contours,
                                         double halfWidthMm, OffsetJoin join) {
    ClipperLib::Paths paths;
    for (const VectorOps::Contour& contour : contours) {
        auto path = ClipperPaths::toClipper(contour.pts);
        if (!path) {
            return std::nullopt;
        }
        if (!path->empty()) {
            paths.push_back(std::move(*path));
        }
    }
    const double half = halfWidthMm * ClipperPaths::kUnitsPerMm;
    if (join == OffsetJoin::Round) {
        ClipperLib::ClipperOffset offset(kOffsetMiterLimit, kArcToleranceUnits);
        offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etOpenRound);
        ClipperLib::Paths out;
        offset.Execute(out, half);
        return Region(std::move(out));
    }
    CornerOutline outline(half, join);
    for (const ClipperLib::Path& path : paths) {
        outline.addOpen(unitPoints(path));
    }
    return outline.united();
}

}  // namespace pelkor
