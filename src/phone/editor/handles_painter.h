// handles_painter.h - Draws the selected element's handles over the phone editor's canvas.
#pragma once

#include "phone/model/editor/editor_scene.h"

class QPainter;

namespace pelkor {

// Corner grips, the round handles with their symbols, and the rotation badge; fixed sizes in
// canvas points whatever the zoom.
void paintSelectionHandles(QPainter& painter, const EditorHandles& handles);

}  // namespace pelkor
