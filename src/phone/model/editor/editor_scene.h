// editor_scene.h - What the editor canvas draws, in drawing order, as plain data.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "i18n/palette.h"
#include "model/design/design_element.h"
#include "model/design/project.h"
#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/editor_rulers.h"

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

// One round handle: its centre (canvas points), symbol, colours and the symbol's turn.
struct EditorHandleDraw {
    SelectionHandle handle = SelectionHandle::Delete;
    Point centre;
    std::string_view symbol;
    Rgba disc;
    Rgba ring;
    Rgba ink;
    double angle = 0;  // degrees on the canvas; negative turns counter-clockwise
};

// The selected element's handles: corner grips, round handles and, while it turns, the badge.
struct EditorHandles {
    std::vector<Point> corners;  // "nw", "ne", "sw", "se"; none for a locked element
    std::vector<EditorHandleDraw> handles;
    std::optional<std::string> badge;
    Point badgeAt;  // where the rotate handle is drawn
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
    std::optional<EditorHandles> handles;  // with the select tool on a visible selection
};

// The handles of the element as the editor shows them now.
EditorHandles editorHandles(const EditorModel& editor, const DesignElement& element);

// The colour of an element's mode: "cut" and "mark" exactly, anything else engraves.
Rgba editorModeColor(const DesignElement& element);

EditorScene editorScene(const Project& project, const EditorModel& editor, bool showGrid);

}  // namespace pelkor
