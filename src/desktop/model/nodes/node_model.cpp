// node_model.cpp - The node lists of an element under node editing: reading them, writing them
// back, the results a commit makes of them, and the hit tests on nodes and segments.
#include "desktop/model/nodes/node_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "platform/ids.h"

namespace pelkor {

namespace {

constexpr double kClosingGap = 0.01;  // mm between the ends of a closed polyline

// Asks for 4 points so that at least 3 nodes remain once the repeated end is removed. Three points
// whose ends meet stay an open list.
bool endsMeet(const std::vector<PointF>& pts) {
    return pts.size() >= 4 && distance(anchorOf(pts.front()), anchorOf(pts.back())) <= kClosingGap;
}

std::vector<PointF> withoutHandles(const std::vector<PointF>& pts) {
    std::vector<PointF> out;
    out.reserve(pts.size());
    for (const PointF& p : pts) {
        out.push_back(plainNode(anchorOf(p)));
    }
    return out;
}

// One complete handle in one list is enough: the element is then written with `bez` for all its
// lists.
bool carriesCurves(const std::vector<NodeContour>& lists) {
    return std::ranges::any_of(lists, [](const NodeContour& l) {
        return std::ranges::any_of(l.pts, [](const PointF& p) { return hasHandles(p); });
    });
}

// The pointer leads into the project's own elements, so it holds only until that container
// changes. Null when no element has the id.
DesignElement* elementWithId(Project& project, const std::string& id) {
    for (DesignElement& e : project.elements) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

// Whether the point lies within `tolerance` of the box of the segment's control points.
bool nearControlBox(const PointF& start, const PointF& end, Point point, double tolerance) {
    // A missing handle coordinate falls back to its anchor, which lies in the box anyway.
    const double xs[] = {start.x, start.ox.value_or(start.x), end.ix.value_or(end.x), end.x};
    const double ys[] = {start.y, start.oy.value_or(start.y), end.iy.value_or(end.y), end.y};
    const auto [x0, x1] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [y0, y1] = std::minmax_element(std::begin(ys), std::end(ys));
    return point.x >= *x0 - tolerance && point.x <= *x1 + tolerance && point.y >= *y0 - tolerance &&
           point.y <= *y1 + tolerance;
}

}  // namespace

// A handle needs both coordinates; one alone counts as no handle.
bool hasInHandle(const PointF& p) {
    return p.ix && p.iy;
}

bool hasOutHandle(const PointF& p) {
    return p.ox && p.oy;
}

bool hasHandles(const PointF& p) {
    return hasInHandle(p) || hasOutHandle(p);
}

Point anchorOf(const PointF& p) {
    return {p.x, p.y};
}

PointF plainNode(Point p) {
    return {p.x, p.y, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// Only the two handles facing each other shape the segment. The start's in handle and the end's
// out handle belong to its neighbours.
bool segmentIsStraight(const PointF& start, const PointF& end) {
    return !hasOutHandle(start) && !hasInHandle(end);
}

// Handles are stored as absolute positions, so they have to move with the anchor or the curves on
// both sides would change shape.
PointF movedNode(const PointF& p, Point d) {
    PointF out = p;
    out.x += d.x;
    out.y += d.y;
    if (hasInHandle(p)) {
        *out.ix += d.x;
        *out.iy += d.y;
    }
    if (hasOutHandle(p)) {
        *out.ox += d.x;
        *out.oy += d.y;
    }
    return out;
}

// flattenCubic gives only the points between the ends, so both anchors are added here.
std::vector<Point> segmentPoints(const PointF& start, const PointF& end) {
    std::vector<Point> out{anchorOf(start)};
    for (const PointF& p : VectorOps::flattenCubic(start, end)) {
        out.push_back(anchorOf(p));
    }
    out.push_back(anchorOf(end));
    return out;
}

std::size_t minimumNodes(const NodeContour& list) {
    return list.closed ? 3 : 2;
}

// The signs are tested before the cast, so -1 is turned down and never becomes a huge index.
bool namesNode(const std::vector<NodeContour>& lists, int c, int i) {
    return c >= 0 && c < static_cast<int>(lists.size()) && i >= 0 &&
           i < static_cast<int>(lists[static_cast<std::size_t>(c)].pts.size());
}

// Reads the lists that writeNodeContours() writes. A closed polyline is stored with its first node
// repeated, which is removed here and noted as `closed`. Other element types have no node lists
// and give an empty result.
std::vector<NodeContour> nodeContours(const DesignElement& element) {
    const bool path = element.type == "path";
    if (!path && element.type != "polyline" && element.type != "draw") {
        return {};
    }
    std::vector<NodeContour> out;
    // Curves are read only when `bez` passes this check against the flattened points; otherwise
    // those points themselves become the nodes.
    if (element.bez && VectorOps::bezMatchesPoints(element)) {
        if (path) {
            for (const std::vector<PointF>& list : *element.bez) {
                out.push_back({list, true});
            }
            return out;
        }
        NodeContour list{element.bez->front(), false};
        if (endsMeet(list.pts)) {
            // The repeated end node carries the in handle of the closing segment. It has to pass
            // to the first node before the copy is gone, or the closing curve would lose that
            // handle.
            const PointF last = list.pts.back();
            list.pts.pop_back();
            list.pts.front().ix = last.ix;
            list.pts.front().iy = last.iy;
            list.closed = true;
        }
        return {list};
    }
    if (path) {
        for (std::vector<PointF> list :
             element.paths.value_or(std::vector<std::vector<PointF>>{})) {
            // A square stored as 5 points with the first repeated reads as 4 nodes. The list is
            // closed either way, since path lists have no open form.
            if (endsMeet(list)) {
                list.pop_back();
            }
            out.push_back({std::move(list), true});
        }
        return out;
    }
    NodeContour list{element.points.value_or(std::vector<PointF>{}), false};
    if (endsMeet(list.pts)) {
        list.pts.pop_back();
        list.closed = true;
    }
    return {list};
}

// Writes the node lists and brings the flattened points and bounds in line with them. A path takes
// all lists; a polyline or draw takes the first one and stores a closed list by repeating its
// first node.
void writeNodeContours(DesignElement& element, const std::vector<NodeContour>& lists) {
    const bool curves = carriesCurves(lists);
    if (element.type == "path") {
        std::vector<std::vector<PointF>> subpaths;
        for (const NodeContour& l : lists) {
            subpaths.push_back(curves ? l.pts : withoutHandles(l.pts));
        }
        if (curves) {
            element.bez = std::move(subpaths);
            VectorOps::rebuildFromBez(element);
            element.points.reset();
        } else {
            element.bez.reset();
            element.paths = std::move(subpaths);
            VectorOps::refitBounds(element);
        }
        return;
    }
    std::vector<PointF> pts = lists.empty() ? std::vector<PointF>{} : lists.front().pts;
    if (!lists.empty() && lists.front().closed && !pts.empty()) {
        // Carries only the in handle, which shapes the closing segment's end; nodeContours() gives
        // it back to the first node when reading.
        PointF closing = plainNode(anchorOf(pts.front()));
        closing.ix = pts.front().ix;
        closing.iy = pts.front().iy;
        pts.push_back(closing);
    }
    if (curves) {
        element.bez = std::vector<std::vector<PointF>>{std::move(pts)};
        VectorOps::rebuildFromBez(element);
        element.paths.reset();
    } else {
        element.bez.reset();
        element.points = withoutHandles(pts);
        VectorOps::refitBounds(element);
    }
}

// Tells whether nodeContours() would return exactly these lists after writeNodeContours() stored
// them, without doing either. Each test below stands for something the round trip changes.
bool readsBackUnchanged(const std::string& type, const std::vector<NodeContour>& lists) {
    const bool curves = carriesCurves(lists);
    // Without curves the handle coordinates are dropped.
    const auto bare = [](const NodeContour& l) {
        return std::ranges::all_of(
            l.pts, [](const PointF& p) { return !p.ix && !p.iy && !p.ox && !p.oy; });
    };
    // Without a complete handle anywhere, half-set handle coordinates are lost in writing, so such
    // lists do not survive.
    if (!curves && !std::ranges::all_of(lists, bare)) {
        return false;
    }
    // An open list in a path would come back closed.
    if (type == "path") {
        // Flattened points read back without the repeated end of a list whose ends meet.
        return std::ranges::all_of(
            lists, [&](const NodeContour& l) { return l.closed && (curves || !endsMeet(l.pts)); });
    }
    if ((type != "polyline" && type != "draw") || lists.size() != 1) {
        return false;
    }
    const NodeContour& only = lists.front();
    // A closed list needs 3 nodes, since with the repeated end it then reaches the 4 points
    // endsMeet() asks for. An open list whose ends meet would come back closed.
    return only.closed ? only.pts.size() >= 3 : !endsMeet(only.pts);
}

void writeNodeContoursInProject(Project& project, const std::string& id,
                                const std::vector<NodeContour>& lists) {
    if (DesignElement* e = elementWithId(project, id)) {
        writeNodeContours(*e, lists);
    }
}

// Sorts the lists into elements: all closed ones share one path, while each open one becomes an
// element of its own. Two closed and two open lists give three elements. Lists with too few nodes
// are dropped, so the result may be empty.
std::vector<DesignElement> nodeCommitResults(const DesignElement& element,
                                             const std::vector<NodeContour>& lists) {
    std::vector<NodeContour> closed;
    std::vector<NodeContour> open;
    for (const NodeContour& l : lists) {
        if (l.pts.size() >= minimumNodes(l)) {
            (l.closed ? closed : open).push_back(l);
        }
    }
    std::vector<DesignElement> out;
    if (!closed.empty()) {
        DesignElement e = element;
        e.type = "path";
        // The copy may still hold points and curves of its former type, so they are cleared before
        // the lists are written.
        e.points.reset();
        e.bez.reset();
        writeNodeContours(e, closed);
        out.push_back(std::move(e));
    }
    for (const NodeContour& l : open) {
        DesignElement e = element;
        e.type = element.type == "draw" ? "draw" : "polyline";
        e.paths.reset();
        e.bez.reset();
        e.fill = false;
        // The first result keeps the element's id, so the edited element lives on in it; the
        // others need new ids to stay distinct.
        if (!out.empty()) {
            e.id = makeId("el");
        }
        writeNodeContours(e, {l});
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<NodeSegmentHit> nearestSegment(const DesignElement& element, Point point,
                                             double tolerance) {
    return nearestSegment(nodeContours(element), point, tolerance);
}

// Measures the distance to each straight piece of each segment and keeps the nearest within the
// tolerance. On a tie the earlier piece wins.
std::optional<NodeSegmentHit> nearestSegment(const std::vector<NodeContour>& lists, Point point,
                                             double tolerance) {
    std::optional<NodeSegmentHit> best;
    double bestD = std::numeric_limits<double>::infinity();
    // Squared distances: the square root only for the hit kept.
    const double tol2 = tolerance * tolerance;
    const auto piece = [&](Point a, Point b, std::size_t c, std::size_t i, std::size_t k,
                           std::size_t pieces) {
        const Point ab = b - a;
        const double len2 = dot(ab, ab);
        // A piece with hardly any length counts as its start point, which avoids dividing by zero.
        // Clamping keeps the foot of the perpendicular between the ends.
        const double u = len2 <= 1e-12 ? 0 : std::clamp(dot(point - a, ab) / len2, 0.0, 1.0);
        const Point near = a + u * ab;
        const Point d = point - near;
        const double d2 = dot(d, d);
        // A NaN distance would slip through both comparisons, as they are false for it, so it is
        // turned away first.
        if (!std::isfinite(d2) || d2 > tol2 || d2 >= bestD) {
            return;
        }
        bestD = d2;
        // The last value is the position along the whole segment, with each piece taken as an
        // equal share. Halfway along the third of 8 pieces gives (2 + 0.5) / 8 = 0.3125; a
        // straight segment is one piece and gives `u` itself.
        best = NodeSegmentHit{static_cast<int>(c), static_cast<int>(i), plainNode(near),
                              (static_cast<double>(k) + u) / static_cast<double>(pieces)};
    };
    for (std::size_t c = 0; c < lists.size(); ++c) {
        const std::vector<PointF>& pts = lists[c].pts;
        const std::size_t n = pts.size();
        const std::size_t segments = n < 2 ? 0 : (lists[c].closed ? n : n - 1);
        for (std::size_t i = 0; i < segments; ++i) {
            const PointF& start = pts[i];
            const PointF& end = pts[(i + 1) % n];
            if (segmentIsStraight(start, end)) {
                piece(anchorOf(start), anchorOf(end), c, i, 0, 1);
                continue;
            }
            // Spares flattening curves that cannot be within reach.
            if (!nearControlBox(start, end, point, tolerance)) {
                continue;  // the curve lies inside its control points' box
            }
            const std::vector<Point> poly = segmentPoints(start, end);
            for (std::size_t k = 0; k + 1 < poly.size(); ++k) {
                piece(poly[k], poly[k + 1], c, i, k, poly.size() - 1);
            }
        }
    }
    return best;
}

std::optional<NodeHit> nearestNode(const std::vector<NodeContour>& lists, Point point,
                                   double tolerance) {
    std::optional<NodeHit> best;
    double bestD = std::numeric_limits<double>::infinity();
    for (std::size_t c = 0; c < lists.size(); ++c) {
        for (std::size_t i = 0; i < lists[c].pts.size(); ++i) {
            const Point v = anchorOf(lists[c].pts[i]) - point;
            const double d = dot(v, v);  // squared
            // The limit itself still hits, and of several nodes at one place the first is
            // returned.
            if (d <= tolerance * tolerance && d < bestD) {
                bestD = d;
                best = NodeHit{static_cast<int>(c), static_cast<int>(i)};
            }
        }
    }
    return best;
}

// The reach shrinks as the zoom grows: 7 at zoom 1, 3.5 at zoom 2. A zoom below 0.01, zero
// included, counts as 0.01, so the result is at most 700.
double nodeTolerance(double zoom) {
    return 7 / std::max(zoom, 0.01);
}

// Adds a node to the segment starting at node `i` without changing its shape. A straight segment
// takes `point` and ignores `t`; a curve is cut at `t` and ignores `point`. In an open list `i`
// must not be the last node, as the end index wraps to the first. Indices that name no node change
// nothing.
void splitBezierSegment(std::vector<NodeContour>& lists, int c, int i, double t, Point point) {
    if (!namesNode(lists, c, i)) {
        return;
    }
    std::vector<PointF>& pts = lists[static_cast<std::size_t>(c)].pts;
    const std::size_t n = pts.size();
    const std::size_t si = static_cast<std::size_t>(i);
    PointF& start = pts[si];
    PointF& end = pts[(si + 1) % n];
    // For the last node of a closed list this is the end of the vector, so the new node lands
    // between the last and the first.
    const auto at = pts.begin() + static_cast<std::ptrdiff_t>(si + 1);
    if (segmentIsStraight(start, end)) {
        pts.insert(at, plainNode(point));
        return;
    }
    const Point p0 = anchorOf(start);
    const Point p3 = anchorOf(end);
    const Point p1{start.ox.value_or(p0.x), start.oy.value_or(p0.y)};
    const Point p2{end.ix.value_or(p3.x), end.iy.value_or(p3.y)};
    // De Casteljau's construction. With x values 0, 0, 10, 10 and t = 0.5, the first round gives
    // 0, 5, 10, the second 2.5 and 7.5, and the third 5: the new node stands at 5 with its handles
    // at 2.5 and 7.5.
    const Point q0 = lerp(p0, p1, t);
    const Point q1 = lerp(p1, p2, t);
    const Point q2 = lerp(p2, p3, t);
    const Point r0 = lerp(q0, q1, t);
    const Point r1 = lerp(q1, q2, t);
    const Point s = lerp(r0, r1, t);
    // Both neighbours get shortened handles, or the two halves would bulge past the old curve.
    // This must come before the insert, which can move the nodes in memory and leave `start` and
    // `end` dangling.
    start.ox = q0.x;
    start.oy = q0.y;
    end.ix = q2.x;
    end.iy = q2.y;
    pts.insert(at, PointF{s.x, s.y, r0.x, r0.y, r1.x, r1.y});
}

void insertNodeInProject(Project& project, const std::string& id, const NodeSegmentHit& hit) {
    DesignElement* e = elementWithId(project, id);
    if (e == nullptr) {
        return;
    }
    // The lists are read anew, so the hit's indices must come from the same state of the element.
    // A hit that names no node leaves the project unchanged.
    std::vector<NodeContour> lists = nodeContours(*e);
    if (!namesNode(lists, hit.c, hit.i)) {
        return;
    }
    splitBezierSegment(lists, hit.c, hit.i, hit.t, anchorOf(hit.p));
    writeNodeContours(*e, lists);
}

}  // namespace pelkor
