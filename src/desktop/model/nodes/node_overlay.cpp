// node_overlay.cpp - The node editor's part of the tool overlay, its fixed part kept between
// frames.
#include "desktop/model/nodes/node_overlay.h"

#include <utility>

#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/model/select/tool_overlay.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

// Turns the node lists of the edited element into shapes in view points, split so that moving
// highlighted nodes rebuilds little. nodeOverlayDrawing gives each node its role bits through
// rolesOf, takes the part between unhighlighted nodes from NodeOverlayCache and builds the rest
// anew on each call. outlineRuns serves both halves with opposite predicates, so a segment lands
// in exactly one of them. Roles are indexed by the same list and node numbers as the lists,
// without a check, so both must have the same shape.
constexpr Rgba kHandleBlue{0.1, 0.6, 0.85};
constexpr double kHandleDot = 7;  // diameter
constexpr double kOutlineWidth = 1.5;
constexpr std::uint8_t kHighlighted = 1;
constexpr std::uint8_t kSelected = 2;

OverlayShape stroke(Rgba color, double width) {
    OverlayShape s;
    s.color = color;
    s.width = width;
    return s;
}

// Drops points closer than a quarter view point to the last one kept (never the last point):
// a dense path draws the same, at a fraction of the stroking work.
std::vector<Point> thinned(std::vector<Point> line) {
    // Squared, to compare with dot(d, d) without a square root.
    constexpr double kMinStep2 = 0.25 * 0.25;
    if (line.size() < 3) {
        return line;
    }
    // `kept` is both the count and the next write position. It never passes i, so compacting in
    // place overwrites no point still to be read. With x at 0, 0.1, 0.2, 0.3 and 0.35, the squared
    // steps from 0 are 0.01, 0.04 and 0.09; only 0.3 reaches 0.0625, and the result is 0, 0.3,
    // 0.35.
    std::size_t kept = 1;
    for (std::size_t i = 1; i + 1 < line.size(); ++i) {
        const Point d = line[i] - line[kept - 1];
        if (dot(d, d) >= kMinStep2) {
            line[kept++] = line[i];
        }
    }
    // The end goes in whatever its distance, so that the line still reaches its last node.
    line[kept++] = line.back();
    line.resize(kept);
    return line;
}

// The outline of the segments that `take` accepts (by the roles of their two nodes), each run of
// neighbouring segments as one line.
template <class Take>
void outlineRuns(OverlayShape& shape, const MacWS& ws, const std::vector<NodeContour>& lists,
                 const NodeRoles& roles, Take take) {
    for (std::size_t c = 0; c < lists.size(); ++c) {
        const std::vector<PointF>& pts = lists[c].pts;
        const std::size_t n = pts.size();
        if (n < 2) {
            continue;
        }
        // Four nodes make four segments when closed, the last from node 3 to (3 + 1) % 4 = 0, and
        // three when open.
        const std::size_t segments = lists[c].closed ? n : n - 1;
        std::vector<Point> line;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t j = (i + 1) % n;
            // A refused segment ends the current run; the next accepted one starts a new line at
            // its own first node.
            if (!take(roles[c][i], roles[c][j])) {
                if (line.size() >= 2) {
                    shape.lines.push_back(thinned(std::move(line)));
                }
                // A moved-from vector has no promised content, so it is emptied before reuse.
                line.clear();
                continue;
            }
            // Only the first segment of a run adds its start; later ones go on from the point
            // where the line ends.
            if (line.empty()) {
                line.push_back(ws.toView(anchorOf(pts[i])));
            }
            appendSegmentCurve(pts[i], pts[j], line, ws);
        }
        // Stores the run that lasts to the final segment. Runs are not joined across the start of
        // a closed list: with only segments 1 and 2 of four refused, segments 3 and 0 become two
        // lines that meet at node 0.
        if (line.size() >= 2) {
            shape.lines.push_back(thinned(std::move(line)));
        }
    }
}

