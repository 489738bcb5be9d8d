// mac_tools_nodes.cpp - The node tool of the editing tools: the press in each node mode, node and
// handle drags, the node marquee, the click on empty canvas, inserting, deleting and nudging.
#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

namespace {

// Edits the nodes of the single element named by shown_.nodeElId. nodePress() decides what a press
// starts and returns its name; for "handle" and "node" it has called beginDrag() and pushed an
// undo step, which the drag methods rely on. Each drag step is worked out from the contours saved
// at the press and goes through writeDragStep(). Inserting, deleting and nudging each make an edit
// of their own. nodeLists() caches the contours for the current project snapshot, and drag steps
// feed that cache so it need not be rebuilt.
constexpr double kSmoothSine = 0.035;  // handles on one line within this sine mirror each other

std::optional<NodeRef> lowestRef(const std::set<NodeRef>& refs) {
    if (refs.empty()) {
        return std::nullopt;
    }
    return *refs.begin();  // ordered by list, then node
}

}  // namespace

std::optional<DesignElement> MacTools::nodeElement() const {
    return activeElementById(ws_, shown_.nodeElId);
}

// The pointer leads into the current project, which an edit may replace, so fetch it again after
// an edit. nodeElement() returns a copy that can be kept across one.
const DesignElement* MacTools::nodeElementRef() const {
    const Project* project = ws_.project();
    if (project == nullptr || !shown_.nodeElId) {
        return nullptr;
    }
    for (const DesignElement& e : project->elements) {
        if (e.id == *shown_.nodeElId) {
            return &e;
        }
    }
    return nullptr;
}

// Returns a reference into the cache, which a later call may refill. Copy the lists before doing
// anything that can change the project or the edited element.
const std::vector<NodeContour>& MacTools::nodeLists() const {
    std::shared_ptr<const Project> project =
        ws_.store() != nullptr ? ws_.store()->activeShared() : nullptr;
    const std::string id = shown_.nodeElId.value_or("");
    // Snapshots are compared by address. The cache holds a shared pointer to its snapshot, so that
    // address cannot be reused by a new one in the meantime.
    if (project == nodeMemo_.project && id == nodeMemo_.id) {
        return nodeMemo_.lists;
    }
    // writeDragStep() has placed the coming contours in the cache ahead of its edit. The first
    // snapshot that differs from the one before the edit is taken as their owner, without reading
    // the element.
    if (nodeMemo_.next && project != nullptr && project != nodeMemo_.before && id == nodeMemo_.id) {
        nodeMemo_.next = false;
        nodeMemo_.before.reset();
        nodeMemo_.project = std::move(project);
        return nodeMemo_.lists;
    }
    // The prepared contours do not apply to this snapshot or element, so the expectation is
    // dropped and the lists are read afresh.
    nodeMemo_.next = false;
    nodeMemo_.before.reset();
    nodeMemo_.lists.clear();
    if (project != nullptr && !id.empty()) {
        for (const DesignElement& e : project->elements) {
            if (e.id == id) {
                nodeMemo_.lists = nodeContours(e);
                break;
            }
        }
    }
    // Remembered even when the element was not found, so the empty answer is also served from the
    // cache.
    nodeMemo_.project = std::move(project);
    nodeMemo_.id = id;
    return nodeMemo_.lists;
}

void MacTools::commitNodeContours(const DesignElement& element,
                                  const std::vector<NodeContour>& lists) {
    std::vector<DesignElement> results = nodeCommitResults(element, lists);
    // No resulting elements means that nothing is committed and the selection stays.
    if (results.empty()) {
        return;
    }
    // Copied now, because the results are moved away in the next step. When an edit yields several
    // elements, the first one stays selected and open for node editing.
    const std::string first = results.front().id;
    commitResultElements(ws_, {element.id}, std::move(results), true);
    ws_.setSel({first});
    update([&](ToolsShown& s) { s.nodeElId = first; });
}

std::vector<NodeRef> MacTools::selectedNodeRefs() const {
    // The multiple selection takes precedence; the single node counts only while that set is
    // empty.
    if (!shown_.nodeMulti.empty()) {
        return {shown_.nodeMulti.begin(), shown_.nodeMulti.end()};
    }
    if (shown_.nodeSel) {
        return {*shown_.nodeSel};
    }
    return {};
}

