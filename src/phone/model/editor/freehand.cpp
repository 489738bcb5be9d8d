// freehand.cpp - Stroke smoothing, simplification and the eraser's disc cut.
#include "phone/model/editor/freehand.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "gcode/emit/element_points.h"
#include "geometry/shapes/element_geometry.h"
#include "platform/ids.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Cleans up a drawn stroke and cuts strokes with a round eraser. smoothStroke filters the points,
// decides whether the ends meet, rounds the corners and thins the result. eraseStrokesAt turns
// each candidate into bed points, splits them at the disc and builds new elements from what is
// left. Both paths end in simplifyStroke with the same tolerance, which also removes the extra
// samples the cut puts in. Closed strokes are held throughout as lists whose last point repeats
// the first.
constexpr double kCloseMm = 2;
constexpr double kMinClosedMm = 8;
constexpr double kTolerance = 0.03;
constexpr double kMinPieceMm = 0.2;
// Compared with a squared length, so it stands for a segment about a millionth of a millimetre
// long.
constexpr double kDegenerate = 1e-12;

PointF plain(double x, double y) {
    return PointF{x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

double dist2(const PointF& a, double x, double y) {
    const double dx = a.x - x;
    const double dy = a.y - y;
    return dx * dx + dy * dy;
}

bool finite(const PointF& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double polylineLength(const std::vector<PointF>& pts) {
    double sum = 0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        sum += std::sqrt(dist2(pts[i], pts[i - 1].x, pts[i - 1].y));
    }
    return sum;
}

// Distance from p to the segment a-b; a degenerate segment counts as the point a.
double segmentDistance(const PointF& p, const PointF& a, const PointF& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > kDegenerate)) {
        return std::sqrt(dist2(p, a.x, a.y));
    }
    // Clamping holds the nearest point on the segment: from (0, 0) to (10, 0), the point (13, 4)
    // gives 1.3, held at 1, and so a distance of 5 to the end.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::sqrt(dist2(p, a.x + t * dx, a.y + t * dy));
}

// One pass of corner cutting; a closed ring ends on its first output point.
std::vector<PointF> chaikinStroke(const std::vector<PointF>& pts, bool closed) {
    // An open stroke keeps its first and last points; a ring must come in with its first point
    // repeated at the end, or the closing side is missed. Each side gives points at a quarter and
    // three quarters: (0, 0) to (4, 0) becomes (1, 0) and (3, 0).
    if (pts.size() < 3) {
        return pts;
    }
    std::vector<PointF> out;
    out.reserve(pts.size() * 2);
    if (!closed) {
        out.push_back(pts.front());
    }
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const PointF& a = pts[i - 1];
        const PointF& b = pts[i];
        out.push_back(plain(0.75 * a.x + 0.25 * b.x, 0.75 * a.y + 0.25 * b.y));
        out.push_back(plain(0.25 * a.x + 0.75 * b.x, 0.25 * a.y + 0.75 * b.y));
    }
    // Repeating the first output point keeps the ring closed, which the second pass relies on.
    out.push_back(closed ? out.front() : pts.back());
    return out;
}

// Douglas–Peucker without recursion; on equal distances the earliest point is kept.
std::vector<PointF> simplifyStroke(const std::vector<PointF>& pts, double tolerance) {
    const std::size_t n = pts.size();
    if (n < 3) {
        return pts;
    }
    std::vector<bool> keep(n, false);
    keep.front() = keep.back() = true;
    // Each entry is a span whose two ends are kept. For a closed ring the first span starts and
    // ends on the same place, so distances are measured to that point and the farthest one splits
    // the ring.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [s, e] = stack.back();
        stack.pop_back();
        if (e - s < 2) {
            continue;
        }
        double best = -1;
        std::size_t index = s;
        for (std::size_t i = s + 1; i < e; ++i) {
            const double d = segmentDistance(pts[i], pts[s], pts[e]);
            if (d > best) {
                best = d;
                index = i;
            }
        }
        // The split point lies strictly between the ends, so both new spans are shorter and the
        // loop ends. Otherwise all points inside the span are dropped.
        if (best > tolerance) {
            keep[index] = true;
            stack.emplace_back(s, index);
            stack.emplace_back(index, e);
        }
    }
    std::vector<PointF> out;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i]) {
            out.push_back(pts[i]);
        }
    }
    return out;
}

