// editor_scene.cpp - Laying out the editor canvas's frame.
#include "phone/model/editor_scene.h"

#include <algorithm>
#include <cmath>

#include "phone/model/editor_model.h"
#include "phone/model/element_box.h"

namespace pelkor {

// Turns the project and the editor's state into canvas coordinates for one frame. editorScene
// fixes the view first, since the bed, grid, rulers, elements, live stroke and eraser are all
// placed through it, and takes each element's colour from its mode.
Rgba editorModeColor(const DesignElement& element) {
    if (element.mode == "cut") {
        return Palette::modeCut;
    }
    return element.mode == "mark" ? Palette::modeMark : Palette::modeEngrave;
}

EditorScene editorScene(const Project& project, const EditorModel& editor, bool showGrid) {
    EditorScene scene;
    scene.view = {project.bedW, project.bedH, editor.scale, editor.origin};
    const BedView& view = scene.view;
    scene.bed = {view.origin.x, view.origin.y, project.bedW * view.scale,
                 project.bedH * view.scale};
    if (showGrid) {
        scene.grid = editorGridLines(view);
    }
    scene.rulers = editorRulers(view);
    scene.elements.reserve(project.elements.size());
    for (const DesignElement& e : project.elements) {
        if (!e.visible) {
            continue;
        }
        const Rect box = editorElementBox(e);
        // Bed y grows upward and canvas y downward, so the box's upper edge, y plus height, gives
        // the canvas rectangle's top.
        const Point topLeft = view.toCanvas({box.x, box.y + box.height});
        EditorElementDraw draw;
        // Points into the project's list, so adding or removing elements there can leave the scene
        // with dangling pointers.
        draw.element = &e;
        draw.color = editorModeColor(e);
        draw.selected = project.selectedId == e.id;
        draw.rect = {topLeft.x, topLeft.y, box.width * view.scale, box.height * view.scale};
        draw.centre = draw.rect.center();
        scene.elements.push_back(draw);
    }
    if (editor.liveStroke.size() > 1) {
        for (const PointF& p : editor.liveStroke) {
            scene.liveStroke.push_back(view.toCanvas({p.x, p.y}));
        }
    }
    if (editor.tool == "eraser" && editor.eraserAt) {
        const double mm = editor.eraserMm();
        scene.eraserCentre = view.toCanvas(*editor.eraserAt);
        // NaN is caught first because std::clamp would return it. A size of 25 is held at 10, so
        // at scale 2 the radius is 20.
        scene.eraserRadius = (std::isnan(mm) ? 1.0 : std::clamp(mm, 1.0, 10.0)) * view.scale;
    }
    return scene;
}

}  // namespace pelkor
