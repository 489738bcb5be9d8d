// xform_drag.h - Resizing, rotating and skewing the selection by dragging a frame handle.
#pragma once

#include <map>
#include <string>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "geometry/shapes/xframe.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacArrange;
class MacWS;

// The handle drag in progress, held by the workspace. Every step is worked out from the press
// (frame, point and the elements as they were), never from the elements of the moment.
struct XformDrag {
    std::string mode;  // "size", "rotate" or "skew"
    int handle = 0;
    XFrame frame;
    Point start;                                 // model mm
    std::map<std::string, DesignElement> snap;   // the unlocked selection at the press
    std::map<std::string, DesignElement> baked;  // skew: with rotation and mirroring applied
    std::map<std::string, Rect> bounds;          // local bounds of the elements of `snap`
    bool moved = false;
    std::string readout;  // beside the pointer from the first step on
};

// Starts a drag of any handle but the centre: one undo snapshot, the hover hint ends. Nothing
// without a frame.
void beginTransformDrag(MacWS& ws, int handle, Point model);
// One step to the pointer (model mm); Shift keeps the ratio on corners and snaps angles to
// 15°, Alt works about the centre. Writes the active project without an undo step.
void dragTransformHandle(MacWS& ws, const MacArrange& arrange, bool shift, bool option,
                         Point model);
// Ends the drag; a drag that never moved takes its undo snapshot back. Whether it moved.
bool endTransformDrag(MacWS& ws);

// The element scaled by (sx, sy) about the frame's anchor (a point of the unrotated frame
// box), kept 0.5 mm at least; a text changes its font size and stretch and is measured anew.
DesignElement resizeElement(DesignElement element, const XFrame& frame, Point anchor, double sx,
                            double sy);

// v in degrees within (−180, 180].
double normalizedDegrees(double v);

}  // namespace pelkor
