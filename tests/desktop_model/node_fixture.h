// node_fixture.h - A workspace with the editing tools in the node tool, and node list builders.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/model/nodes/node_model.h"
#include "desktop/model/tools/mac_tools.h"
#include "workspace_fixture.h"

namespace pelkor::test {

// A node with the given handles (absent when not given).
inline PointF curveNode(double x, double y, std::optional<Point> in, std::optional<Point> out) {
    PointF p = anchor(x, y);
    if (in) {
        p.ix = in->x;
        p.iy = in->y;
    }
    if (out) {
        p.ox = out->x;
        p.oy = out->y;
    }
    return p;
}

inline std::vector<PointF> anchors(const std::vector<Point>& points) {
    std::vector<PointF> out;
    for (const Point& p : points) {
        out.push_back(anchor(p.x, p.y));
    }
    return out;
}

inline DesignElement pathOf(std::string id, std::vector<std::vector<PointF>> subpaths) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "path";
    e.paths = std::move(subpaths);
    return e;
}

// A path element whose `bez` holds the lists (and `paths` their flattening).
inline DesignElement bezPathOf(std::string id, std::vector<std::vector<PointF>> lists) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "path";
    std::vector<NodeContour> contours;
    for (auto& l : lists) {
        contours.push_back({std::move(l), true});
    }
    writeNodeContours(e, contours);
    return e;
}

// An open polyline whose `bez` holds the nodes.
inline DesignElement bezPolylineOf(std::string id, std::vector<PointF> nodes) {
    DesignElement e;
    e.id = std::move(id);
    e.type = "polyline";
    writeNodeContours(e, {{std::move(nodes), false}});
    return e;
}

inline std::vector<Point> xy(const std::vector<PointF>& nodes) {
    std::vector<Point> out;
    for (const PointF& p : nodes) {
        out.push_back({p.x, p.y});
    }
    return out;
}

class NodeTest : public WorkspaceTest {
  protected:
    // The elements in a project, the node tool on and node editing on `id`; zoom 1, the bed's
    // corner at the view's origin.
    MacWS& editNodes(std::vector<DesignElement> elements, const std::string& id) {
        MacWS& w = openWithElements(std::move(elements));
        tools = std::make_unique<MacTools>(w, arrange);
        w.setPeers({tools.get()});
        w.setScale(1);
        w.setOffset({0, 0});
        w.setTool("nodes");
        tools->beginNodeEdit(element(id));
        return w;
    }
    std::vector<NodeContour> lists(const std::string& id) const {
        return nodeContours(element(id));
    }
    std::vector<Point> nodesOf(const std::string& id, std::size_t c = 0) const {
        return xy(lists(id).at(c).pts);
    }
    void select(std::set<NodeRef> multi, std::optional<NodeRef> sel = std::nullopt,
                std::optional<NodeRef> seg = std::nullopt) {
        tools->update([&](ToolsShown& s) {
            s.nodeSel = sel ? sel : (multi.empty() ? std::nullopt : std::optional(*multi.begin()));
            s.nodeMulti = std::move(multi);
            s.nodeSeg = seg;
        });
    }
    void selectSegment(NodeRef seg) { select({}, std::nullopt, seg); }
    std::size_t undoDepth() const { return ws->undoStack().size(); }

    std::unique_ptr<MacTools> tools;
};

}  // namespace pelkor::test