std::vector<NodeRef> MacTools::highlightedNodeRefs() const {
    if (nodeElementRef() == nullptr) {
        return {};
    }
    std::vector<NodeRef> out = selectedNodeRefs();
    if (const std::optional<NodeRef> seg = shown_.nodeSeg) {
        const std::vector<NodeContour>& lists = nodeLists();
        // The stored segment may not fit the present contours, so its contour index is checked
        // before use.
        if (seg->c >= 0 && seg->c < static_cast<int>(lists.size())) {
            const int n = static_cast<int>(lists[static_cast<std::size_t>(seg->c)].pts.size());
            out.push_back(*seg);
            if (n > 0) {
                // A selected segment highlights both its ends. The index wraps around: in a
                // contour of four nodes, segment 3 joins nodes 3 and 0.
                out.push_back({seg->c, (seg->i + 1) % n});
            }
        }
    }
    return out;
}

std::string MacTools::nodeCursorName(Point model) const {
    const std::vector<NodeContour>& lists = nodeLists();
    const double tol = nodeTolerance(ws_.scale());
    // Nodes are tested before segments, in the same order as in nodePress(), so the cursor
    // announces what a press would take.
    if (nearestNode(lists, model, tol)) {
        return "move";
    }
    return nearestSegment(lists, model, tol) ? "point" : "arrow";
}

void MacTools::clearNodeSelection() {
    update([](ToolsShown& s) {
        s.nodeSel.reset();
        s.nodeSeg.reset();
        s.nodeMulti.clear();
    });
}

bool MacTools::grabHandle(Point model, double tolerance) {
    if (nodeElementRef() == nullptr) {
        return false;
    }
    const std::vector<NodeContour>& lists = nodeLists();
    // Handles can be grabbed just on highlighted nodes, that is, the selected ones and the two
    // ends of a selected segment.
    for (const NodeRef& r : highlightedNodeRefs()) {
        if (!namesNode(lists, r.c, r.i)) {
            continue;
        }
        const PointF& p = lists[static_cast<std::size_t>(r.c)].pts[static_cast<std::size_t>(r.i)];
        std::optional<bool> out;
        // Where both handles are within reach, the outgoing one wins.
        if (hasOutHandle(p) && distance({*p.ox, *p.oy}, model) <= tolerance) {
            out = true;
        } else if (hasInHandle(p) && distance({*p.ix, *p.iy}, model) <= tolerance) {
            out = false;
        }
        if (out) {
            scratch_.handleGrab = ToolsScratch::HandleGrab{r, *out};
            beginDrag(lists);
            scratch_.dragStart = model;
            // The undo step is taken once, before the first move; the drag steps then edit with
            // false.
            ws_.pushUndo();
            return true;
        }
    }
    return false;
}

