// selection_frame.h - The select tool's frame around the selection, its handles and their hit test.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/store/project_order.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/xframe.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacWS;

// Handle numbers: 0-8 the 3 × 3 grid of the box row by row from the top (4 the centre, which
// moves), 10-18 the rotate zones of the corners (index − 10), 20 the horizontal skew on the top
// edge, 21 the vertical skew on the right edge.
inline constexpr int kCentreHandle = 4;
inline constexpr int kSkewTop = 20;
inline constexpr int kSkewRight = 21;

// Handle geometry, view points (the half sizes and the zone radius times the handle scale k).
inline constexpr double kHandleGap = 10;
inline constexpr double kHandleHalf = 7;
inline constexpr double kRotateRadius = 30;
inline constexpr double kRotateMinCos = -0.2;
inline constexpr double kSmallFrame = 30;  // shorter side below this: corners only
inline constexpr double kAxisFloor = 1e-9;

inline bool isRotateHandle(int h) {
    return h >= 10 && h <= 18;
}
inline bool isSkewHandle(int h) {
    return h >= kSkewTop;
}

struct PlacedHandle {
    int index = 0;
    Point view;

    bool operator==(const PlacedHandle&) const = default;
};

struct FrameAxes {
    Point u;  // the frame's x axis on screen
    Point v;  // its y axis, pointing down the screen
};

// The handle scale k of the cursor-size preference: 1, 1.35 or 1.7.
double handleScaleOf(const MacWS& ws);

// The selected unlocked elements, project order.
std::vector<DesignElement> unlockedSelection(const MacWS& ws);
// The frame of the select tool's selection: none in other tools, while a text is edited, for
// a selection of locked elements only, or for a box without area. One unlocked element gives
// its rotation; every other selection an unrotated frame.
std::optional<XFrame> selectionFrame(const MacWS& ws);

// The handle's model point on the unrotated box (rotate zones: their corner's).
Point handlePoint(int handle, const Rect& box);
Point frameToView(const MacWS& ws, const XFrame& frame, Point model);
FrameAxes frameAxes(const MacWS& ws, const XFrame& frame);
// The outward direction a·U + b·V of the handle (20: −V, 21: U; rotate zones: their corner's).
Point handleDirection(const FrameAxes& axes, int handle);
Point handleScreenPoint(const MacWS& ws, const XFrame& frame, const FrameAxes& axes, int handle);

// No skew for a selection holding an image or a barcode.
bool selectionCanSkew(const MacWS& ws);
// The offered size, centre and skew handles, and rotate zones, each with its view point.
std::vector<PlacedHandle> visibleHandles(const MacWS& ws, const XFrame& frame);
std::vector<PlacedHandle> visibleHandles(const MacWS& ws, const XFrame& frame, bool canSkew);
std::vector<PlacedHandle> rotateHandles(const MacWS& ws, const XFrame& frame);

// The frame of the selection with its skew permission.
struct SelectionFrame {
    XFrame frame;
    bool canSkew = true;
};
// Both worked out now.
std::optional<SelectionFrame> currentSelectionFrame(const MacWS& ws);
// Works the frame out once per state of the project, the selection, the tool and the text
// edit: the hover asks for it on every pointer event.
class SelectionFrameMemo {
  public:
    std::optional<SelectionFrame> get(const MacWS& ws);

  private:
    bool valid_ = false;
    SharedProject project_;  // held, so that its address is not reused while remembered
    std::set<std::string> sel_;
    std::string tool_;
    bool textEdit_ = false;
    std::optional<SelectionFrame> frame_;
};

// The handle under the view point: squares by class (corners, skew, edges, centre), then the
// rotate ring outside a corner; `k` is the handle scale.
std::optional<int> transformHandleAt(const MacWS& ws, Point view, double k);
std::optional<int> transformHandleAt(const MacWS& ws, Point view, double k,
                                     const std::optional<SelectionFrame>& frame);

// What a click on the element selects: its group, unless that group is the entered one.
std::vector<std::string> groupMemberIds(const MacWS& ws, const DesignElement& element,
                                        const std::optional<std::string>& enteredGroup);
// The ids widened to whole groups, the entered group excepted.
std::set<std::string> expandToGroups(const MacWS& ws, std::set<std::string> ids,
                                     const std::optional<std::string>& enteredGroup);

}  // namespace pelkor
