// node_drag.cpp - Writing the node lists of a running node or handle drag into the element.
#include "desktop/model/nodes/node_drag.h"

#include <algorithm>
#include <cstddef>

#include "geometry/shapes/bezier_flatten.h"

namespace pelkor {

namespace {

// Flattened lists hold bare positions, so the handles are dropped here and kept only in the lists
// written to `bez`.
PointF anchorPoint(const PointF& p) {
    return plainNode(anchorOf(p));
}

// The lists as the element stores them: every list of a "path"; the first list of any other
// type, with its first node repeated at the end when it is closed.
std::size_t storedCount(bool path, const std::vector<NodeContour>& lists) {
    // A type other than "path" counts one list even when `lists` holds none or several; begin()
    // and fits() keep those cases away from the functions below.
    return path ? lists.size() : 1;
}

std::size_t storedSize(bool path, const std::vector<NodeContour>& lists, std::size_t list) {
    if (path) {
        return lists[list].pts.size();
    }
    // A closed polyline of 4 nodes is stored as 5. An empty list stays at 0, because there is no
    // first node to repeat.
    const NodeContour& only = lists.front();
    return only.pts.size() + (only.closed && !only.pts.empty() ? 1 : 0);
}

PointF storedNode(bool path, const std::vector<NodeContour>& lists, std::size_t list,
                  std::size_t i) {
    const std::vector<PointF>& pts = lists[path ? list : 0].pts;
    if (i < pts.size()) {
        return pts[i];
    }
    // Index pts.size() asks for the repeated end node. It takes the first node's anchor and in
    // handle, since the closing segment arrives there; the out handle belongs to the segment
    // leaving node 0 and is left off.
    PointF closing = plainNode(anchorOf(pts.front()));
    closing.ix = pts.front().ix;
    closing.iy = pts.front().iy;
    return closing;
}

// Segments of a stored list of n nodes: a "path" flattens its lists closed, the others open.
std::size_t segmentCount(bool path, std::size_t n) {
    if (n < 2) {
        return 0;
    }
    // With 4 nodes a closed path list has 4 segments, the last one running back to node 0. A
    // closed polyline reaches the same 4 through its 5 stored nodes, so its closing segment needs
    // no wrap.
    return path ? n : n - 1;
}

// Compares only whether each handle exists, not where it stands, so dragging a handle to a new
// place still counts as the same.
bool sameHandles(const PointF& a, const PointF& b) {
    return hasInHandle(a) == hasInHandle(b) && hasOutHandle(a) == hasOutHandle(b);
}

}  // namespace

// Must run before the first write() of a drag: it fixes the id, type, curve flag and flattened
// base that the later steps compare with and copy from.
void NodeDragWriter::begin(const DesignElement& element, const std::vector<NodeContour>& base) {
    id_ = element.id;
    type_ = element.type;
    path_ = type_ == "path";
    // Decided once for the whole drag. It stays right because fits() turns away a step in which a
    // moved node gains or loses a handle.
    curves_ = std::ranges::any_of(base, [](const NodeContour& l) {
        return std::ranges::any_of(l.pts, [](const PointF& p) { return hasHandles(p); });
    });
    base_ = base;
    baseFlat_.clear();
    lastValid_ = false;
    // `baseFlat_` stays empty here, so the size check in fits() fails at each step and write()
    // falls back to writeNodeContours.
    if (!path_ && base.size() != 1) {
        return;  // never fits: written whole
    }
    const std::size_t count = storedCount(path_, base);
    baseFlat_.resize(count);
    for (std::size_t l = 0; l < count; ++l) {
        Flat& flat = baseFlat_[l];
        const std::size_t n = storedSize(path_, base, l);
        flat.anchorAt.resize(n);
        // A lone node has no segment, so the loop below would give a path no point at all. Its
        // `anchorAt` entry is already 0 from the resize.
        if (n == 1) {
            flat.points.push_back(anchorPoint(storedNode(path_, base, l, 0)));
            continue;
        }
        const std::size_t segments = segmentCount(path_, n);
        // Each segment adds its start anchor and then the points strictly between its ends. With
        // inner counts 0, 5 and 0 in a closed path of three nodes, `anchorAt` becomes 0, 1, 7 and
        // the list holds 8 points.
        for (std::size_t s = 0; s < segments; ++s) {
            const PointF start = storedNode(path_, base, l, s);
            flat.anchorAt[s] = flat.points.size();
            flat.points.push_back(anchorPoint(start));
            const std::vector<PointF> inner =
                VectorOps::flattenCubic(start, storedNode(path_, base, l, (s + 1) % n));
            flat.points.insert(flat.points.end(), inner.begin(), inner.end());
        }
        // The last stored node of an open list starts no segment, so the loop has not added its
        // point.
        if (!path_ && n > 0) {
            flat.anchorAt[n - 1] = flat.points.size();
            flat.points.push_back(anchorPoint(storedNode(path_, base, l, n - 1)));
        }
    }
}

// Tells whether the lists differ from the base only in positions, which the splice relies on: same
// element, same list count, same node counts and closed flags. An empty `moved` passes.
bool NodeDragWriter::fits(const DesignElement& element, const std::vector<NodeContour>& lists,
                          const std::vector<NodeIndex>& moved) const {
    if (element.id != id_ || element.type != type_ ||
        (!path_ && type_ != "polyline" && type_ != "draw") || lists.size() != base_.size() ||
        baseFlat_.size() != storedCount(path_, base_)) {
        return false;
    }
    for (std::size_t l = 0; l < lists.size(); ++l) {
        if (lists[l].pts.size() != base_[l].pts.size() || lists[l].closed != base_[l].closed) {
            return false;
        }
    }
    // Handles that come or go would change whether the element keeps `bez`.
    return std::ranges::all_of(moved, [&](const NodeIndex& m) {
        // The bounds are tested before the nodes are read. They cover `base_` too, as the loop
        // above has shown both to have the same sizes.
        return m.first < lists.size() && m.second < lists[m.first].pts.size() &&
               sameHandles(lists[m.first].pts[m.second], base_[m.first].pts[m.second]);
    });
}

// Fills `nodes_` and `spans_` for the current step. layoutKept(), writeInPlace() and
// spliceFromBase() read them, so this has to run first.
void NodeDragWriter::collectChanges(const std::vector<NodeContour>& lists,
                                    const std::vector<NodeIndex>& moved) {
    nodes_.clear();
    for (const auto& [c, i] : moved) {
        nodes_.emplace_back(path_ ? c : 0, i);
        // Node 0 of a closed polyline is stored twice: moving it in a list of 4 nodes marks stored
        // nodes 0 and 4.
        if (!path_ && i == 0 && lists.front().closed) {
            nodes_.emplace_back(0, lists.front().pts.size());  // the closing node
        }
    }
    // The order matters beyond removing duplicates: layoutKept() compares the nodes one by one
    // with the last step's, and spliceFromBase() walks the segments front to back.
    std::ranges::sort(nodes_);
    nodes_.erase(std::unique(nodes_.begin(), nodes_.end()), nodes_.end());

    std::vector<NodeIndex> segments;
    for (const auto& [l, i] : nodes_) {
        const std::size_t n = storedSize(path_, lists, l);
        const std::size_t count = segmentCount(path_, n);
        if (count == 0) {
            continue;
        }
        // A moved node changes the segment ending at it and the one starting at it. In a path of 4
        // nodes, node 0 touches segments 3 and 0; in an open list of 5 stored nodes, node 4
        // touches only segment 3.
        if (i > 0) {
            segments.emplace_back(l, i - 1);
        } else if (path_) {
            segments.emplace_back(l, n - 1);  // the closing segment ends at the first node
        }
        if (i < count) {
            segments.emplace_back(l, i);
        }
    }
    std::ranges::sort(segments);
    // Two moved neighbours both name the segment between them; it is flattened once.
    segments.erase(std::unique(segments.begin(), segments.end()), segments.end());
    spans_.resize(segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const auto [l, s] = segments[k];
        const std::size_t n = storedSize(path_, lists, l);
        spans_[k].list = l;
        spans_[k].start = s;
        spans_[k].inner = VectorOps::flattenCubic(storedNode(path_, lists, l, s),
                                                  storedNode(path_, lists, l, (s + 1) % n));
    }
}

// When the same nodes moved and each touched segment has as many inner points as before, all
// points keep their index. A different set of nodes must not pass: a node moved by the last step
// but not by this one would keep its old place instead of returning to the base.
bool NodeDragWriter::layoutKept() const {
    if (!lastValid_ || nodes_ != lastNodes_ || spans_.size() != lastSpans_.size()) {
        return false;
    }
    for (std::size_t k = 0; k < spans_.size(); ++k) {
        if (!spans_[k].sameSegment(lastSpans_[k]) ||
            spans_[k].inner.size() != lastSpans_[k].inner.size()) {
            return false;
        }
    }
    return true;
}

// Picks the cheapest way that fits: overwrite points in place, splice them from the flattened
// base, or write everything through writeNodeContours. An unknown id changes nothing.
void NodeDragWriter::write(Project& project, const std::string& id,
                           const std::vector<NodeContour>& lists,
                           const std::vector<NodeIndex>& moved, bool continues) {
    const auto it =
        std::ranges::find_if(project.elements, [&](const DesignElement& e) { return e.id == id; });
    if (it == project.elements.end()) {
        return;
    }
    if (!fits(*it, lists, moved)) {
        writeNodeContours(*it, lists);
        // The element no longer has the layout noted in `last_`, so the next step may not write in
        // place.
        lastValid_ = false;
        return;
    }
    collectChanges(lists, moved);
    if (continues && layoutKept()) {
        writeInPlace(*it, lists);
    } else {
        writeWhole(*it, lists);
    }
}

// Checks the sizes of all lists before changing any point, so the fallback to writeWhole() never
// starts from a half-written element. The lists must still have the layout recorded by the last
// whole write.
void NodeDragWriter::writeInPlace(DesignElement& element, const std::vector<NodeContour>& lists) {
    const DesignElement& read = element;
    const std::size_t count = storedCount(path_, lists);
    for (std::size_t l = 0; l < count; ++l) {
        const std::size_t flat = l < last_.size() ? last_[l].size : 0;
        const bool flatFits =
            path_ ? read.paths && read.paths->size() == count && (*read.paths)[l].size() == flat
                  : read.points && read.points->size() == flat;
        const bool bezFits = !curves_ || (read.bez && read.bez->size() == count &&
                                          (*read.bez)[l].size() == storedSize(path_, lists, l));
        if (l >= last_.size() || !flatFits || !bezFits) {
            writeWhole(element, lists);
            return;
        }
    }
    const auto flatOf = [&](std::size_t l) -> std::vector<PointF>& {
        return path_ ? (*element.paths)[l] : *element.points;
    };
    for (const Span& span : spans_) {
        std::vector<PointF>& flat = flatOf(span.list);
        // The inner points begin one past the start node's anchor. layoutKept() has made sure that
        // their count is unchanged, so the copy ends before the next anchor.
        std::ranges::copy(
            span.inner,
            flat.begin() + static_cast<std::ptrdiff_t>(last_[span.list].anchorAt[span.start] + 1));
    }
    // Anchors are written apart from the spans, since a moved node may be the end of a segment and
    // the start of none.
    for (const auto& [l, i] : nodes_) {
        const PointF node = storedNode(path_, lists, l, i);
        flatOf(l)[last_[l].anchorAt[i]] = anchorPoint(node);
        if (curves_) {
            (*element.bez)[l][i] = node;
        }
    }
    VectorOps::refitBounds(element);
}

// Builds the element's lists from the flattened base and records the resulting layout, which later
// steps need in order to write in place.
void NodeDragWriter::writeWhole(DesignElement& element, const std::vector<NodeContour>& lists) {
    const std::size_t count = storedCount(path_, lists);
    if (curves_) {
        stored_.resize(count);
        for (std::size_t l = 0; l < count; ++l) {
            const std::size_t n = storedSize(path_, lists, l);
            stored_[l].clear();
            for (std::size_t i = 0; i < n; ++i) {
                stored_[l].push_back(storedNode(path_, lists, l, i));
            }
        }
        // Copied, not moved, so that `stored_` keeps its buffers for the next step.
        element.bez = stored_;
        if (path_) {
            element.points.reset();
        } else {
            element.paths.reset();
        }
    } else {
        element.bez.reset();
    }
    last_.resize(count);
    // The element's own lists are overwritten: a copied project brings them at the right size.
    if (path_ && (!element.paths || element.paths->size() != count)) {
        element.paths = std::vector<std::vector<PointF>>(count);
    } else if (!path_ && !element.points) {
        element.points = std::vector<PointF>{};
    }
    for (std::size_t l = 0; l < count; ++l) {
        std::vector<PointF>& flat = path_ ? (*element.paths)[l] : *element.points;
        spliceFromBase(l, lists, flat, last_[l].anchorAt);
        last_[l].size = flat.size();
    }
    VectorOps::refitBounds(element);
    // In-place steps leave these records alone: they run only when nodes, segments and point
    // counts equal them.
    lastNodes_ = nodes_;
    lastSpans_ = spans_;
    lastValid_ = true;
}

// Copies the base points and replaces the stretch of each span. With base anchors 0, 1, 7 in 8
// points, giving segment 1 eight inner points instead of five yields 11 points and anchors 0, 1,
// 10.
void NodeDragWriter::spliceFromBase(std::size_t list, const std::vector<NodeContour>& lists,
                                    std::vector<PointF>& out,
                                    std::vector<std::size_t>& anchorAt) const {
    const Flat& base = baseFlat_[list];
    const std::size_t n = base.anchorAt.size();
    // One past the last inner point of segment `s`: the next node's anchor, or the end of the list
    // for the last node.
    const auto next = [&](std::size_t s) {
        return s + 1 < n ? base.anchorAt[s + 1] : base.points.size();
    };
    // Signed, because a segment that gets flatter may need fewer points than in the base.
    std::ptrdiff_t grown = 0;
    for (const Span& span : spans_) {
        if (span.list == list) {
            grown += static_cast<std::ptrdiff_t>(span.inner.size()) -
                     static_cast<std::ptrdiff_t>(next(span.start) - base.anchorAt[span.start] - 1);
        }
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(base.points.size()) + grown));
    std::size_t from = 0;
    for (const Span& span : spans_) {
        if (span.list != list) {
            continue;
        }
        const std::size_t at = base.anchorAt[span.start];
        // Copies the untouched points up to the span. For two neighbouring spans `from` equals
        // `at` and nothing is copied.
        out.insert(out.end(), base.points.begin() + static_cast<std::ptrdiff_t>(from),
                   base.points.begin() + static_cast<std::ptrdiff_t>(at));
        out.push_back(anchorPoint(storedNode(path_, lists, list, span.start)));
        out.insert(out.end(), span.inner.begin(), span.inner.end());
        from = next(span.start);
    }
    out.insert(out.end(), base.points.begin() + static_cast<std::ptrdiff_t>(from),
               base.points.end());

    // Nodes after a segment whose point count changed move by the difference.
    anchorAt.resize(n);
    std::ptrdiff_t shift = 0;
    auto span = spans_.begin();
    for (std::size_t i = 0; i < n; ++i) {
        // `spans_` is sorted, so one pass serves all nodes. The test is `start < i`, as a segment
        // shifts the nodes after it but not its own start.
        for (;
             span != spans_.end() && (span->list < list || (span->list == list && span->start < i));
             ++span) {
            if (span->list == list) {
                const std::size_t baseInner = next(span->start) - base.anchorAt[span->start] - 1;
                shift += static_cast<std::ptrdiff_t>(span->inner.size()) -
                         static_cast<std::ptrdiff_t>(baseInner);
            }
        }
        anchorAt[i] =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(base.anchorAt[i]) + shift);
    }
    // The splice writes only the start anchors of spans. A moved last node of an open list, or the
    // only node of a list, still has its base position until this loop.
    for (const auto& [l, i] : nodes_) {
        if (l == list) {
            out[anchorAt[i]] = anchorPoint(storedNode(path_, lists, l, i));
        }
    }
}

}  // namespace pelkor
