// node_bar.cpp - The node bar's ten commands, their enable rules and dispatch, and Align Nodes.
#include "desktop/model/nodes/node_bar.h"

#include <algorithm>
#include <array>
#include <limits>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/nodes/node_commands.h"
#include "desktop/model/tools/mac_tools.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// One row of the command table behind the node bar, with both languages side by side. nodeBarItems
// turns the rows into display items, while nodeCommandEnabled, runNodeCommand and nodeModeActive
// compare against the same id strings written out by hand. A new or renamed id therefore has to be
// changed in those functions too, or the command stays disabled and running it does nothing.
struct Entry {
    const char* id;
    const char* zhTitle;
    const char* enTitle;
    const char* zhDetail;
    const char* enDetail;
    const char* key;
};

// Row order is the order nodeBarItems returns. The array size is fixed at 10, so a further row
// needs a larger size to compile, and a removed row needs a smaller one: left at 10, the last
// entry would hold null pointers, from which no std::string can be built.
constexpr std::array<Entry, 10> kEntries{{
    {"select", "选择节点", "Select Nodes", "点击或框选节点，拖动移动；Shift 加选或约束方向",
     "Click or drag a box to select nodes, drag to move; Shift adds or constrains", ""},
    {"insert", "插入节点", "Insert Node",
     "在所选线段中点插入节点；未选线段时切换插入模式（点击线段添加节点）",
     "Inserts a node in the selected segment; with none selected toggles Insert mode (click a "
     "segment to add a node)",
     "I"},
    {"delete", "删除节点", "Delete Node",
     "删除所选节点或线段；未选择时切换删除模式（点击节点删除）",
     "Deletes the selected nodes or segment; with none selected toggles Delete mode (click a node "
     "to remove it)",
     "D"},
    {"break", "在节点处断开", "Break at Node", "在所选节点处断开路径",
     "Breaks the path at the selected node", "B"},
    {"smooth", "平滑节点", "Smooth Node", "把所选尖角节点变为平滑曲线",
     "Rounds the selected corner nodes into a smooth curve", "S"},
    {"corner", "尖角节点", "Corner Node", "把所选节点处的曲线变回尖角",
     "Turns the curve at the selected node back into a sharp corner", "V"},
    {"join", "连接节点", "Join Nodes", "连接开放路径的端点（闭合或接到最近的开放路径）",
     "Joins an open path's end node (closes it, or joins the nearest open path)", "J"},
    {"curve", "转换为曲线", "Convert to Curve", "把所选线段弯曲为曲线",
     "Bends the selected segment into a curve", "C"},
    {"line", "转换为直线", "Convert to Line", "把所选线段所在曲线（或所选节点之间）变为直线",
     "Straightens the curve containing the selected segment (or between the selected nodes)", "L"},
    {"align", "对齐节点", "Align Nodes", "把所选节点排成水平或垂直的一条线",
     "Lines the selected nodes up horizontally or vertically", "A"},
}};

}  // namespace

std::vector<NodeBarItem> nodeBarItems() {
    std::vector<NodeBarItem> out;
    for (const Entry& e : kEntries) {
        out.push_back(
            {e.id, macText(e.zhTitle, e.enTitle), macText(e.zhDetail, e.enDetail), e.key});
    }
    return out;
}