// The pieces of the line left outside the disc; nullopt when the disc did not cut it.
std::optional<std::vector<std::vector<PointF>>> cutPolylineByCircle(const std::vector<PointF>& pts,
                                                                    bool closed, double cx,
                                                                    double cy, double r) {
    // No value means the stroke stays as it is, while an empty list means nothing of it is left;
    // the caller treats the two differently.
    if (pts.size() < 2) {
        return std::nullopt;
    }
    // Near the disc the line is sampled at most `step` apart, so a cut end lies within about one
    // step of the circle. A radius of 3 gives 0.5, a radius of 0.6 gives 0.2.
    const double step = std::clamp(r / 3, 0.05, 0.5);
    const double near = step + r;
    const double r2 = r * r;
    const auto inside = [&](const PointF& p) { return dist2(p, cx, cy) < r2; };
    const PointF centre = plain(cx, cy);
    bool touched = inside(pts.front());
    std::vector<PointF> dense{pts.front()};
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const PointF& a = pts[i - 1];
        const PointF& b = pts[i];
        if (segmentDistance(centre, a, b) < near) {
            touched = true;
            const double len = std::sqrt(dist2(b, a.x, a.y));
            // A 2 mm segment at step 0.5 gives 4 parts and so three added points, at 0.25, 0.5 and
            // 0.75; the end point is added below in either case.
            const double k = std::ceil(len / step);
            if (k >= 2) {
                const auto count = static_cast<std::size_t>(k);
                for (std::size_t j = 1; j < count; ++j) {
                    const double t = static_cast<double>(j) / k;
                    dense.push_back(plain(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)));
                }
            }
        }
        dense.push_back(b);
    }
    if (!touched) {
        return std::nullopt;
    }
    std::vector<std::vector<PointF>> runs;
    std::vector<PointF> run;
    for (const PointF& p : dense) {
        if (inside(p)) {
            if (!run.empty()) {
                runs.push_back(std::move(run));
                // A moved-from vector has no promised content, so it is cleared before the next
                // run is collected.
                run.clear();
            }
        } else {
            run.push_back(p);
        }
    }
    if (!run.empty()) {
        runs.push_back(std::move(run));
    }
    // The segment test reaches one step beyond the disc, so a line can count as touched with no
    // sample inside. One run holding all samples means nothing was cut.
    if (runs.size() == 1 && runs.front().size() == dense.size()) {
        return std::nullopt;
    }
    // A ring's list starts and ends on the same point, so its last and first runs are one stretch
    // across that seam. They are joined, leaving out the repeated point; a ring cut once elsewhere
    // thus gives one piece, not two.
    if (closed && runs.size() >= 2 && !inside(dense.front()) && !inside(dense.back())) {
        std::vector<PointF> joined = std::move(runs.back());
        runs.pop_back();
        joined.insert(joined.end(), runs.front().begin() + 1, runs.front().end());
        runs.front() = std::move(joined);
    }
    std::vector<std::vector<PointF>> pieces;
    for (const std::vector<PointF>& piece : runs) {
        // Single points and crumbs under 0.2 mm are dropped, which can leave no piece at all.
        if (piece.size() >= 2 && polylineLength(piece) >= kMinPieceMm) {
            pieces.push_back(simplifyStroke(piece, kTolerance));
        }
    }
    return pieces;
}

// The frame is fitted before `piece` is moved away. The points already include the old flips and
// rotation, so these are reset; keeping them would turn the piece a second time.
DesignElement pieceOf(const DesignElement& cut, std::vector<PointF> piece, bool first) {
    DesignElement e = Gcode::elementFittedToPoints(cut, piece);
    if (!first) {
        e.id = makeId("el");
    }
    e.type = "draw";
    e.name = "Draw";
    e.rotation = 0;
    e.fill = false;
    e.flipH = false;
    e.flipV = false;
    e.points = std::move(piece);
    return e;
}

}  // namespace