// One highlighted end is enough to take a segment out of the fixed part, since moving that node
// reshapes it.
bool isFixed(std::uint8_t a, std::uint8_t b) {
    return (a & kHighlighted) == 0 && (b & kHighlighted) == 0;
}

// Starts every node at 0 and adds bits with |=, so a node both highlighted and selected ends at 3.
NodeRoles rolesOf(const std::vector<NodeContour>& lists, const MacTools& tools) {
    NodeRoles roles(lists.size());
    for (std::size_t c = 0; c < lists.size(); ++c) {
        roles[c].assign(lists[c].pts.size(), 0);
    }
    const ToolsShown& s = tools.shown();
    const auto mark = [&](const NodeRef& r, std::uint8_t role) {
        // References that name no node are skipped, which keeps the indexing in bounds.
        if (namesNode(lists, r.c, r.i)) {
            roles[static_cast<std::size_t>(r.c)][static_cast<std::size_t>(r.i)] |= role;
        }
    };
    for (const NodeRef& r : tools.highlightedNodeRefs()) {
        mark(r, kHighlighted);
    }
    for (const NodeRef& r : s.nodeMulti) {
        mark(r, kSelected);
    }
    if (s.nodeSel) {
        mark(*s.nodeSel, kSelected);
    }
    return roles;
}

}  // namespace

bool NodeOverlay::operator==(const NodeOverlay& other) const {
    // The pointer test comes first: an unchanged cache hands out the same object, and the deep
    // comparison is then spared.
    const bool sameFixed = fixed == other.fixed ||
                           (fixed != nullptr && other.fixed != nullptr && *fixed == *other.fixed);
    return sameFixed && live == other.live && handleDots == other.handleDots &&
           markers == other.markers;
}

// Compares only what the fixed part draws. Unhighlighted nodes must match whole, as their handles
// bend fixed segments; highlighted ones that are not selected only in what their marker shows;
// those with both bits not at all, which lets them be dragged without a rebuild.
bool NodeOverlayCache::holds(const MacWS& ws, const std::vector<NodeContour>& lists,
                             const NodeRoles& roles) const {
    // Two probe points stand for the view: a shift or a change of scale moves at least one of
    // them. The roles and list count are checked here too, before the loop indexes by them.
    if (fixed_ == nullptr || ws.toView({0, 0}) != origin_ || ws.toView({1, 1}) != unit_ ||
        roles != roles_ || lists.size() != lists_.size()) {
        return false;
    }
    for (std::size_t c = 0; c < lists.size(); ++c) {
        const std::vector<PointF>& now = lists[c].pts;
        const std::vector<PointF>& was = lists_[c].pts;
        // Equal node counts are needed before was[i] can be read.
        if (lists[c].closed != lists_[c].closed || now.size() != was.size()) {
            return false;
        }
        for (std::size_t i = 0; i < now.size(); ++i) {
            const std::uint8_t role = roles[c][i];
            if ((role & kHighlighted) == 0) {
                if (!(now[i] == was[i])) {
                    return false;
                }
            } else if ((role & kSelected) == 0 && (anchorOf(now[i]) != anchorOf(was[i]) ||
                                                   hasHandles(now[i]) != hasHandles(was[i]))) {
                return false;  // its marker is drawn with the fixed ones
            }
        }
    }
    return true;
}

// On a miss a new object is built instead of changing the old one, so an overlay that still holds
// the earlier pointer keeps its picture.
std::shared_ptr<const NodeOverlayFixed> NodeOverlayCache::fixed(
    const MacWS& ws, const std::vector<NodeContour>& lists, const NodeRoles& roles) {
    if (holds(ws, lists, roles)) {
        return fixed_;
    }
    auto made = std::make_shared<NodeOverlayFixed>();
    made->outline = stroke(Palette::accent, kOutlineWidth);
    outlineRuns(made->outline, ws, lists, roles, isFixed);
    for (std::size_t c = 0; c < lists.size(); ++c) {
        for (std::size_t i = 0; i < lists[c].pts.size(); ++i) {
            // Selected nodes are left out here; nodeOverlayDrawing adds their markers to its own
            // list.
            if ((roles[c][i] & kSelected) == 0) {
                const PointF& p = lists[c].pts[i];
                made->markers.push_back({ws.toView(anchorOf(p)), hasHandles(p), false});
            }
        }
    }
    // The result and everything holds() compares are replaced together; updating only some would
    // let a later call accept an outdated picture.
    fixed_ = std::move(made);
    origin_ = ws.toView({0, 0});
    unit_ = ws.toView({1, 1});
    lists_ = lists;
    roles_ = roles;
    return fixed_;
}