std::string MacTools::nodePress(Point model, double scale, bool shift) {
    if (nodeElementRef() == nullptr) {
        return "nodemarq";
    }
    const double tol = nodeTolerance(scale);
    const std::string mode = shown_.nodeMode;
    // Handles come before nodes, since a short handle can lie within the reach of its own node.
    if (mode == "select" && grabHandle(model, tol)) {
        return "handle";
    }
    // A copy, because the updates and edits below can cause the cached lists to be refilled.
    const std::vector<NodeContour> lists = nodeLists();
    if (mode == "delete") {
        for (std::size_t c = 0; c < lists.size(); ++c) {
            for (std::size_t i = 0; i < lists[c].pts.size(); ++i) {
                // Takes the first node within reach in contour order, which need not be the
                // nearest.
                if (distance(anchorOf(lists[c].pts[i]), model) <= tol) {
                    const NodeRef r{static_cast<int>(c), static_cast<int>(i)};
                    // deleteSelectedNodes() works from the selection, so the pressed node has to
                    // be made the whole selection first.
                    update([&](ToolsShown& s) {
                        s.nodeSel = r;
                        s.nodeMulti = {r};
                        s.nodeSeg.reset();
                    });
                    deleteSelectedNodes();
                    return "nodes";
                }
            }
        }
    }
    const std::optional<NodeHit> node = nearestNode(lists, model, tol);
    // A press on an existing node in insert mode passes on to the node branch below and drags it
    // instead of adding another beside it.
    if (mode == "insert" && !node && nearestSegment(lists, model, tol)) {
        insertNodeAt(model, scale);
        // Inserting shifts the indices of later nodes, so the old multiple selection is dropped
        // and replaced by the node that insertNodeAt() selected.
        update([](ToolsShown& s) {
            s.nodeMulti.clear();
            if (s.nodeSel) {
                s.nodeMulti.insert(*s.nodeSel);
            }
        });
        return "nodes";
    }
    if (node) {
        const NodeRef r{node->c, node->i};
        update([&](ToolsShown& s) {
            if (shift) {
                if (s.nodeMulti.contains(r)) {
                    s.nodeMulti.erase(r);
                } else {
                    s.nodeMulti.insert(r);
                    if (s.nodeSel) {
                        s.nodeMulti.insert(*s.nodeSel);
                    }
                }
            } else if (!s.nodeMulti.contains(r)) {
                // A plain press on a node already in the selection keeps the whole set, so that
                // several nodes can be dragged together.
                s.nodeMulti = {r};
            }
            s.nodeSel = r;
            s.nodeSeg.reset();
        });
        beginDrag(lists);
        scratch_.dragStart = model;
        // A shift press that has just taken the node out of the set leaves it as nodeSel alone,
        // and the drag then moves that one node.
        if (shown_.nodeMulti.contains(r)) {
            scratch_.dragRefs.assign(shown_.nodeMulti.begin(), shown_.nodeMulti.end());
        } else {
            scratch_.dragRefs = {r};
        }
        ws_.pushUndo();
        return "node";
    }
    // Reached when no node is near. Selecting a segment clears the selected nodes, just as
    // selecting a node clears the segment.
    if (const std::optional<NodeSegmentHit> seg = nearestSegment(lists, model, tol)) {
        update([&](ToolsShown& s) {
            s.nodeSel.reset();
            s.nodeMulti.clear();
            s.nodeSeg = NodeRef{seg->c, seg->i};
        });
        return "nodes";
    }
    return "nodemarq";
}

// Keeps two copies: dragBase stays as it was at the press and dragLists takes the moved nodes.
// Forgetting the last written snapshot makes the first step count as a fresh start.
void MacTools::beginDrag(const std::vector<NodeContour>& lists) {
    scratch_.dragBase = lists;
    scratch_.dragLists = lists;
    scratch_.dragWritten.reset();
    if (const DesignElement* element = nodeElementRef()) {
        scratch_.dragWriter.begin(*element, lists);
    }
}

// The callers must have checked that an element is being edited, as the id is dereferenced without
// a test. `moved` names the nodes that differ in this step.
void MacTools::writeDragStep(const std::vector<NodeDragWriter::NodeIndex>& moved) {
    const std::string id = *shown_.nodeElId;
    const AppStore* store = ws_.store();
    const std::shared_ptr<const Project> before =
        store != nullptr ? store->activeShared() : nullptr;
    // True while the current snapshot is still the one this drag wrote last. If anything else has
    // replaced it, the writer learns that it cannot simply continue.
    const bool continues = before != nullptr && scratch_.dragWritten.lock() == before;
    // The written lists read back unchanged: the node lists need not be read from the element.
    const DesignElement* element = nodeElementRef();
    // Prepared before the edit, so that a call to nodeLists() made during it already finds the new
    // contours.
    if (element != nullptr && readsBackUnchanged(element->type, scratch_.dragLists)) {
        nodeMemo_.lists = scratch_.dragLists;
        nodeMemo_.id = id;
        // With no snapshot set, nodeLists() cannot mistake these contours for those of the project
        // before the edit.
        nodeMemo_.project.reset();
        nodeMemo_.before = before;
        nodeMemo_.next = true;
    }
    ws_.edit(false, [&](Project& p) {
        scratch_.dragWriter.write(p, id, scratch_.dragLists, moved, continues);
    });
    const std::shared_ptr<const Project> after = store != nullptr ? store->activeShared() : nullptr;
    scratch_.dragWritten = after;
    // The flag still being set means nodeLists() has not claimed the contours during the edit, so
    // they are tied to the new snapshot here.
    if (nodeMemo_.next && after != before) {
        nodeMemo_.next = false;
        nodeMemo_.before.reset();
        nodeMemo_.project = after;
    }
}

