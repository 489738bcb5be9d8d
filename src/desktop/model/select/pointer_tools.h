// pointer_tools.h - What the canvas pointer asks of the editing tools that hook into it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacWS;

// Each editing tool overrides the steps it owns when it lands; until then the defaults hold:
// the select tool has no handles, a group counts as its one shape, every cursor is the arrow,
// and the node, tab, trim and eraser presses give "none".
class PointerTools {
  public:
    virtual ~PointerTools() = default;

    // ---- Transform handles and selection frame (view points)
    virtual std::optional<int> transformHandleAt(Point /*view*/) const { return std::nullopt; }
    virtual std::string cursorNameAt(Point /*view*/) const { return "arrow"; }
    virtual void beginTransformDrag(int /*handle*/, Point /*model*/) {}
    virtual void dragTransformHandle(Point /*model*/, bool /*shift*/, bool /*option*/) {}
    virtual void endTransformDrag() {}
    // Whether the model point lies inside the (possibly rotated) frame of the selection.
    virtual bool insideSelectionFrame(Point /*model*/) const { return false; }

    // ---- Groups
    // The element and the members of its group, unless that group is entered.
    virtual std::vector<std::string> groupMemberIds(const DesignElement& element) const {
        return {element.id};
    }
    virtual void setEnteredGroup(std::optional<std::string> /*groupId*/) {}
    // The selection grown to whole groups, except inside an entered group.
    virtual std::set<std::string> expandToGroups(std::set<std::string> ids) const { return ids; }

    // ---- Whether the press of "nodes", "tabs", "trim" or "eraser" has its operations yet.
    virtual bool handlesTool(const std::string& /*tool*/) const { return false; }

    // ---- Node and tab tools: the drag kind a press starts, and its steps
    // Shift counts when the last hover or the event reported it.
    virtual std::string nodePress(Point /*model*/, double /*scale*/, bool /*shift*/) {
        return "none";
    }
    virtual std::string tabPress(Point /*model*/) { return "none"; }
    virtual void dragNodes(Point /*model*/, bool /*shift*/) {}
    virtual void dragBezierHandle(Point /*model*/, bool /*option*/) {}
    virtual void dragTab(Point /*model*/) {}
    virtual void clearHandleGrab() {}
    virtual void tabClick(const std::string& /*kind*/, bool /*moved*/) {}
    virtual void insertNodeAt(Point /*model*/, double /*scale*/) {}
    virtual void selectNodesInRect(const Rect& /*view*/, bool /*shift*/) {}
    virtual void nodeEmptyClick(Point /*model*/) {}

    // ---- Trim and eraser
    // Whether a piece was removed.
    virtual bool trimAt(Point /*model*/, bool /*silent*/) { return false; }
    virtual void eraseNearPoint(Point /*model*/) {}

    // ---- Measure tool: the measured segment near the point while its panel is open
    virtual std::optional<int> pickMeasuredSegment(Point /*model*/) const { return std::nullopt; }
    virtual void setMeasuredSegment(int /*index*/) {}

    // ---- Whether a view point lies in the on-canvas text editor, when it is shown
    virtual bool insideTextEditor(Point /*view*/) const { return false; }

    // ---- Hover previews of the trim and tab tools
    virtual void updateTrimHover(Point /*model*/) {}
    virtual void updateTabHover(Point /*model*/) {}
};

}  // namespace pelkor
