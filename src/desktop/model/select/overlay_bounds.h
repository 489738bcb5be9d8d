// overlay_bounds.h - The view-point boxes that the canvas's overlays cover, so that a change of
// one repaints only where it was and where it is.
#pragma once

#include <vector>

#include "desktop/model/canvas/canvas_scene.h"
#include "desktop/model/select/frame_drawing.h"
#include "desktop/model/select/tool_overlay.h"
#include "geometry/shapes/rect.h"

namespace pelkor {

// Each box holds everything the drawing may touch: strokes grown by their miters, node markers
// and labels at their largest, and a pixel of antialiasing. The null rectangle for nothing.
Rect overlayBounds(const OverlayDrawing& drawing);
Rect overlayBounds(const ToolOverlay& overlay);
Rect overlayBounds(const SceneFigure& figure);
Rect overlayBounds(const std::vector<SelectionDraw>& selection);
Rect overlayBounds(const std::vector<ViewSegment>& segments, double width);

}  // namespace pelkor
