// bezier_edit.cpp - Scaling, skewing and baking of point-based elements with Bézier data.
#include "geometry/shapes/bezier_edit.h"

#include <cmath>
#include <utility>

#include "geometry/shapes/bezier_flatten.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor::VectorOps {

namespace {

// Moves the anchor, and each handle whose two coordinates are present.
template <typename F>
void mapPoint(PointF& p, F&& f) {
    // Handles are stored as positions of their own, not as offsets from the anchor, so f applies
    // to them exactly as it does to the anchor, translation included.
    Point a = f(Point{p.x, p.y});
    p.x = a.x;
    p.y = a.y;
    if (p.ix && p.iy) {
        Point h = f(Point{*p.ix, *p.iy});
        p.ix = h.x;
        p.iy = h.y;
    }
    if (p.ox && p.oy) {
        Point h = f(Point{*p.ox, *p.oy});
        p.ox = h.x;
        p.oy = h.y;
    }
}

template <typename F>
void mapLists(std::vector<std::vector<PointF>>& lists, F&& f) {
    for (auto& list : lists) {
        for (PointF& p : list) {
            mapPoint(p, f);
        }
    }
}

// Applies f to the Bézier data when it agrees with the points (and rebuilds them), otherwise
// to the points and sub-paths themselves.
template <typename F>
void mapGeometry(DesignElement& e, F&& f) {
    // The test has to run before anything moves, because it compares the Bézier data with the
    // points as they stand. Moving either one first would make the two disagree.
    if (bezMatchesPoints(e)) {
        mapLists(*e.bez, f);
        rebuildFromBez(e);
        return;
    }
    if (e.points) {
        for (PointF& p : *e.points) {
            mapPoint(p, f);
        }
    }
    if (e.paths) {
        mapLists(*e.paths, f);
    }
}

std::vector<PointF> plainPoints(const std::vector<Point>& pts) {
    std::vector<PointF> out;
    // One slot more than needed, for the closing point that bakeTransform may append.
    out.reserve(pts.size() + 1);
    for (Point p : pts) {
        out.push_back(PointF{p.x, p.y, {}, {}, {}, {}});
    }
    return out;
}

}  // namespace

// Flattens the Bézier data afresh on each call and compares the result with the stored points, so
// no flag has to record who edited what: a change to the points alone shows up as a mismatch. The
// cost is a full flattening per call.
bool bezMatchesPoints(const DesignElement& e) {
    if (!e.bez || e.bez->empty()) {
        return false;
    }
    const auto& bez = *e.bez;
    if (e.type == "path") {
        if (!e.paths || e.paths->size() != bez.size()) {
            return false;
        }
        for (std::size_t i = 0; i < bez.size(); ++i) {
            if (!pointsNearlyEqual(flattenBez(bez[i], true), (*e.paths)[i])) {
                return false;
            }
        }
        return true;
    }
    if (e.type == "polyline" || e.type == "draw") {
        return bez.size() == 1 && e.points &&
               pointsNearlyEqual(flattenBez(bez[0], false), *e.points);
    }
    return false;
}

void scaleBez(DesignElement& element, double ax, double ay, double sx, double sy) {
    mapGeometry(element, [&](Point p) {
        // The anchor point (ax, ay) stays where it is. With ax = 10 and sx = 2, x = 15 goes to (15
        // − 10)·2 + 10 = 20. A negative factor mirrors about the anchor point.
        return Point{(p.x - ax) * sx + ax, (p.y - ay) * sy + ay};
    });
}

void applyRotateSkew(DesignElement& element, const XFrame& frame, bool horizontal, double factor,
                     double base) {
    Point centre = frame.box.center();
    mapGeometry(element, [&](Point p) {
        // Turn back about the centre of the frame, shear, then turn forward about the same centre.
        // The centre comes from the frame and not from the element, so it stays fixed while the
        // points move.
        Point q = frame.rot != 0 ? rotateAbout(p, centre, -frame.rot) : p;
        if (horizontal) {
            // Points on the base line do not move. With base 0 and factor 0.5, (2, 4) goes to (4,
            // 4). The coordinate that the shear reads is the one it leaves unchanged.
            q.x += (q.y - base) * factor;
        } else {
            q.y += (q.x - base) * factor;
        }
        return frame.rot != 0 ? rotateAbout(q, centre, frame.rot) : q;
    });
}

