// editor_scene.h - What the editor canvas draws, in drawing order, as plain data.
#pragma once

#include <optional>
#include <vector>

#include "geometry/point.h"
#include "geometry/rect.h"
#include "i18n/palette.h"
#include "model/design_element.h"
#include "model/project.h"
#include "phone/model/editor_rulers.h"

namespace pelkor {

class EditorModel;

// One element as the canvas draws it: its box on the canvas (y down) and the centre its
// rotation and mirroring turn about.
struct EditorElementDraw {
    const DesignElement* element = nullptr;
    Rgba color;
    bool selected = false;
    Rect rect;
    Point centre;
};

// The bed, the grid (only with the setting), the rulers, the visible elements in list order,
// the stroke being drawn and the eraser circle. Refers to the project it was made from.
struct EditorScene {
    BedView view;
    Rect bed;
    std::vector<CanvasSegment> grid;
    EditorRulers rulers;
    std::vector<EditorElementDraw> elements;
    std::vector<Point> liveStroke;  // canvas points; empty unless at least two
    std::optional<Point> eraserCentre;
    double eraserRadius = 0;
};

// The colour of an element's mode: "cut" and "mark" exactly, anything else engraves.
Rgba editorModeColor(const DesignElement& element);

EditorScene editorScene(const Project& project, const EditorModel& editor, bool showGrid);

}  // namespace pelkor
