// region_offset.cpp - Regions grown or shrunk by a distance, and open polylines stroked into
// regions.
#include "geometry/region_offset.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/clipper_paths.h"

namespace pelkor {

namespace {

// Offsets regions and strokes open polylines, with distances scaled from millimetres to Clipper's
// integer units on entry. Miter and round joins go straight to Clipper's own offsetter. Bevel
// joins collect convex pieces around the outline and unite them; for a region, the resulting band
// is then added to it or taken from it. Both routes share one arc tolerance, so curves are stepped
// to the same fineness.
constexpr double kArcToleranceUnits = kOffsetArcToleranceMm * ClipperPaths::kUnitsPerMm;

// Straight steps of a half circle of `radius` units that keep within the arc tolerance.
int halfCircleSteps(double radius) {
    // At or below the tolerance the formula has no useful angle, and a radius of 0 would divide by
    // zero. The negated test catches a NaN radius as well.
    if (!(radius > kArcToleranceUnits)) {
        return 2;
    }
    // A chord spanning twice the angle phi strays radius * (1 - cos phi) from its arc; solving for
    // phi gives the steps of a full circle. For a radius of 20 tolerances, acos(0.95) is about
    // 0.318, full is 10 and the half circle gets 5 steps. The cap of 100000 keeps the cast to int
    // in range, even when acos returns 0.
    const double full = std::ceil(std::numbers::pi / std::acos(1 - kArcToleranceUnits / radius));
    return std::max(2, static_cast<int>(std::min(full, 100000.0)) / 2);
}

// Clipper has no bevel join, so the stroke of a bevelled outline is gathered piece by piece
// (one quadrilateral per edge, one triangle on the outer side of each corner, round caps at
// open ends) and united. Every piece is convex and counter-clockwise, so the union under the
// non-zero rule covers their overlaps instead of cancelling them.
class BevelStroke {
  public:
    explicit BevelStroke(double halfWidth) : half_(halfWidth) {}

    void addPolyline(std::vector<Point> pts, bool closed) {
        // Equal neighbours must go, here and across the closing edge below, because the normals
        // and caps divide by the edge length.
        pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
        if (closed && pts.size() > 1 && pts.front() == pts.back()) {
            pts.pop_back();
        }
        const std::size_t n = pts.size();
        if (n == 0) {
            return;
        }
        // A lone point has no direction: as an open polyline it becomes a round dot, as a closed
        // one it adds nothing.
        if (n == 1) {
            if (!closed) {
                addDisc(pts[0]);
            }
            return;
        }
        // The modulo lets the indices wrap on a closed outline. With 4 points, a closed outline
        // has 4 edges and 4 corners, an open one has 3 edges and corners at points 1 and 2 only.
        const std::size_t edges = closed ? n : n - 1;
        for (std::size_t i = 0; i < edges; ++i) {
            addQuad(pts[i], pts[(i + 1) % n]);
        }
        const std::size_t first = closed ? 0 : 1;
        const std::size_t last = closed ? n : n - 1;
        for (std::size_t i = first; i < last; ++i) {
            addCorner(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n]);
        }
        if (!closed) {
            addCap(pts[0], pts[1]);
            addCap(pts[n - 1], pts[n - 2]);
        }
    }

    Region united() const {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(pieces_, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        return Region(std::move(out));
    }

  private:
    // The edge direction turned 90 degrees counter-clockwise and scaled to the half width; a and b
    // must differ.
    Point leftNormal(Point a, Point b) const {
        const Point d = b - a;
        const double len = length(d);
        return {-d.y / len * half_, d.x / len * half_};
    }

    // The shoelace sum gives the winding, and a clockwise piece is reversed before rounding to
    // integers. The quad of the edge (0, 0) to (10, 0) with half width 1 arrives as (0, 1), (10,
    // 1), (10, -1), (0, -1), which is clockwise, so it is turned round.
    void addPiece(std::vector<Point> pts) {
        double twiceArea = 0;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            twiceArea += cross(pts[j], pts[i]);
        }
        if (twiceArea < 0) {
            std::reverse(pts.begin(), pts.end());
        }
        ClipperLib::Path path;
        path.reserve(pts.size());
        for (Point p : pts) {
            path.emplace_back(std::llround(p.x), std::llround(p.y));
        }
        pieces_.push_back(std::move(path));
    }

    void addQuad(Point a, Point b) {
        const Point n = leftNormal(a, b);
        addPiece({a + n, b + n, b - n, a - n});
    }

    void addCorner(Point prev, Point v, Point next) {
        const double turn = cross(v - prev, next - v);
        if (turn == 0) {
            return;  // straight on, or doubling back: no outer side
        }
        // A positive turn bends left, so the open wedge between the two quads is on the right, at
        // minus the normals. From (0, 0) over v = (10, 0) to (10, 10) with half width 1, the
        // triangle is (10, 0), (10, -1), (11, 0).
        const Point n1 = leftNormal(prev, v);
        const Point n2 = leftNormal(v, next);
        if (turn > 0) {
            addPiece({v, v - n1, v - n2});
        } else {
            addPiece({v, v + n1, v + n2});
        }
    }

