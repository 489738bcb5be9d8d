// mac_tools.h - The state of the editing tools, and the tool modes, dialogs and lookups they share.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/model/nodes/node_drag.h"
#include "desktop/model/nodes/node_model.h"
#include "desktop/model/nodes/node_overlay.h"
#include "desktop/model/select/pointer_tools.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/tools/trim_tool.h"
#include "desktop/model/workspace/workspace_peers.h"
#include "geometry/shapes/element_outline.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "geometry/text/font.h"
#include "model/design/design_element.h"
#include "platform/executor.h"
#include "platform/signal.h"

namespace pelkor {

class MacArrange;
class MacWS;

// A node of the element under node editing: list `c`, node `i`.
struct NodeRef {
    int c = 0;
    int i = 0;

    auto operator<=>(const NodeRef&) const = default;
};

// A holding tab: element id and position (contour index plus the share of its length).
struct TabRef {
    std::string id;
    double pos = 0;

    bool operator==(const TabRef&) const = default;
};

// What the canvas, its overlays, the node bar, the tool dialogs and the menus draw from; a
// change of any of it is announced.
struct ToolsShown {
    std::optional<std::string> dialog;  // "offset", "circArray", "trace", "adjustImg", "tabs"
    std::optional<std::string> enteredGroup;
    std::optional<std::string> nodeElId;
    std::optional<NodeRef> nodeSel;
    std::optional<NodeRef> nodeSeg;  // named by the node at its start
    std::set<NodeRef> nodeMulti;
    std::string nodeMode = "select";  // "select", "insert", "delete"
    std::optional<TabRef> tabSel;
    std::optional<Point> tabHover;
    std::string tbMode = "count";  // "count", else by spacing
    double tbCount = 4;
    double tbSpacing = 50;  // mm
    double tbWidth = 0.5;   // mm
    bool tbSkipInner = false;
    bool tbClear = true;
    std::vector<Point> trimHover;
    std::vector<std::vector<Point>> tracePreview;
    double caCount = 6;
    bool caUseCenter = false;
    double caCX = 0;
    double caCY = 0;
    double caRadius = 30;
    double caStart = 90;  // degrees
    double caTotal = 360;
    bool caRotate = true;
    double ofDist = 2;  // mm, positive outwards
    std::string ofJoin = "round";
    bool ofDelete = false;
    VectorOps::TraceParams tr;
    bool trDelete = false;
    bool trShow = true;

    bool operator==(const ToolsShown&) const = default;
};

// Working data of a running node, handle or tab drag; changes are not announced.
struct ToolsScratch {
    struct HandleGrab {
        NodeRef ref;
        bool out = false;  // the outgoing handle
    };
    using NodeList = NodeContour;
    std::optional<TabRef> tabGrab;
    std::optional<TabRef> tabPending;
    std::optional<HandleGrab> handleGrab;
    std::vector<NodeList> dragBase;
    Point dragStart;
    std::vector<NodeRef> dragRefs;
    Point grabOff;
    // The drag's lists: dragBase with the moved nodes, kept between steps, and what writes them.
    std::vector<NodeList> dragLists;
    NodeDragWriter dragWriter;
    std::weak_ptr<const Project> dragWritten;  // the project the last step stored
};

// The measure panel, as far as Exit Tool and the canvas pointer need it.
class MeasurePanel {
  public:
    virtual ~MeasurePanel() = default;
    virtual bool isOpen() const = 0;
    virtual void reset() = 0;
    // The measured segment near the model point, and picking one.
    virtual std::optional<int> pickSegment(Point /*model*/) const { return std::nullopt; }
    virtual void setSegIndex(int /*index*/) {}
};

// The geometry of the on-canvas text editor, view points.
struct TextOverlayGeo {
    Rect frame;
    double pad = 0;
    double angle = 0;  // radians
    Font font;
};

// The editing tools' state. One per application, owned beside the workspace: it is the
// workspace's editing-tools peer and the canvas pointer's hook for the select tool's handles
// and groups. Main thread only.
class MacTools final : public EditingTools, public PointerTools {
  public:
    // Connects to the workspace's tool changes; `arrange` gives the rotation and nesting
    // switches of the handle drags. Both outlive the tools.
    MacTools(MacWS& ws, const MacArrange& arrange);
    ~MacTools() override;
    MacTools(const MacTools&) = delete;
    MacTools& operator=(const MacTools&) = delete;

    Signal<>& changed() { return changed_; }
    const ToolsShown& shown() const { return shown_; }
    // Runs the change on a copy and announces it when anything differs.
    void update(const std::function<void(ToolsShown&)>& change);
    ToolsScratch& scratch() { return scratch_; }

    void setMeasure(MeasurePanel* measure) { measure_ = measure; }
    // The handle size factor (1, 1.35 or 1.7) from the workspace's preferences.
    double handleScale() const;

    // Clears what the tool being left owned ("nodes", "trim", "tabs").
    void leaveToolMode(const std::string& previousTool);
    // The Exit Tool command and whether it is enabled.
    void exitTool();
    bool canExitTool() const;