bool smoothDrawEnabled(const KeyValueStore& store) {
    const std::optional<KvValue> value = store.get(kSmoothDrawKey);
    const bool* b = value ? std::get_if<bool>(&*value) : nullptr;
    return b == nullptr || *b;
}

SmoothedStroke smoothStroke(std::vector<PointF> points, bool smooth) {
    // This comes first because one non-finite point would spoil the length and distance tests
    // below.
    std::erase_if(points, [](const PointF& p) { return !finite(p); });
    if (points.size() < 2) {
        return {std::move(points), false};
    }
    // The length limit keeps a short tick from closing just because its ends are near: 3 mm of
    // line ending 1 mm from its start stays open.
    const bool closed =
        points.size() >= 4 &&
        std::sqrt(dist2(points.back(), points.front().x, points.front().y)) <= kCloseMm &&
        polylineLength(points) >= kMinClosedMm;
    if (closed) {
        // The last point is moved exactly onto the first, as the ring form of chaikinStroke needs.
        points.back() = points.front();
    }
    if (smooth) {
        points = chaikinStroke(chaikinStroke(points, closed), closed);
    }
    std::vector<PointF> result = simplifyStroke(points, kTolerance);
    if (!closed) {
        return {std::move(result), false};
    }
    if (!(result.front() == result.back())) {
        result.push_back(result.front());
    }
    // Four points with the first repeated are three corners, the least that enclose an area. A
    // line drawn out and straight back can thin to three points and is then reported as not
    // closed.
    const bool ring = result.size() >= 4;
    return {std::move(result), ring};
}

bool isFreehand(const DesignElement& e) {
    return e.type == "draw" || (e.type == "polyline" && e.name == "Draw");
}

std::vector<PointF> elementWorldPoints(const DesignElement& e) {
    std::vector<PointF> pts;
    if (e.points) {
        for (const PointF& p : *e.points) {
            if (finite(p)) {
                pts.push_back(p);
            }
        }
    }
    // Without flips or rotation the stored points already are bed points and keep their optional
    // values; the loop below drops those.
    if ((e.rotation == 0 && !e.flipH && !e.flipV) || pts.empty()) {
        return pts;
    }
    // The box of the points themselves: the stored frame may be stale.
    const DesignElement box = Gcode::elementFittedToPoints(e, pts);
    for (PointF& p : pts) {
        const Point world = elementPointToWorld(e.flipH, e.flipV, box.x, box.y, box.w, box.h,
                                                e.rotation, {p.x, p.y});
        p = plain(world.x, world.y);
    }
    return pts;
}

bool eraseStrokesAt(std::vector<DesignElement>& elements, double x, double y, double radius) {
    bool changed = false;
    std::vector<DesignElement> out;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const DesignElement& e = elements[i];
        const bool candidate =
            e.visible && !e.locked && isFreehand(e) && e.points && e.points->size() >= 2;
        std::optional<std::vector<std::vector<PointF>>> pieces;
        if (candidate) {
            const std::vector<PointF> world = elementWorldPoints(e);
            // Only a "polyline" can be a ring here; a "draw" stroke is cut as an open line even if
            // its ends meet.
            const bool closed =
                e.type == "polyline" && world.size() >= 3 && world.front() == world.back();
            pieces = cutPolylineByCircle(world, closed, x, y, radius);
        }
        // An empty list of pieces passes this test and adds nothing below, so a stroke wholly
        // under the disc disappears from the list.
        if (!pieces) {
            if (changed) {
                out.push_back(e);
            }
            continue;
        }
        if (!changed) {
            // Only now is a new list worth building: the elements before stay as they were.
            out.reserve(elements.size() + 1);
            out.assign(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
        for (std::size_t k = 0; k < pieces->size(); ++k) {
            out.push_back(pieceOf(e, std::move((*pieces)[k]), k == 0));
        }
    }
    // The list is replaced only after the loop, because `e` refers into it until then.
    if (changed) {
        elements = std::move(out);
    }
    return changed;
}

}  // namespace pelkor
