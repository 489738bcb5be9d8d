// tool_overlay.h - What the editing tools draw over the design, as a display list in view
// points: group boxes, the trim piece, holding-tab gaps and marks, the node editor's drawing
// (node_overlay.h), and the trace preview.
#pragma once

#include <utility>
#include <vector>

#include "desktop/model/nodes/node_overlay.h"
#include "desktop/model/select/frame_drawing.h"
#include "geometry/regions/contour.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor {

class MacTools;
class MacWS;

// Drawn in this order: `below`, the node editor's drawing, `above` (the trace preview). Sizes in
// view points stay the same at every zoom.
struct ToolOverlay {
    OverlayDrawing below;
    NodeOverlay nodes;
    OverlayDrawing above;

    bool operator==(const ToolOverlay&) const = default;
};
ToolOverlay toolOverlayDrawing(const MacWS& ws, const MacTools& tools);

// Per outline contour that carries tab positions: its index and the gaps cut for the tabs.
std::vector<std::pair<int, std::vector<std::vector<Point>>>> tabGapPieces(
    const DesignElement& element, const std::vector<VectorOps::Contour>& contours);

// Appends the view points of the segment after its start: the curve's inner points (8 to 400
// steps) and the end node.
void appendSegmentCurve(const PointF& start, const PointF& end, std::vector<Point>& line,
                        const MacWS& ws);

}  // namespace pelkor