    // ---- EditingTools
    std::optional<std::string> nodeElId() const override { return shown_.nodeElId; }
    bool hasNodeSel() const override { return shown_.nodeSel.has_value(); }
    bool hasNodeSeg() const override { return shown_.nodeSeg.has_value(); }
    void clearNodeEdit() override;
    // Checks the selection for the dialog, flashing the refusal, then opens it.
    void openToolDialog(const std::string& toolId) override;
    // Converts the element in place to editable points (one undo step when that changes it)
    // and edits its nodes; a locked element or one without nodes is refused with a message.
    void beginNodeEdit(const DesignElement& element) override;
    void clearEnteredGroup() override { setEnteredGroup(std::nullopt); }
    // The Delete key in the tool "tabs": removes the selected tab, one undo step.
    bool deleteSelectedTab() override;
    // The node tool (mac_tools_nodes.cpp).
    void deleteSelectedNodes() override;
    void deleteSelectedSegment() override;
    bool nudgeNodes(double dx, double dy) override;

    // ---- Node editing
    MacWS& workspace() const { return ws_; }
    // The edited element of the active project; none without one.
    std::optional<DesignElement> nodeElement() const;
    // The same without a copy, valid until the project changes; null without one.
    const DesignElement* nodeElementRef() const;
    // Its node lists (none without it), kept while the project and the edited id stay the same.
    const std::vector<NodeContour>& nodeLists() const;
    // Replaces the edited element by what its lists make (one undo step) and moves the
    // selection and node editing to the first result; no result: nothing.
    void commitNodeContours(const DesignElement& element, const std::vector<NodeContour>& lists);
    // nodeMulti when not empty, else nodeSel, else none.
    std::vector<NodeRef> selectedNodeRefs() const;
    // The selected nodes, then both ends of the selected segment.
    std::vector<NodeRef> highlightedNodeRefs() const;
    // What the overlay keeps of the node editor's drawing between frames.
    NodeOverlayCache& nodeOverlayCache() const { return nodeOverlay_; }
    // "move" over a node, "point" over a segment, else "arrow".
    std::string nodeCursorName(Point model) const;
    void clearNodeSelection();
    bool grabHandle(Point model, double tolerance);

    // ---- PointerTools: the select tool's frame, handles and groups
    std::optional<int> transformHandleAt(Point view) const override;
    std::string cursorNameAt(Point view) const override;
    void beginTransformDrag(int handle, Point model) override;
    void dragTransformHandle(Point model, bool shift, bool option) override;
    void endTransformDrag() override;
    bool insideSelectionFrame(Point model) const override;
    bool insideTextEditor(Point view) const override;
    std::vector<std::string> groupMemberIds(const DesignElement& element) const override;
    void setEnteredGroup(std::optional<std::string> groupId) override;
    std::set<std::string> expandToGroups(std::set<std::string> ids) const override;
    // The measured segments, while the measure panel is open.
    std::optional<int> pickMeasuredSegment(Point model) const override;
    void setMeasuredSegment(int index) override;
    bool handlesTool(const std::string& tool) const override {
        return tool == "eraser" || tool == "nodes" || tool == "tabs" || tool == "trim";
    }
    void eraseNearPoint(Point model) override;
    std::string nodePress(Point model, double scale, bool shift) override;
    void dragNodes(Point model, bool shift) override;
    void dragBezierHandle(Point model, bool option) override;
    void clearHandleGrab() override { scratch_.handleGrab.reset(); }
    void insertNodeAt(Point model, double scale) override;
    void selectNodesInRect(const Rect& view, bool shift) override;
    void nodeEmptyClick(Point model) override;

    // ---- Holding-tab tool (mac_tools_tabs.cpp)
    std::string tabPress(Point model) override;
    void dragTab(Point model) override;
    void tabClick(const std::string& kind, bool moved) override;
    void updateTabHover(Point model) override;

    // ---- Trim tool (mac_tools_trim.cpp)
    bool trimAt(Point model, bool silent) override;
    void updateTrimHover(Point model) override;
    // The piece a trim at the point would remove, from the cached outlines.
    std::optional<TrimPick> trimPieceAt(Point model);

  private:
    MacWS& ws_;
    const MacArrange& arrange_;
    ToolsShown shown_;
    ToolsScratch scratch_;
    MeasurePanel* measure_ = nullptr;
    mutable SelectionFrameMemo frameMemo_;
    std::optional<TrimCache> trimCache_;
    struct NodeListsMemo {
        std::shared_ptr<const Project> project;
        std::string id;
        std::vector<NodeContour> lists;
        // While a drag step is stored: `lists` are those of the first project after `before`.
        bool next = false;
        std::shared_ptr<const Project> before;
    };
    // Starts a node or handle drag from the lists.
    void beginDrag(const std::vector<NodeContour>& lists);
    // Stores the drag's lists, whose nodes at `moved` changed since the base.
    void writeDragStep(const std::vector<NodeDragWriter::NodeIndex>& moved);
    mutable NodeListsMemo nodeMemo_;
    mutable NodeOverlayCache nodeOverlay_;
    Signal<> changed_;
    Connection toolConnection_;
};

// The selected elements that are neither images nor barcodes and not locked, project order.
std::vector<DesignElement> selectedVectorElements(const MacWS& ws);
// The first element of the active project with the id; none without one.
std::optional<DesignElement> activeElementById(const MacWS& ws,
                                               const std::optional<std::string>& id);
// The editor's geometry for the text open for editing; none when no text is.
std::optional<TextOverlayGeo> textOverlayGeometry(const MacWS& ws);
// Whether a view point lies in the editor's box (the element's box with its margins, turned
// with it).
bool textEditorContains(const TextOverlayGeo& geo, Point view);
// After `delay`, on the executor: `shoot(name)`, then `done`.
TimerHandle screenshotAfter(Executor& executor, std::string name, Millis delay,
                            std::function<void(const std::string&)> shoot,
                            std::function<void()> done);

}  // namespace pelkor
