// workspace_peers.h - What the workspace commands call of the other desktop subsystems.
#pragma once

#include <optional>
#include <string>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

class ShapeClipboard;

// The node, tab and dialog tools of the editing-tools subsystem.
class EditingTools {
  public:
    virtual ~EditingTools() = default;

    // The element under node editing, and whether a node or a segment of it is selected.
    virtual std::optional<std::string> nodeElId() const = 0;
    virtual bool hasNodeSel() const = 0;
    virtual bool hasNodeSeg() const = 0;
    // Forgets the edited element and its selected node and segment.
    virtual void clearNodeEdit() = 0;
    // Starts node editing on the element or refuses with a message of its own.
    virtual void beginNodeEdit(const DesignElement& element) = 0;
    // Checks the selection itself and opens the dialog of "offset", "circArray", "trace" or
    // "adjustImg".
    virtual void openToolDialog(const std::string& toolId) = 0;
    // The Delete key in the holding-tab tool; whether a tab was removed.
    virtual bool deleteSelectedTab() = 0;
    virtual void deleteSelectedNodes() = 0;
    virtual void deleteSelectedSegment() = 0;
    // Moves the selected nodes (mm), one undo step; false when no node is selected.
    virtual bool nudgeNodes(double dx, double dy) = 0;
    // Leaves the entered group (grouping and ungrouping do).
    virtual void clearEnteredGroup() {}
};

// The menu bar's shown panels and the measure tool.
class DesktopMenu {
  public:
    virtual ~DesktopMenu() = default;

    // Shows the grid-array dialog.
    virtual void showGridArray() = 0;
    // Shows the right-hand panels and keeps them shown across restarts ("mac.showRight").
    virtual void showRightPanels() = 0;
    // Starts the measure tool on the selection; it reports an empty one itself.
    virtual void startMeasure() = 0;
};

// The move panel: arrow-key jog, jog speed and the user origin.
class MoveControls {
  public:
    virtual ~MoveControls() = default;

    // Jogs the machine by the arrow step when the move panel may take it; whether it did.
    virtual bool arrowJog(double dx, double dy, double zStep) = 0;
    // The jog feed, mm/min.
    virtual double jogSpeed() const = 0;
    // The origin set on the move panel, machine mm.
    virtual std::optional<Point> userOrigin() const = 0;
};

// Set by the desktop window; every member may be null, and a command then skips that step.
struct WorkspacePeers {
    EditingTools* tools = nullptr;
    DesktopMenu* menu = nullptr;
    MoveControls* move = nullptr;
    ShapeClipboard* systemClipboard = nullptr;
};

}  // namespace pelkor