// Without the tool or the element, the result has a null `fixed`; otherwise `fixed` is set.
NodeOverlay nodeOverlayDrawing(const MacWS& ws, const MacTools& tools) {
    NodeOverlay out;
    if (ws.tool() != "nodes" || tools.nodeElementRef() == nullptr) {
        return out;
    }
    const ToolsShown& s = tools.shown();
    const std::vector<NodeContour>& lists = tools.nodeLists();
    const NodeRoles roles = rolesOf(lists, tools);
    out.fixed = tools.nodeOverlayCache().fixed(ws, lists, roles);

    OverlayShape outline = stroke(Palette::accent, kOutlineWidth);
    outlineRuns(outline, ws, lists, roles,
                [](std::uint8_t a, std::uint8_t b) { return !isFixed(a, b); });
    if (!outline.lines.empty()) {
        out.live.shapes.push_back(std::move(outline));
    }

    // The list number is checked but the node number is wrapped. C++ remainders keep the sign,
    // hence the added n: with n = 4, i = -1 gives nodes 3 and 0, as does i = 3.
    if (const std::optional<NodeRef> seg = s.nodeSeg;
        seg && seg->c >= 0 && seg->c < static_cast<int>(lists.size())) {
        const std::vector<PointF>& pts = lists[static_cast<std::size_t>(seg->c)].pts;
        const int n = static_cast<int>(pts.size());
        if (n >= 2) {
            const PointF& a = pts[static_cast<std::size_t>(((seg->i % n) + n) % n)];
            const PointF& b = pts[static_cast<std::size_t>((((seg->i + 1) % n) + n) % n)];
            std::vector<Point> line{ws.toView(anchorOf(a))};
            appendSegmentCurve(a, b, line, ws);
            OverlayShape red = stroke(CanvasColors::systemRed, 2.5);
            red.lines.push_back(std::move(line));
            out.live.shapes.push_back(std::move(red));
        }
    }

    OverlayShape handleLines = stroke(kHandleBlue, 1);
    OverlayShape& handleDots = out.handleDots;
    handleDots.color = kHandleBlue;
    handleDots.fill = true;
    for (const NodeRef& r : tools.highlightedNodeRefs()) {
        if (!namesNode(lists, r.c, r.i)) {
            continue;
        }
        const PointF& p = lists[static_cast<std::size_t>(r.c)].pts[static_cast<std::size_t>(r.i)];
        const Point at = ws.toView(anchorOf(p));
        for (const bool in : {true, false}) {
            // A handle's coordinates are optional, so this test must come before they are
            // dereferenced below.
            if (in ? !hasInHandle(p) : !hasOutHandle(p)) {
                continue;
            }
            const Point h = ws.toView(in ? Point{*p.ix, *p.iy} : Point{*p.ox, *p.oy});
            handleLines.lines.push_back({at, h});
            handleDots.circles.push_back({h, kHandleDot / 2});
        }
    }
    if (!handleLines.lines.empty()) {
        out.live.shapes.push_back(std::move(handleLines));
    }

    // Selected markers are collected on each call, because holds() ignores the position of a node
    // that is highlighted and selected.
    for (std::size_t c = 0; c < lists.size(); ++c) {
        for (std::size_t i = 0; i < lists[c].pts.size(); ++i) {
            if ((roles[c][i] & kSelected) != 0) {
                const PointF& p = lists[c].pts[i];
                out.markers.push_back({ws.toView(anchorOf(p)), hasHandles(p), true});
            }
        }
    }
    return out;
}

}  // namespace pelkor