// "select", "insert" and "delete" ask only for an element under node editing, because without a
// selection insert and delete still switch the node mode. "break" accepts any selected node, end
// nodes included; breakAtSelectedNode answers those with a message. An unknown id counts as
// disabled.
bool nodeCommandEnabled(const std::string& id, const MacTools& tools) {
    const ToolsShown& s = tools.shown();
    if (id == "select" || id == "insert" || id == "delete") {
        return s.nodeElId.has_value();
    }
    if (id == "break") {
        return s.nodeElId && s.nodeSel;
    }
    if (id == "smooth" || id == "corner") {
        return hasSelectedNodes(tools);
    }
    if (id == "join") {
        return selectedNodeIsOpenEnd(tools);
    }
    if (id == "curve") {
        return hasSelectedSegment(tools);
    }
    // Mirrors the two ways segmentToLine can work: one selected segment, or at least two selected
    // nodes in the same contour. selectedNodesInOneContour does not look at the element, so that
    // is tested here separately.
    if (id == "line") {
        return hasSelectedSegment(tools) ||
               (tools.nodeElementRef() != nullptr && selectedNodesInOneContour(tools).has_value());
    }
    if (id == "align") {
        return hasSeveralSelectedNodes(tools);
    }
    return false;
}

void runNodeCommand(const std::string& id, MacTools& tools) {
    // Picking "select" sets the mode outright, whereas insert and delete toggle theirs and fall
    // back to "select" when run a second time.
    if (id == "select") {
        tools.update([](ToolsShown& s) { s.nodeMode = "select"; });
    } else if (id == "insert") {
        insertNodeCommand(tools);
    } else if (id == "delete") {
        deleteNodeCommand(tools);
    } else if (id == "break") {
        breakAtSelectedNode(tools);
    } else if (id == "smooth") {
        smoothNodes(tools);
    } else if (id == "corner") {
        cornerNodes(tools);
    } else if (id == "join") {
        joinNodes(tools);
    } else if (id == "curve") {
        segmentToCurve(tools);
    } else if (id == "line") {
        segmentToLine(tools);
    } else if (id == "align") {
        alignNodes(tools);
    }
}

// The list of ids limits the answer to the three modes, so a one-shot command such as "join" is
// not shown as active.
bool nodeModeActive(const std::string& id, const MacTools& tools) {
    return (id == "select" || id == "insert" || id == "delete") && tools.shown().nodeMode == id;
}

void alignNodes(MacTools& tools) {
    const std::optional<DesignElement> element = tools.nodeElement();
    const std::vector<NodeRef> refs = tools.selectedNodeRefs();
    if (!element || refs.size() < 2) {
        macFlash(tools.workspace(), "请选择至少两个节点", "Select at least two nodes");
        return;
    }
    std::vector<NodeContour> lists = nodeContours(*element);
    std::vector<NodeRef> kept;
    // nodeOf indexes the lists without a bounds check, so references that no longer name a node
    // are dropped first. If just one survives, the mean is its own position and it moves by zero.
    std::copy_if(refs.begin(), refs.end(), std::back_inserter(kept),
                 [&](const NodeRef& r) { return namesNode(lists, r.c, r.i); });
    if (kept.empty()) {
        return;
    }
    const auto nodeOf = [&](const NodeRef& r) -> PointF& {
        return lists[static_cast<std::size_t>(r.c)].pts[static_cast<std::size_t>(r.i)];
    };
    // The infinite start values make the first node set both corners of the box; kept is not empty
    // here, so the box ends up spanning real nodes.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    Point lo{kInf, kInf};
    Point hi{-kInf, -kInf};
    Point sum;
    for (const NodeRef& r : kept) {
        const Point p = anchorOf(nodeOf(r));
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        sum = sum + p;
    }
    const Point mean = sum * (1.0 / static_cast<double>(kept.size()));
    // The longer side of the selection's box decides, and a tie counts as horizontal. Nodes at
    // (0,0), (10,2) and (20,4) span 20 by 4, so each keeps its x and gets the mean y, 2.
    const bool horizontal = hi.x - lo.x >= hi.y - lo.y;
    // A second pass is needed because the mean must come from the positions before any node has
    // moved. movedNode is given an offset, not a target, and one axis of it is zero.
    for (const NodeRef& r : kept) {
        PointF& node = nodeOf(r);
        node = movedNode(node, horizontal ? Point{0, mean.y - node.y} : Point{mean.x - node.x, 0});
    }
    tools.commitNodeContours(*element, lists);
}

}  // namespace pelkor