    // A half disc beyond `end`, on the side away from `inner`.
    void addCap(Point end, Point inner) {
        const Point d = end - inner;
        const double len = length(d);
        const Point u{d.x / len, d.y / len};
        const Point left{-u.y, u.x};
        const int steps = halfCircleSteps(half_);
        std::vector<Point> pts;
        pts.reserve(static_cast<std::size_t>(steps) + 1);
        for (int i = 0; i <= steps; ++i) {
            // The angle runs from the left side over the tip to the right side. The first and last
            // points coincide with the corners of the adjoining quad, so cap and edge meet without
            // a gap.
            const double theta = std::numbers::pi / 2 - std::numbers::pi * i / steps;
            pts.push_back(end + (u * std::cos(theta) + left * std::sin(theta)) * half_);
        }
        addPiece(std::move(pts));
    }

    void addDisc(Point c) {
        const int steps = 2 * halfCircleSteps(half_);
        std::vector<Point> pts;
        pts.reserve(static_cast<std::size_t>(steps));
        for (int i = 0; i < steps; ++i) {
            const double theta = 2 * std::numbers::pi * i / steps;
            pts.push_back(c + Point{std::cos(theta), std::sin(theta)} * half_);
        }
        addPiece(std::move(pts));
    }

    double half_;
    ClipperLib::Paths pieces_;
};

// Changes the number type but not the scale: the points stay in Clipper units, as the half width
// of the stroke does.
std::vector<Point> unitPoints(const ClipperLib::Path& path) {
    std::vector<Point> out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        out.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
    }
    return out;
}

// Both callers handle Bevel before they get here, so the fallback to round stands for Round alone.
ClipperLib::JoinType clipperJoin(OffsetJoin join) {
    return join == OffsetJoin::Miter ? ClipperLib::jtMiter : ClipperLib::jtRound;
}

}  // namespace

OffsetJoin offsetJoinFromText(std::string_view join) {
    if (join == "miter") {
        return OffsetJoin::Miter;
    }
    if (join == "bevel") {
        return OffsetJoin::Bevel;
    }
    // The words are compared exactly, case included; one that matches neither becomes a round
    // join.
    return OffsetJoin::Round;
}

Region offsetRegion(const Region& region, double distanceMm, OffsetJoin join) {
    const double delta = distanceMm * ClipperPaths::kUnitsPerMm;
    if (join != OffsetJoin::Bevel) {
        ClipperLib::ClipperOffset offset(kOffsetMiterLimit, kArcToleranceUnits);
        offset.AddPaths(region.polygons(), clipperJoin(join), ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        offset.Execute(out, delta);
        return Region(std::move(out));
    }
    // The stroke reaches the distance to both sides of the outline, so its sign matters only
    // afterwards. Shrinking a 10 mm square by 1 mm subtracts a band that reaches 1 mm inwards and
    // leaves an 8 mm square.
    BevelStroke stroke(std::abs(delta));
    for (const ClipperLib::Path& polygon : region.polygons()) {
        stroke.addPolyline(unitPoints(polygon), true);
    }
    const Region outline = stroke.united();
    if (delta > 0) {
        return unite(region, outline);
    }
    return subtract(region, std::span(&outline, 1));
}

std::optional<Region> strokeOpenContours(std::span<const VectorOps::Contour> contours,
                                         double halfWidthMm, OffsetJoin join) {
    ClipperLib::Paths paths;
    for (const VectorOps::Contour& contour : contours) {
        auto path = ClipperPaths::toClipper(contour.pts);
        if (!path) {
            // One contour that cannot be converted fails the whole call, so the caller does not
            // get a stroke with parts left out.
            return std::nullopt;
        }
        if (!path->empty()) {
            paths.push_back(std::move(*path));
        }
    }
    const double half = halfWidthMm * ClipperPaths::kUnitsPerMm;
    if (join != OffsetJoin::Bevel) {
        ClipperLib::ClipperOffset offset(kOffsetMiterLimit, kArcToleranceUnits);
        // Round ends match the caps that the bevel route builds. The closed flag of a contour is
        // not read: its points are stroked from first to last, without a closing edge.
        offset.AddPaths(paths, clipperJoin(join), ClipperLib::etOpenRound);
        ClipperLib::Paths out;
        offset.Execute(out, half);
        return Region(std::move(out));
    }
    BevelStroke stroke(half);
    for (const ClipperLib::Path& path : paths) {
        stroke.addPolyline(unitPoints(path), false);
    }
    return stroke.united();
}

}  // namespace pelkor