void MacTools::dragNodes(Point model, bool shift) {
    if (!shown_.nodeElId || !shown_.nodeSel || scratch_.dragBase.empty()) {
        return;
    }
    // Measured from the press and applied to the saved nodes, not to the last step. Rounding
    // therefore does not add up, and bringing the pointer back restores the old positions.
    Point delta = model - scratch_.dragStart;
    if (shift) {
        // Shift keeps the larger component: (12, -5) becomes (12, 0). On a tie the movement stays
        // horizontal.
        delta = std::abs(delta.x) >= std::abs(delta.y) ? Point{delta.x, 0} : Point{0, delta.y};
    }
    const std::vector<NodeContour>& base = scratch_.dragBase;
    std::vector<NodeContour>& lists = scratch_.dragLists;
    if (lists.size() != base.size()) {
        lists = base;
    }
    std::vector<NodeDragWriter::NodeIndex> moved;
    for (const NodeRef& r : scratch_.dragRefs) {
        // A reference must fit both copies, because the node is read from one and written to the
        // other.
        if (namesNode(base, r.c, r.i) && namesNode(lists, r.c, r.i)) {
            const auto c = static_cast<std::size_t>(r.c);
            const auto i = static_cast<std::size_t>(r.i);
            lists[c].pts[i] = movedNode(base[c].pts[i], delta);
            moved.emplace_back(c, i);
        }
    }
    writeDragStep(moved);
}

void MacTools::dragBezierHandle(Point model, bool option) {
    const std::optional<ToolsScratch::HandleGrab> grab = scratch_.handleGrab;
    if (!shown_.nodeElId || !grab || !namesNode(scratch_.dragBase, grab->ref.c, grab->ref.i)) {
        return;
    }
    const auto c = static_cast<std::size_t>(grab->ref.c);
    const auto i = static_cast<std::size_t>(grab->ref.i);
    // Begins each step from the node as it was at the press, so letting go of the option key
    // midway brings the mirrored handle back.
    PointF node = scratch_.dragBase[c].pts[i];
    const Point n = anchorOf(node);
    const bool out = grab->out;
    const Point g = out ? Point{node.ox.value_or(n.x), node.oy.value_or(n.y)}
                        : Point{node.ix.value_or(n.x), node.iy.value_or(n.y)};
    const bool hasOpposite = out ? hasInHandle(node) : hasOutHandle(node);
    const Point o = !hasOpposite ? n : out ? Point{*node.ix, *node.iy} : Point{*node.ox, *node.oy};
    // Adds the pointer's movement to the handle's old place, so the handle does not jump to the
    // pointer when it was grabbed slightly off centre.
    const Point moved = g + (model - scratch_.dragStart);
    const Point gv = g - n;
    const Point ov = o - n;
    // Cross product over both lengths is the sine of the angle between the handles. With (10, 0)
    // and (-20, 0.5) it is about 0.025 and the node counts as smooth; with (-20, 1) it is about
    // 0.05 and it does not. The length tests come first to prevent a division by zero.
    const bool smooth = hasOpposite && length(gv) > 1e-9 && length(ov) > 1e-9 &&
                        std::abs(cross(gv, ov)) / (length(gv) * length(ov)) < kSmoothSine;
    if (out) {
        node.ox = moved.x;
        node.oy = moved.y;
    } else {
        node.ix = moved.x;
        node.iy = moved.y;
    }
    const Point away = moved - n;
    // The sine is also small when both handles point the same way, so the negative dot product is
    // needed to show that they are opposite. Holding option moves the grabbed handle alone.
    if (smooth && dot(gv, ov) < 0 && !option && length(away) > 1e-9) {
        // The opposite handle turns but keeps its own length: around a node at (0, 0), moving one
        // handle to (0, 5) places an opposite one of length 20 at (0, -20).
        const Point opposite = n - away * (length(ov) / length(away));
        if (out) {
            node.ix = opposite.x;
            node.iy = opposite.y;
        } else {
            node.ox = opposite.x;
            node.oy = opposite.y;
        }
    }
    std::vector<NodeContour>& lists = scratch_.dragLists;
    // Falls back to the saved contours if the working copy has no such node; the index is known to
    // fit those.
    if (!namesNode(lists, grab->ref.c, grab->ref.i)) {
        lists = scratch_.dragBase;
    }
    lists[c].pts[i] = node;
    writeDragStep({{c, i}});
}

