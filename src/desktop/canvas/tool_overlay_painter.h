// tool_overlay_painter.h - Paints the editing tools' overlay on the canvas.
#pragma once

#include "desktop/model/select/tool_overlay.h"

class QPainter;

namespace pelkor {

// The shapes as paintOverlay draws them (long open strokes in pieces), the node markers stamped
// from four prepared pictures so that thousands of them stay cheap.
void paintToolOverlay(QPainter& painter, const ToolOverlay& overlay);

}  // namespace pelkor