// Takes the first route that fits: an unturned point-based element is returned as it is, agreeing
// Bézier data is mapped so that the curves stay editable, and everything else is replaced by its
// outline contours.
std::optional<DesignElement> bakeTransform(const DesignElement& element, double curveToleranceMm) {
    const std::string& type = element.type;
    if (type == "image" || type == "barcode") {
        return std::nullopt;
    }
    bool pointBased = type == "polyline" || type == "draw" || type == "path";
    if (pointBased && element.rotation == 0 && !element.flipH && !element.flipV) {
        return element;
    }
    if (bezMatchesPoints(element)) {
        DesignElement out = element;
        // Taken from the element before any geometry moves, since the mirroring and rotation pivot
        // on the centre of its present bounds.
        Affine t = elementWorldTransform(element);
        mapLists(*out.bez, [&](Point p) { return t.map(p); });
        // The geometry now carries the turn and the mirroring. Leaving these set would apply them
        // a second time.
        out.rotation = 0;
        out.flipH = false;
        out.flipV = false;
        rebuildFromBez(out);
        return out;
    }
    std::vector<Contour> contours = outline(element, curveToleranceMm);
    if (contours.empty()) {
        return std::nullopt;
    }
    DesignElement out = element;
    out.rotation = 0;
    out.flipH = false;
    out.flipV = false;
    if (contours.size() == 1 && (type == "polyline" || type == "draw" || type == "line")) {
        const Contour& c = contours.front();
        std::vector<PointF> pts = plainPoints(c.pts);
        // A polyline has no closed flag and is read as open, so a closed contour has to repeat its
        // first point to keep its last edge: a triangle becomes four points.
        if (c.closed && !pts.empty()) {
            pts.push_back(pts.front());
        }
        out.type = type == "draw" ? "draw" : "polyline";
        out.points = std::move(pts);
        out.paths.reset();
    } else {
        std::vector<std::vector<PointF>> paths;
        paths.reserve(contours.size());
        for (const Contour& c : contours) {
            paths.push_back(plainPoints(c.pts));
        }
        out.type = "path";
        out.paths = std::move(paths);
        // The data of the former type is dropped, so that the new path is described by its
        // sub-paths.
        out.points.reset();
        out.text.reset();
        out.vt.reset();
    }
    // The contours may span a different box than the stored one, which belonged to the unturned
    // element.
    refitBounds(out);
    return out;
}

std::vector<PointF> ellipseBez(const Rect& rect, const Affine& t) {
    constexpr double k = 0.5522847498;
    double cx = rect.midX();
    double cy = rect.midY();
    double rx = rect.width / 2;
    double ry = rect.height / 2;
    // Mapping the control points is enough: an affine map of a Bézier curve is the curve of its
    // mapped control points, so t may also skew or mirror.
    auto anchor = [&](Point a, Point in, Point out) {
        Point ma = t.map(a);
        Point mi = t.map(in);
        Point mo = t.map(out);
        return PointF{ma.x, ma.y, mi.x, mi.y, mo.x, mo.y};
    };
    // Runs from the +x side over +y, −x and −y. Each handle lies k radii from its anchor along the
    // tangent, about 5.52 for a radius of 10. The first anchor is not repeated, so the list has to
    // be flattened as closed.
    return {
        anchor({cx + rx, cy}, {cx + rx, cy - k * ry}, {cx + rx, cy + k * ry}),
        anchor({cx, cy + ry}, {cx + k * rx, cy + ry}, {cx - k * rx, cy + ry}),
        anchor({cx - rx, cy}, {cx - rx, cy + k * ry}, {cx - rx, cy - k * ry}),
        anchor({cx, cy - ry}, {cx - k * rx, cy - ry}, {cx + k * rx, cy - ry}),
    };
}

std::vector<PointF> reversePoints(const std::vector<PointF>& points) {
    std::vector<PointF> out(points.rbegin(), points.rend());
    for (PointF& p : out) {
        // Walked backwards, the handle that led into an anchor leads out of it. Without the swap
        // the spans would bend differently.
        std::swap(p.ix, p.ox);
        std::swap(p.iy, p.oy);
    }
    return out;
}

}  // namespace pelkor::VectorOps