void MacTools::selectNodesInRect(const Rect& view, bool shift) {
    if (nodeElementRef() == nullptr) {
        return;
    }
    const std::vector<NodeContour>& lists = nodeLists();
    // Shift adds to the selected nodes; without it the marquee replaces them.
    std::set<NodeRef> found = shift ? shown_.nodeMulti : std::set<NodeRef>{};
    // A marquee drawn up or to the left has a negative size, which must be turned round before
    // testing what lies inside.
    const Rect box = view.standardized();
    for (std::size_t c = 0; c < lists.size(); ++c) {
        for (std::size_t i = 0; i < lists[c].pts.size(); ++i) {
            // The marquee is in view coordinates, so each node is converted before the test.
            if (box.contains(ws_.toView(anchorOf(lists[c].pts[i])))) {
                found.insert({static_cast<int>(c), static_cast<int>(i)});
            }
        }
    }
    update([&](ToolsShown& s) {
        // Must come before the set is moved away on the next line. An empty set leaves no single
        // node selected either.
        s.nodeSel = lowestRef(found);
        s.nodeMulti = std::move(found);
        s.nodeSeg.reset();
    });
}

void MacTools::nodeEmptyClick(Point model) {
    clearNodeSelection();
    const bool editing = nodeElementRef() != nullptr;
    std::optional<DesignElement> hit = ws_.elementUnder(model, 2 * ws_.clickTolerance());
    // The broader hit test is tried only while no element is being edited.
    if (!hit && !editing) {
        hit = ws_.hitTest(model);
    }
    // A click on nothing ends node editing and clears the element selection too.
    if (!hit) {
        update([](ToolsShown& s) { s.nodeElId.reset(); });
        ws_.setSel({});
        return;
    }
    // A click on the element already being edited just clears its node selection.
    if (hit->id != shown_.nodeElId) {
        beginNodeEdit(*hit);
    }
}

void MacTools::insertNodeAt(Point model, double scale) {
    const std::optional<DesignElement> element = nodeElement();
    if (!element) {
        return;
    }
    const std::optional<NodeSegmentHit> hit = nearestSegment(*element, model, nodeTolerance(scale));
    if (!hit) {
        return;
    }
    ws_.edit(true, [&](Project& p) { insertNodeInProject(p, element->id, *hit); });
    update([&](ToolsShown& s) {
        // The new node follows the segment's start: splitting segment 2 makes it node 3.
        s.nodeSel = NodeRef{hit->c, hit->i + 1};
        s.nodeSeg.reset();
    });
}

void MacTools::deleteSelectedNodes() {
    const std::optional<DesignElement> element = nodeElement();
    const std::optional<NodeRef> sel = shown_.nodeSel;
    if (!element || !sel) {
        return;
    }
    std::vector<NodeContour> lists = nodeContours(*element);
    if (!namesNode(lists, sel->c, sel->i)) {
        return;
    }
    const auto tooFew = [&] { macFlash(ws_, "节点太少，无法再删除", "Too few nodes to delete"); };
    // With fewer than two nodes in the set, the single selected node is the one deleted.
    if (shown_.nodeMulti.size() < 2) {
        NodeContour& list = lists[static_cast<std::size_t>(sel->c)];
        list.pts.erase(list.pts.begin() + sel->i);
        // A contour left with too few nodes is removed whole, unless it is the element's last one.
        // In that case nothing has been written yet and the element stays unchanged.
        if (list.pts.size() < minimumNodes(list)) {
            if (lists.size() == 1) {
                tooFew();
                return;
            }
            lists.erase(lists.begin() + sel->c);
        }
    } else {
        // Highest first, so the lower indices stay valid.
        for (auto it = shown_.nodeMulti.rbegin(); it != shown_.nodeMulti.rend(); ++it) {
            if (namesNode(lists, it->c, it->i)) {
                auto& pts = lists[static_cast<std::size_t>(it->c)].pts;
                pts.erase(pts.begin() + it->i);
            }
        }
        // Short contours are dropped after all the nodes are gone, because removing one earlier
        // would shift the contour indices still to be used.
        std::erase_if(lists, [](const NodeContour& l) { return l.pts.size() < minimumNodes(l); });
        if (lists.empty()) {
            tooFew();
            return;
        }
    }
    ws_.edit(true, [&](Project& p) { writeNodeContoursInProject(p, element->id, lists); });
    // The remaining nodes have new indices, so the old references would point at the wrong ones.
    update([](ToolsShown& s) {
        s.nodeSel.reset();
        s.nodeMulti.clear();
    });
}

