// editor_scene.cpp - Laying out the editor canvas's frame.
#include "phone/model/editor/editor_scene.h"

#include <algorithm>
#include <cmath>

#include "phone/model/editor/editor_model.h"
#include "phone/model/editor/element_box.h"

namespace pelkor {

// Builds one frame of the editor canvas from the project and the editor's current state.
// editorScene sets up the view first, because the bed, grid, rulers, element boxes, stroke and
// eraser are all placed with it. With the select tool it then asks editorHandles for the grips of
// the visible selected element, whose positions come from the editor itself. The scene points into
// the project's element list, so the project must outlive it and that list must not be reallocated
// meanwhile.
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
        // Bed y runs up and canvas y runs down, so the canvas top comes from the box's high edge.
        // With a 200 mm bed, scale 2 and origin 0, a box at y = 10 with height 30 starts at (200 -
        // 40) * 2 = 320 and ends at 380.
        const Point topLeft = view.toCanvas({box.x, box.y + box.height});
        EditorElementDraw draw;
        draw.element = &e;
        draw.color = editorModeColor(e);
        draw.selected = project.selectedId == e.id;
        draw.rect = {topLeft.x, topLeft.y, box.width * view.scale, box.height * view.scale};
        draw.centre = draw.rect.center();
        scene.elements.push_back(draw);
    }
    // A single point makes no line yet, so the stroke appears from its second point on.
    if (editor.liveStroke.size() > 1) {
        for (const PointF& p : editor.liveStroke) {
            scene.liveStroke.push_back(view.toCanvas({p.x, p.y}));
        }
    }
    if (editor.tool == "eraser" && editor.eraserAt) {
        scene.eraserCentre = view.toCanvas(*editor.eraserAt);
        // The radius is held in millimetres and scaled here, so the circle covers the same part of
        // the bed at every zoom.
        scene.eraserRadius = editor.eraserRadiusMm() * view.scale;
    }
    if (editor.tool == "select") {
        for (const DesignElement& e : project.elements) {
            if (e.visible && project.selectedId == e.id) {
                scene.handles = editorHandles(editor, e);
                break;
            }
        }
    }
    return scene;
}

EditorHandles editorHandles(const EditorModel& editor, const DesignElement& e) {
    constexpr Rgba kDeleteColor{1.0, 0.361, 0.478, 1};
    constexpr Rgba kWhite{1, 1, 1, 1};
    constexpr Rgba kInk{0, 0, 0, 0.82};
    const Rgba accent = Palette::accent;
    EditorHandles out;
    // A locked element keeps just its Lock handle; the early return leaves out the corner grips,
    // the other handles and the badge.
    if (e.locked) {
        out.handles.push_back({SelectionHandle::Lock,
                               editor.handleDrawPoint(SelectionHandle::Lock, e), "lock.fill",
                               Rgba{accent.r, accent.g, accent.b, 0.16}, accent, accent, 0});
        return out;
    }
    for (std::string_view corner : {"nw", "ne", "sw", "se"}) {
        out.corners.push_back(editor.cornerScreenPoint(corner, e));
    }
    const auto at = [&](SelectionHandle h) { return editor.handleDrawPoint(h, e); };
    // Rotate has to stay last, because the badge below takes its place from the back of this list.
    // Its symbol turns with the element: a rotation of 30 gives an angle of -30, which is
    // counter-clockwise on the canvas.
    out.handles = {
        {SelectionHandle::Delete, at(SelectionHandle::Delete), "trash", kWhite, kDeleteColor,
         kDeleteColor, 0},
        {SelectionHandle::Duplicate, at(SelectionHandle::Duplicate), "plus.square.on.square",
         kWhite, accent, kInk, 0},
        {SelectionHandle::Lock, at(SelectionHandle::Lock), "lock.open", kWhite, accent, kInk, 0},
        {SelectionHandle::Scale, at(SelectionHandle::Scale), "arrow.up.left.and.arrow.down.right",
         kWhite, accent, accent, -90},
        {SelectionHandle::Rotate, at(SelectionHandle::Rotate), "rotate.right", kWhite, accent,
         accent, -e.rotation},
    };
    // The badge shows only during a rotate drag of this very element, not during other drags or
    // while another element turns.
    if (editor.live && editor.live->kind == LiveDrag::Kind::Rotate && editor.live->elId == e.id) {
        out.badge = rotationBadgeText(e.rotation);
        out.badgeAt = out.handles.back().centre;
    }
    return out;
}

}  // namespace pelkor
