// node_commands.cpp - The node commands on the element under node editing and its selected
// nodes or segment, and the rules that tell when each applies.
#include "desktop/model/nodes/node_commands.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/bezier_edit.h"

namespace pelkor {

namespace {

// closeList and joinNodes both use this limit. It is larger than kBreakGap, so the two ends left
// by breaking a closed list are close enough to be merged again by a later join.
constexpr double kMergeGap = 0.05;  // mm: ends this close become one node
constexpr double kBreakGap = 0.02;  // mm left open where a closed list is broken

// No bounds check: callers must have passed the reference through namesNode first, or have wrapped
// the index with the node count.
PointF& nodeAt(std::vector<NodeContour>& lists, int c, int i) {
    return lists[static_cast<std::size_t>(c)].pts[static_cast<std::size_t>(i)];
}

// Both coordinates go together, as a handle exists as a pair: breakAtSelectedNode reads ix and iy
// after a single hasInHandle test.
void dropIn(PointF& p) {
    p.ix.reset();
    p.iy.reset();
}

void dropOut(PointF& p) {
    p.ox.reset();
    p.oy.reset();
}

// h is an absolute position like the anchor, not an offset from it, so code that shifts x and y by
// hand must shift the handles as well.
void setOut(PointF& p, Point h) {
    p.ox = h.x;
    p.oy = h.y;
}

void setIn(PointF& p, Point h) {
    p.ix = h.x;
    p.iy = h.y;
}

void flash(MacTools& tools, std::string_view zh, std::string_view en) {
    macFlash(tools.workspace(), zh, en);
}

void toggleMode(MacTools& tools, const std::string& mode) {
    // Read before the update, which overwrites nodeMode. When the mode was already on, the update
    // returns to "select" and no message is shown.
    const bool on = tools.shown().nodeMode != mode;
    tools.update([&](ToolsShown& s) { s.nodeMode = on ? mode : "select"; });
    if (on && mode == "insert") {
        flash(tools, "插入节点：点击线段添加节点", "Insert: click a segment to add a node");
    } else if (on) {
        flash(tools, "删除节点：点击节点将其删除", "Delete: click a node to remove it");
    }
}

// Closes list c, merging a duplicate end when asked; false when it would be too small to stay.
bool closeList(NodeContour& list, bool mergeEnds) {
    // The list is changed even when the result is false, so a caller must then throw its copy away
    // instead of committing it.
    std::vector<PointF>& pts = list.pts;
    // Four nodes are required so that three remain after the merge. The segment that ended at the
    // last node now ends at the first one, which therefore takes over the last node's in handle;
    // its own out handle stays.
    if (mergeEnds && pts.size() >= 4 &&
        distance(anchorOf(pts.front()), anchorOf(pts.back())) < kMergeGap) {
        const PointF last = pts.back();
        pts.pop_back();
        pts.front().ix = last.ix;
        pts.front().iy = last.iy;
    }
    // Set before minimumNodes is asked, so that the count is judged for the list as a closed one.
    list.closed = true;
    return pts.size() >= minimumNodes(list);
}

// What a command on one node or segment works on: the edited element, its lists and the
// reference, which names a node. None after the message when there is no element or reference,
// and silently when the reference is stale.
struct NodeTarget {
    DesignElement element;
    std::vector<NodeContour> lists;
    NodeRef ref;
};

std::optional<NodeTarget> nodeTarget(MacTools& tools, const std::optional<NodeRef>& ref,
                                     std::string_view zh, std::string_view en) {
    std::optional<DesignElement> element = tools.nodeElement();
    if (!element || !ref) {
        flash(tools, zh, en);
        return std::nullopt;
    }
    // The lists have to be read before the element is moved into the result. The namesNode test is
    // what lets callers index with the returned reference unchecked.
    std::vector<NodeContour> lists = nodeContours(*element);
    if (!namesNode(lists, ref->c, ref->i)) {
        return std::nullopt;
    }
    return NodeTarget{std::move(*element), std::move(lists), *ref};
}

// The element is kept as it stands in the project, while nodes holds the points after its
// transform was baked in. firstIsNearest tells joinNodes whether the nodes must be reversed.
struct JoinCandidate {
    DesignElement element;
    std::vector<PointF> nodes;
    bool firstIsNearest = true;
};

// Searches the other unlocked line-like elements for the end nearest to the given point, with no
// limit on the distance. Only elements made of a single open list with two or more nodes take
// part. None means no project or no such element, which joinNodes answers by closing the edited
// path instead.
std::optional<JoinCandidate> nearestOpenEnd(const MacWS& ws, const std::string& editedId,
                                            Point end) {
    const Project* project = ws.project();
    if (project == nullptr) {
        return std::nullopt;
    }
    std::optional<JoinCandidate> best;
    double bestD = std::numeric_limits<double>::infinity();
    for (const DesignElement& e : project->elements) {
        if (e.id == editedId || e.locked ||
            (e.type != "polyline" && e.type != "draw" && e.type != "line")) {
            continue;
        }
        // Distances are measured on baked points, so an element's own transform counts towards
        // where its ends lie.
        const std::optional<DesignElement> baked = VectorOps::bakeTransform(e);
        if (!baked) {
            continue;
        }
        const std::vector<NodeContour> lists = nodeContours(*baked);
        if (lists.size() != 1 || lists.front().closed || lists.front().pts.size() < 2) {
            continue;
        }
        const std::vector<PointF>& pts = lists.front().pts;
        for (const bool first : {true, false}) {
            const double d = distance(anchorOf(first ? pts.front() : pts.back()), end);
            // The strict comparison lets the earlier element win a tie, and the first node win
            // over the last within one element. A distance that is not finite is passed over.
            if (std::isfinite(d) && d < bestD) {
                bestD = d;
                best = JoinCandidate{e, pts, first};
            }
        }
    }
    return best;
}

}  // namespace

bool hasSelectedNodes(const MacTools& tools) {
    return tools.nodeElementRef() != nullptr && !tools.selectedNodeRefs().empty();
}

bool hasSelectedSegment(const MacTools& tools) {
    return tools.nodeElementRef() != nullptr && tools.shown().nodeSeg;
}

bool hasSeveralSelectedNodes(const MacTools& tools) {
    return tools.nodeElementRef() != nullptr && tools.selectedNodeRefs().size() > 1;
}

// The contour index is checked because a selection may outlive the lists it was made on. In a
// closed list no node counts as an end, whatever its index; in an open one the first and last do.
bool selectedNodeIsOpenEnd(const MacTools& tools) {
    const std::optional<NodeRef> sel = tools.shown().nodeSel;
    if (tools.nodeElementRef() == nullptr || !sel) {
        return false;
    }
    const std::vector<NodeContour>& lists = tools.nodeLists();
    if (sel->c < 0 || sel->c >= static_cast<int>(lists.size())) {
        return false;
    }
    const NodeContour& list = lists[static_cast<std::size_t>(sel->c)];
    return !list.closed && (sel->i == 0 || sel->i == static_cast<int>(list.pts.size()) - 1);
}

// Needs at least two selected nodes and gives up as soon as one lies in another contour. The
// indices come back sorted, which segmentToLine relies on to take front and back as the lowest and
// highest.
std::optional<std::pair<int, std::vector<int>>> selectedNodesInOneContour(const MacTools& tools) {
    const std::vector<NodeRef> refs = tools.selectedNodeRefs();
    if (refs.size() < 2) {
        return std::nullopt;
    }
    std::vector<int> indices;
    for (const NodeRef& r : refs) {
        if (r.c != refs.front().c) {
            return std::nullopt;
        }
        indices.push_back(r.i);
    }
    std::ranges::sort(indices);
    return std::pair{refs.front().c, indices};
}

void insertNodeCommand(MacTools& tools) {
    const std::optional<DesignElement> element = tools.nodeElement();
    const std::optional<NodeRef> seg = tools.shown().nodeSeg;
    if (element && seg) {
        std::vector<NodeContour> lists = nodeContours(*element);
        if (!namesNode(lists, seg->c, seg->i)) {
            return;
        }
        // The modulo lets the closing segment of a closed list work: with 4 nodes, segment 3 runs
        // from node 3 to node 0. The point handed to the split is halfway along the straight line
        // between the two anchors, and has to be computed before the split changes the list.
        const std::vector<PointF>& pts = lists[static_cast<std::size_t>(seg->c)].pts;
        const Point mid =
            lerp(anchorOf(pts[static_cast<std::size_t>(seg->i)]),
                 anchorOf(pts[static_cast<std::size_t>(seg->i + 1) % pts.size()]), 0.5);
        splitBezierSegment(lists, seg->c, seg->i, 0.5, mid);
        tools.commitNodeContours(*element, lists);
        // Clearing comes first, since it would otherwise wipe the new selection. The added node
        // sits right after the segment's start, so splitting segment 2 selects node 3, in both
        // nodeSel and nodeMulti.
        tools.clearNodeSelection();
        const NodeRef added{seg->c, seg->i + 1};
        tools.update([&](ToolsShown& s) {
            s.nodeSel = added;
            s.nodeMulti = {added};
        });
        return;
    }
    toggleMode(tools, "insert");
}

// Selected nodes take precedence over a selected segment; the mode is toggled only when neither is
// there or no element is being edited.
void deleteNodeCommand(MacTools& tools) {
    const bool element = tools.nodeElement().has_value();
    const ToolsShown& s = tools.shown();
    if (element && (s.nodeSel || !s.nodeMulti.empty())) {
        // With nodes in nodeMulti but no nodeSel, the first of the set is made the main one before
        // the deletion runs.
        if (!s.nodeSel) {
            tools.update([](ToolsShown& t) { t.nodeSel = *t.nodeMulti.begin(); });
        }
        tools.deleteSelectedNodes();
    } else if (element && s.nodeSeg) {
        tools.deleteSelectedSegment();
    } else {
        toggleMode(tools, "delete");
    }
}

// A closed list becomes one open list that starts and ends at the chosen node; an open list is
// split in two at it. In both cases the node ends up twice, once as the end of one run and once as
// the start of another.
void breakAtSelectedNode(MacTools& tools) {
    std::optional<NodeTarget> target =
        nodeTarget(tools, tools.shown().nodeSel, "请先选择一个节点", "Select a node first");
    if (!target) {
        return;
    }
    std::vector<NodeContour>& lists = target->lists;
    const auto c = static_cast<std::size_t>(target->ref.c);
    const std::vector<PointF> pts = lists[c].pts;
    const auto k = static_cast<std::size_t>(target->ref.i);
    const std::size_t n = pts.size();
    if (lists[c].closed) {
        // Rotates the list so that the broken node comes first: breaking 0,1,2,3 at node 2 gives
        // 2,3,0,1, and the shifted copy of 2 is then appended.
        std::vector<PointF> turned(pts.begin() + static_cast<std::ptrdiff_t>(k), pts.end());
        turned.insert(turned.end(), pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(k));
        const Point f = anchorOf(turned.front());
        const Point towards = anchorOf(turned.back()) - f;
        // The copy is moved kBreakGap towards its predecessor. With the node at (0,0) and the
        // predecessor at (10,0), it lands at (0.02,0). The lower bound avoids a division by zero
        // when the two coincide, in which case the copy is not moved.
        const Point g = towards * (kBreakGap / std::max(length(towards), 1e-9));
        PointF copy = turned.front();
        copy.x += g.x;
        copy.y += g.y;
        // The copy keeps the in handle, which shapes the segment arriving at it, and the handle
        // moves by the same amount as the anchor. The out handle stays on the first node, where
        // the path leaves.
        if (hasInHandle(copy)) {
            *copy.ix += g.x;
            *copy.iy += g.y;
        }
        dropOut(copy);
        dropIn(turned.front());
        turned.push_back(copy);
        lists[c] = {std::move(turned), false};
    } else {
        if (k < 1 || k >= n - 1) {
            flash(tools, "端点无需断开", "Already an end node");
            return;
        }
        // Both halves include node k: with 5 nodes and k = 2, a gets 0 to 2 and b gets 2 to 4. The
        // handles that would point across the break are dropped.
        std::vector<PointF> a(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(k + 1));
        std::vector<PointF> b(pts.begin() + static_cast<std::ptrdiff_t>(k), pts.end());
        dropOut(a.back());
        dropIn(b.front());
        lists[c] = {std::move(a), false};
        // The second half goes directly after the first, which raises the index of later contours
        // by one. Older node references may then name other nodes, hence the cleared selection
        // below.
        lists.insert(lists.begin() + static_cast<std::ptrdiff_t>(c + 1), {std::move(b), false});
    }
    tools.commitNodeContours(target->element, lists);
    tools.clearNodeSelection();
    flash(tools, "已在节点处断开", "Path broken at node");
}

namespace {

// Runs the change on every selected node that names one; commits when anything changed, else
// shows the pair `unchangedZh` / `unchangedEn`.
void changeSelectedNodes(
    MacTools& tools, const std::function<void(std::vector<NodeContour>&, const NodeRef&)>& change,
    std::string_view unchangedZh, std::string_view unchangedEn) {
    const std::optional<DesignElement> element = tools.nodeElement();
    const std::vector<NodeRef> refs = tools.selectedNodeRefs();
    if (!element || refs.empty()) {
        flash(tools, "请先选择节点", "Select nodes first");
        return;
    }
    // The untouched copy is compared with the result afterwards, so a change function need not
    // report whether it did anything. An unchanged result is not committed and only shows the
    // message.
    const std::vector<NodeContour> before = nodeContours(*element);
    std::vector<NodeContour> lists = before;
    for (const NodeRef& r : refs) {
        if (namesNode(lists, r.c, r.i)) {
            change(lists, r);
        }
    }
    if (lists == before) {
        flash(tools, unchangedZh, unchangedEn);
        return;
    }
    tools.commitNodeContours(*element, lists);
}

}  // namespace

// Handles are computed from the anchors of the node and its neighbours alone, and smoothing moves
// no anchor, so the order in which selected nodes are handled does not matter. Existing handles
// are overwritten, not blended.
void smoothNodes(MacTools& tools) {
    changeSelectedNodes(
        tools,
        [](std::vector<NodeContour>& lists, const NodeRef& r) {
            const NodeContour& list = lists[static_cast<std::size_t>(r.c)];
            const int n = static_cast<int>(list.pts.size());
            if (n < 2) {
                return;
            }
            // An end of an open list lacks one neighbour. The modulo below still yields a valid
            // index there, but that point goes unused.
            const bool hasPrev = r.i > 0 || list.closed;
            const bool hasNext = r.i < n - 1 || list.closed;
            const Point prev = anchorOf(nodeAt(lists, r.c, (r.i + n - 1) % n));
            const Point next = anchorOf(nodeAt(lists, r.c, (r.i + 1) % n));
            PointF& node = nodeAt(lists, r.c, r.i);
            const Point p = anchorOf(node);
            if (hasPrev && hasNext) {
                // The tangent runs parallel to the line from previous to next node, and each
                // handle is a third of the distance to its own neighbour. For (0,0), (3,4), (6,0)
                // the direction is (1,0) and both distances are 5, so the handles go to about
                // (4.67,4) and (1.33,4).
                const Point u = (next - prev) * (1 / std::max(length(next - prev), 1e-9));
                setOut(node, p + u * (length(next - p) / 3));
                setIn(node, p - u * (length(p - prev) / 3));
            } else if (hasPrev) {
                setIn(node, p + (prev - p) * (1.0 / 3));
            } else if (hasNext) {
                setOut(node, p + (next - p) * (1.0 / 3));
            }
        },
        "所选节点已是平滑节点或为端点", "Selected nodes are already smooth or are end nodes");
}

void cornerNodes(MacTools& tools) {
    changeSelectedNodes(
        tools,
        [](std::vector<NodeContour>& lists, const NodeRef& r) {
            PointF& node = nodeAt(lists, r.c, r.i);
            // Rebuilt from the anchor alone, so the old handles are not carried over. A node that
            // was already plain compares equal, and changeSelectedNodes then shows the message.
            node = plainNode(anchorOf(node));
        },
        "此节点已是尖角节点", "This node is already a corner");
}

void segmentToCurve(MacTools& tools) {
    std::optional<NodeTarget> target =
        nodeTarget(tools, tools.shown().nodeSeg, "请先选择一条线段", "Select a segment first");
    if (!target) {
        return;
    }
    std::vector<NodeContour>& lists = target->lists;
    const NodeRef seg = target->ref;
    const int n = static_cast<int>(lists[static_cast<std::size_t>(seg.c)].pts.size());
    const int j = (seg.i + 1) % n;
    PointF& a = nodeAt(lists, seg.c, seg.i);
    PointF& b = nodeAt(lists, seg.c, j);
    // A handle on either side is enough to refuse, so handles that are already set are not
    // overwritten.
    if (hasOutHandle(a) || hasInHandle(b)) {
        flash(tools, "此线段已是曲线", "This segment is already a curve");
        return;
    }
    const Point pa = anchorOf(a);
    const Point pb = anchorOf(b);
    // The handles sit at one and two thirds of the chord: from (0,0) to (9,0) they are (3,0) and
    // (6,0). A cubic with these control points still traces the straight line, and its shape
    // changes once a handle is moved off it.
    setOut(a, {pa.x + (pb.x - pa.x) / 3, pa.y + (pb.y - pa.y) / 3});
    setIn(b, {pa.x + 2 * (pb.x - pa.x) / 3, pa.y + 2 * (pb.y - pa.y) / 3});
    tools.commitNodeContours(target->element, lists);
    // The node count has not changed, so the same reference still names the segment and can be
    // selected again.
    tools.update([&](ToolsShown& s) { s.nodeSeg = seg; });
}

void segmentToLine(MacTools& tools) {
    const std::optional<DesignElement> element = tools.nodeElement();
    if (!element) {
        flash(tools, "请先选择一条线段", "Select a segment first");
        return;
    }
    std::vector<NodeContour> lists = nodeContours(*element);
    // Two or more selected nodes in one contour take priority over a selected segment.
    if (const auto one = selectedNodesInOneContour(tools)) {
        const int c = one->first;
        const int f = one->second.front();
        const int l = one->second.back();
        if (!namesNode(lists, c, f) || !namesNode(lists, c, l)) {
            return;
        }
        std::vector<PointF>& pts = lists[static_cast<std::size_t>(c)].pts;
        // Only neighbours can already be joined by a line. With nodes in between, the command goes
        // on even if the path there is straight, since those nodes are to be removed.
        if (l - f == 1 && !hasOutHandle(pts[static_cast<std::size_t>(f)]) &&
            !hasInHandle(pts[static_cast<std::size_t>(l)])) {
            flash(tools, "所选节点之间已是直线",
                  "Already a straight line between the selected nodes");
            return;
        }
        // Removes what lies strictly between the two nodes, which moves the far one to f + 1. With
        // f = 1 and l = 4, nodes 2 and 3 go and node 4 becomes node 2. Neighbours give an empty
        // range and lose only their handles. In a closed list this is also the stretch by rising
        // index, not the one across the closing segment.
        pts.erase(pts.begin() + f + 1, pts.begin() + l);
        dropOut(pts[static_cast<std::size_t>(f)]);
        dropIn(pts[static_cast<std::size_t>(f + 1)]);
        tools.commitNodeContours(*element, lists);
        tools.clearNodeSelection();
        return;
    }
    if (const std::optional<NodeRef> seg = tools.shown().nodeSeg) {
        if (!namesNode(lists, seg->c, seg->i)) {
            return;
        }
        const int n = static_cast<int>(lists[static_cast<std::size_t>(seg->c)].pts.size());
        PointF& a = nodeAt(lists, seg->c, seg->i);
        PointF& b = nodeAt(lists, seg->c, (seg->i + 1) % n);
        if (segmentIsStraight(a, b)) {
            flash(tools, "此线段已是直线", "This segment is already a line");
            return;
        }
        dropOut(a);
        dropIn(b);
        tools.commitNodeContours(*element, lists);
        tools.update([&](ToolsShown& s) { s.nodeSeg = seg; });
        return;
    }
    flash(tools, "请先选择一条线段", "Select a segment first");
}

// Tries three things in turn: closing the path when both of its ends are selected, joining the
// nearest open end of another element, and closing the path when there is no such element.
void joinNodes(MacTools& tools) {
    const std::optional<DesignElement> element = tools.nodeElement();
    const std::optional<NodeRef> sel = tools.shown().nodeSel;
    if (!element || !sel || !selectedNodeIsOpenEnd(tools)) {
        flash(tools, "请选择开放路径的端点", "Select an end node of an open path");
        return;
    }
    std::vector<NodeContour> lists = nodeContours(*element);
    NodeContour& list = lists[static_cast<std::size_t>(sel->c)];
    const int n = static_cast<int>(list.pts.size());
    const int k = sel->i;
    // A closed list needs three nodes: a shorter one would vanish, so nothing is closed.
    const auto closeAndCommit = [&](bool mergeEnds) {
        if (!closeList(list, mergeEnds)) {
            return;
        }
        tools.commitNodeContours(*element, lists);
        tools.clearNodeSelection();
        flash(tools, "路径已闭合", "Path closed");
    };
    // Looks for the opposite end among the selected nodes. A node in another contour or an inner
    // node ends the search, and the command goes on to the nearest other path.
    for (const NodeRef& r : tools.selectedNodeRefs()) {
        if (r.c != sel->c) {
            break;
        }
        if (r.i == k) {
            continue;
        }
        if ((r.i == 0 && k == n - 1) || (r.i == n - 1 && k == 0)) {
            closeAndCommit(true);
            return;
        }
        break;
    }
    const Point end = anchorOf(list.pts[static_cast<std::size_t>(k)]);
    const std::optional<JoinCandidate> winner = nearestOpenEnd(tools.workspace(), element->id, end);
    if (!winner) {
        // The ends were not chosen as a pair here, so both nodes stay and a segment is added
        // between them.
        closeAndCommit(false);
        return;
    }
    // Turns both runs so that the selected end is last in p and the nearest end is first in q;
    // appending q then gives one continuous path.
    std::vector<PointF> p = k == 0 ? VectorOps::reversePoints(list.pts) : list.pts;
    std::vector<PointF> q =
        winner->firstIsNearest ? winner->nodes : VectorOps::reversePoints(winner->nodes);
    // Ends this close become a single node that keeps p's position and in handle and takes q's out
    // handle. Runs of 3 and 4 nodes then give 6 nodes; further apart, both ends stay and the
    // result has 7.
    if (distance(anchorOf(p.back()), anchorOf(q.front())) < kMergeGap) {
        p.back().ox = q.front().ox;
        p.back().oy = q.front().oy;
        q.erase(q.begin());
    }
    p.insert(p.end(), q.begin(), q.end());
    // Starts from a copy of the edited element, so its id and other properties carry over and the
    // other element's do not. The old paths and bez are cleared before the joined nodes are
    // written, so no earlier geometry is left beside them.
    DesignElement joined = *element;
    joined.type = element->type == "draw" ? "draw" : "polyline";
    joined.paths.reset();
    joined.bez.reset();
    joined.fill = false;
    writeNodeContours(joined, {{std::move(p), false}});
    const std::string id = joined.id;
    commitResultElements(tools.workspace(), {element->id, winner->element.id}, {joined}, true);
    tools.workspace().setSel({id});
    // Node editing is pointed at the joined element, and the node selection is cleared because its
    // indices were counted before the join.
    tools.update([&](ToolsShown& s) { s.nodeElId = id; });
    tools.clearNodeSelection();
    flash(tools, "节点已连接", "Nodes joined");
}

}  // namespace pelkor