void MacTools::deleteSelectedSegment() {
    const std::optional<DesignElement> element = nodeElement();
    const std::optional<NodeRef> seg = shown_.nodeSeg;
    if (!element || !seg) {
        return;
    }
    std::vector<NodeContour> lists = nodeContours(*element);
    if (seg->c < 0 || seg->c >= static_cast<int>(lists.size()) || seg->i < 0) {
        return;
    }
    const auto c = static_cast<std::size_t>(seg->c);
    // A copy, since the contour is overwritten below while its nodes are still being divided.
    const std::vector<PointF> pts = lists[c].pts;
    const std::size_t n = pts.size();
    const auto i = static_cast<std::size_t>(seg->i);
    if (i >= n) {
        return;
    }
    // The outer handles at the new ends shaped the removed segment and have nothing left to bend.
    const auto openEnds = [](std::vector<PointF>& list) {
        if (list.empty()) {
            return;
        }
        list.front().ix.reset();
        list.front().iy.reset();
        list.back().ox.reset();
        list.back().oy.reset();
    };
    if (lists[c].closed) {
        // Opens the ring by starting it at the node after the segment: with four nodes and segment
        // 1 removed, the order becomes 2, 3, 0, 1. For segment 3 the index wraps to 0 and the
        // order stays.
        const std::size_t j = (i + 1) % n;
        std::vector<PointF> opened(pts.begin() + static_cast<std::ptrdiff_t>(j), pts.end());
        opened.insert(opened.end(), pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(j));
        openEnds(opened);
        lists[c] = {std::move(opened), false};
    } else {
        const std::size_t j = i + 1;
        // The last node of an open contour starts no segment.
        if (j >= n) {
            return;
        }
        // Splits the contour in two: with five nodes and segment 1 removed, nodes 0 and 1 form one
        // part and nodes 2 to 4 the other.
        std::vector<PointF> a(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(j));
        std::vector<PointF> b(pts.begin() + static_cast<std::ptrdiff_t>(j), pts.end());
        openEnds(a);
        openEnds(b);
        lists[c] = {std::move(a), false};
        lists.insert(lists.begin() + static_cast<std::ptrdiff_t>(c + 1), {std::move(b), false});
    }
    commitNodeContours(*element, lists);
    clearNodeSelection();
}

// Returns false when no nodes are selected for an edited element, so the caller can tell that
// nothing was handled here.
bool MacTools::nudgeNodes(double dx, double dy) {
    const std::vector<NodeRef> refs = selectedNodeRefs();
    if (!shown_.nodeElId || refs.empty()) {
        return false;
    }
    const std::optional<DesignElement> element = nodeElement();
    if (!element) {
        // Nodes are selected but their element cannot be found: nothing moves, yet the nudge
        // counts as handled.
        return true;
    }
    std::vector<NodeContour> lists = nodeContours(*element);
    for (const NodeRef& r : refs) {
        if (namesNode(lists, r.c, r.i)) {
            PointF& p = lists[static_cast<std::size_t>(r.c)].pts[static_cast<std::size_t>(r.i)];
            p = movedNode(p, {dx, dy});
        }
    }
    ws_.edit(true, [&](Project& p) { writeNodeContoursInProject(p, element->id, lists); });
    return true;
}

}  // namespace pelkor
