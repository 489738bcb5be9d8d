// canvas_scene.cpp - The scene pass: bed, grid, markers, rulers, and the element and selection
// passes.
#include "desktop/model/canvas/canvas_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/store/app_store.h"
#include "desktop/model/canvas/canvas_colors.h"
#include "desktop/model/job/job_origin.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_peers.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

using CanvasColors::white;
using CanvasColors::withAlpha;

// Turns the workspace's state and a CanvasLook into one frame of plain drawing data.
// buildCanvasScene takes a copy of the view mapping, then appends layers from the bed up to the
// rulers, and the helpers map millimetres to view points through that copy. The layers must be
// appended in SceneStep order, because nothing sorts them later and replaceSceneLayer finds its
// place by that order. Elements, selection and rulers travel in their own fields of the scene, and
// a layer without figures marks when they are drawn.
constexpr double kOriginRing = 10;
// An arm is the length from the centre outwards, so 8 gives a cross 16 points across. The ring and
// disk values are diameters.
constexpr double kLaserArm = 8;
constexpr double kLastJobArm = 12;
constexpr double kJobOriginDisk = 10;
constexpr double kJobOriginArm = 9;
constexpr double kCentreArm = 14;
constexpr double kCornerSquare = 7;
constexpr double kBoldOutline = 1.6;

// Horizontal and vertical lines through p, `arm` each way.
std::vector<ViewSegment> crossAt(Point p, double arm) {
    return {{{p.x - arm, p.y}, {p.x + arm, p.y}}, {{p.x, p.y - arm}, {p.x, p.y + arm}}};
}

SceneFigure stroke(Rgba color, double width, std::vector<ViewSegment> segments = {}) {
    SceneFigure f;
    f.color = color;
    f.width = width;
    f.segments = std::move(segments);
    return f;
}

// The view's y axis points down, so the rectangle's top-left corner is the model point (0, bedH).
// With scale 2, offset (60, 40) and a 300 × 200 bed, the corners map to (60, 40) and (660, 440),
// which gives a 600 × 400 rectangle.
Rect bedViewRect(const CanvasViewMap& map) {
    const Point topLeft = map.toView({0, map.bedH});
    const Point bottomRight = map.toView({map.bedW, 0});
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

// Appends without looking at the layers already there, so callers have to add their steps in
// ascending order.
void addLayer(CanvasScene& scene, SceneStep step, std::vector<SceneFigure> figures) {
    scene.layers.push_back({step, std::move(figures)});
}

void addUnderLayers(CanvasScene& scene, const MacWS& ws, const CanvasLook& look) {
    const CanvasViewMap& map = scene.map;
    const Rect bed = bedViewRect(map);
    SceneFigure bedFill;
    bedFill.rects = {bed};
    bedFill.fill = true;
    bedFill.color = scene.dark ? white(0.3) : white(1);
    addLayer(scene, SceneStep::Bed, {bedFill});

    const AppStore* store = ws.store();
    // The switch for the grid is in the store's settings, while its spacing and opacity come from
    // the look. Without a store there is no grid.
    if (store && store->state().settings.showGrid) {
        const double step = canvasGridStep(look.gridSpacing, map.scale);
        const Rgba tone = scene.dark ? white(1) : CanvasColors::systemGray;
        addLayer(scene, SceneStep::Grid,
                 {stroke(withAlpha(tone, look.gridAlpha), 0.5, canvasGridLines(map, step))});
    }

    SceneFigure border = stroke(CanvasColors::systemGray, 1.0);
    border.rects = {bed};
    addLayer(scene, SceneStep::Border, {border});

    SceneFigure ring = stroke(CanvasColors::systemOrange, 2.0);
    // The ring sits on the model origin, the bed's lower-left corner, and takes a diameter: 10
    // points reach 5 points out from the corner.
    ring.circles = {{map.toView({0, 0}), kOriginRing}};
    addLayer(scene, SceneStep::OriginRing, {ring});
}

void addMarquee(CanvasScene& scene, const MacWS& ws) {
    if (!ws.marquee()) {
        return;
    }
    SceneFigure band = stroke(Palette::accent, 1.0);
    // The rectangle goes in unmapped, unlike the other figures here, so the workspace has to hold
    // it in view points.
    band.rects = {*ws.marquee()};
    band.dash = {3, 3};
    addLayer(scene, SceneStep::Marquee, {band});
}

void addMarkers(CanvasScene& scene, const MacWS& ws, const CanvasLook& look, double w, double h) {
    const CanvasViewMap& map = scene.map;
    // headCrossLayer returns a whole layer with its step already set, so it is pushed as it is. It
    // has to come first here, since LaserPosition precedes the other markers in SceneStep.
    if (std::optional<SceneLayer> head = headCrossLayer(ws, map)) {
        scene.layers.push_back(std::move(*head));
    }
    if (look.lastJobPos) {
        const Point p = map.toView(*look.lastJobPos);
        SceneFigure mark = stroke(CanvasColors::systemPink, 1.5, crossAt(p, kLastJobArm));
        // The same constant serves as arm and as diameter: the circle's radius is 6 points, so
        // each arm of 12 sticks out 6 points beyond it.
        mark.circles = {{p, kLastJobArm}};
        addLayer(scene, SceneStep::LastJob, {mark});
    }
    if (const std::optional<Point> origin = jobOriginReference(ws)) {
        const Point p = map.toView(*origin);
        SceneFigure disk;
        disk.fill = true;
        disk.color = CanvasColors::jobOrigin;
        disk.circles = {{p, kJobOriginDisk}};
        // Figures are listed in drawing order, the disk and then the cross. The disk's radius is 5
        // points, so the 9-point arms show 4 points beyond its edge.
        addLayer(scene, SceneStep::JobOrigin,
                 {disk, stroke(CanvasColors::jobOrigin, 1.25, crossAt(p, kJobOriginArm))});
    }
    if (look.centerCross) {
        const Point p = map.toView({map.bedW / 2, map.bedH / 2});
        addLayer(scene, SceneStep::CentreCross,
                 {stroke(withAlpha(CanvasColors::systemBlue, 0.7), 1.0, crossAt(p, kCentreArm))});
    }
    if (look.lineCursor && ws.cursor()) {
        const Point p = map.toView(*ws.cursor());
        // The lines run across the whole canvas and not just the bed, which is why this function
        // needs w and h. The cursor is kept in model millimetres, so it is mapped first.
        SceneFigure lines = stroke(withAlpha(CanvasColors::systemBlue, 0.45), 0.6,
                                   {{{0, p.y}, {w, p.y}}, {{p.x, 0}, {p.x, h}}});
        lines.dash = {4, 3};
        addLayer(scene, SceneStep::LineCursor, {lines});
    }
}

// The element's unturned box in view points.
Rect boxInView(const CanvasViewMap& map, const Rect& box) {
    // With y pointing up in the model, the box's upper edge is y + height. At scale 2, offset (60,
    // 40) and bed height 200, a box at (10, 20) of 30 × 40 mm becomes 60 × 80 points at (80, 320).
    const Point topLeft = map.toView({box.x, box.y + box.height});
    const Point bottomRight = map.toView({box.x + box.width, box.y});
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

std::optional<std::string> nodeElementId(const MacWS& ws) {
    const EditingTools* tools = ws.peers().tools;
    return tools ? tools->nodeElId() : std::nullopt;
}

// The workspace gives a plain pointer, but the frame has to hold the project, so the store's list
// is searched for the entry with the same address. The result is null without a project or a
// store, or when the list doesn't have it; the scene then doesn't keep the project alive.
SharedProject sharedProject(const MacWS& ws) {
    const Project* active = ws.project();
    if (active == nullptr || ws.store() == nullptr) {
        return nullptr;
    }
    for (const SharedProject& p : ws.store()->projects()) {
        if (p.get() == active) {
            return p;
        }
    }
    return nullptr;
}

}  // namespace

CanvasLook canvasLookOf(const MacPrefs& prefs) {
    const MacPrefsData& d = prefs.d();
    CanvasLook look;
    look.darkBg = d.darkBg;
    look.gridSpacing = d.gridSpacing;
    look.gridAlpha = prefs.gridAlpha();
    look.filled = d.filled;
    look.antialias = d.antialias;
    look.centerCross = d.centerCross;
    look.lineCursor = d.lineCursor;
    return look;
}

bool canvasIsDark(const CanvasLook& look) {
    return look.darkBg || look.windowDark;
}

std::optional<SceneLayer> headCrossLayer(const MacWS& ws, const CanvasViewMap& map) {
    const AppStore* store = ws.store();
    if (store == nullptr || !store->state().device.connected) {
        return std::nullopt;
    }
    const DeviceState& device = store->state().device;
    return SceneLayer{SceneStep::LaserPosition,
                      {stroke(CanvasColors::systemRed, 1.5,
                              crossAt(map.toView({device.mposX, device.mposY}), kLaserArm))}};
}

const SceneLayer* sceneLayer(const CanvasScene& scene, SceneStep step) {
    for (const SceneLayer& layer : scene.layers) {
        if (layer.step == step) {
            return &layer;
        }
    }
    return nullptr;
}

void replaceSceneLayer(CanvasScene& scene, SceneStep step, std::optional<SceneLayer> layer) {
    // Removing first means the step never appears twice, and passing none is simply a removal.
    std::erase_if(scene.layers, [step](const SceneLayer& l) { return l.step == step; });
    if (!layer) {
        return;
    }
    // The caller's step is overwritten, so the layer's label always agrees with the place it is
    // given.
    layer->step = step;
    // The layer goes before the first later step. With Bed, Border and LastJob present,
    // LaserPosition lands before LastJob; when no later step is there, the search ends at the end
    // and the layer is appended.
    const auto after = std::find_if(scene.layers.begin(), scene.layers.end(),
                                    [step](const SceneLayer& l) { return l.step > step; });
    scene.layers.insert(after, std::move(*layer));
}

std::vector<ElementDraw> canvasElementPass(const MacWS& ws, const CanvasLook& look) {
    std::vector<ElementDraw> draws;
    const Project* project = ws.project();
    if (project == nullptr) {
        return draws;
    }
    const CanvasViewMap map = CanvasViewMap::of(ws);
    draws.reserve(project->elements.size());
    for (const DesignElement& e : project->elements) {
        if (!e.visible || !MacWS::layerShown(e, *project, ws.hiddenLayers())) {
            continue;
        }
        ElementDraw d;
        // This points into the project's own list, so the elements must not be moved or removed
        // while the draws are in use.
        d.element = &e;
        d.color = CanvasColors::elementColor(ws.layerColor(e));
        // The bold 1.6 outline depends on the element's own fill flag and a mode other than "cut".
        // The look's filled setting plays no part here; it decides the translucent fill below.
        d.lineWidth = e.fill && e.mode != "cut" ? kBoldOutline : 1.0;
        d.fill = look.filled && e.type != "image";
        d.antialias = look.antialias;
        // An image without a source still gets a draw entry, just with no photo. The box is passed
        // unturned beside the rotation, because the painter does the turning.
        if (e.type == "image" && e.src) {
            d.photo = PhotoPlacement{*e.src, boxInView(map, elementLocalBounds(e)), e.rotation,
                                     e.flipH, e.flipV};
        }
        draws.push_back(std::move(d));
    }
    return draws;
}

std::vector<SelectionDraw> canvasSelectionPass(const MacWS& ws, const CanvasLook& look) {
    std::vector<SelectionDraw> draws;
    if (ws.project() == nullptr) {
        return draws;
    }
    const CanvasViewMap map = CanvasViewMap::of(ws);
    // Pointers, not copies: an element may carry megabytes (a photo's path, a CSV's rows).
    std::vector<const DesignElement*> selected;
    // Walking the project keeps the draws in element order, whatever order the ids were selected
    // in. Selected ids that no element has are passed over.
    for (const DesignElement& e : ws.project()->elements) {
        if (ws.sel().contains(e.id)) {
            selected.push_back(&e);
        }
    }
    // Without a transform frame every outline is dashed; the frame marks a single element.
    const bool outlined = !look.selectionFrame || selected.size() >= 2;
    // With a frame the tone is 0.55 on either background. Without one it contrasts with the
    // canvas: 0.88 on dark, 0.25 on light.
    const double tone = look.selectionFrame ? 0.55 : canvasIsDark(look) ? 0.88 : 0.25;
    const std::optional<std::string> nodeId = nodeElementId(ws);
    for (const DesignElement* selectedElement : selected) {
        const DesignElement& e = *selectedElement;
        const Rect box = elementLocalBounds(e);
        const Point c{box.x + box.width / 2, box.y + box.height / 2};
        const double a = e.rotation * std::numbers::pi / 180;
        const std::array<Point, 4> corners = {Point{box.x, box.y}, Point{box.x + box.width, box.y},
                                              Point{box.x + box.width, box.y + box.height},
                                              Point{box.x, box.y + box.height}};
        SelectionDraw d;
        for (std::size_t i = 0; i < corners.size(); ++i) {
            Point p = corners[i];
            if (e.rotation != 0) {
                const Point r = p - c;
                // The turn is done in model space, where y points up and a positive angle is
                // counter-clockwise: at 90 degrees an offset of (10, 0) becomes (0, 10). Mapping
                // to the view comes afterwards because it flips y. Unturned corners skip the sum
                // and keep their exact values.
                p = {c.x + r.x * std::cos(a) - r.y * std::sin(a),
                     c.y + r.x * std::sin(a) + r.y * std::cos(a)};
            }
            d.corners[i] = map.toView(p);
        }
        if (outlined) {
            d.outline = white(tone);
        }
        // The select tool hides the squares of unlocked elements only, so locked ones keep grey
        // squares. The nodes tool hides them just for the element whose nodes are being edited.
        const bool selectHides = ws.tool() == "select" && !e.locked;
        const bool nodeHides = ws.tool() == "nodes" && nodeId == e.id;
        if (!selectHides && !nodeHides) {
            d.squares = e.locked ? CanvasColors::systemGray : Palette::accent;
        }
        draws.push_back(d);
    }
    return draws;
}

CanvasScene buildCanvasScene(const MacWS& ws, const CanvasLook& look, double w, double h,
                             bool elements) {
    CanvasScene scene;
    scene.project = sharedProject(ws);
    scene.map = CanvasViewMap::of(ws);
    scene.dark = canvasIsDark(look);
    scene.background = white(scene.dark ? 0.16 : 0.8);
    addUnderLayers(scene, ws, look);
    if (ws.project() != nullptr) {
        // Leaving out the elements skips only their pass. The selection is still computed and the
        // Elements layer is still added, so the drawing order stays the same.
        if (elements) {
            scene.elements = canvasElementPass(ws, look);
        }
        scene.selection = canvasSelectionPass(ws, look);
        addLayer(scene, SceneStep::Elements, {});
    }
    addMarquee(scene, ws);
    addLayer(scene, SceneStep::ToolOverlays, {});
    addMarkers(scene, ws, look, w, h);
    if (look.showRulers) {
        // The rulers get windowDark and not scene.dark: with darkBg set in a light window, the
        // canvas is dark but the rulers are told the window is light.
        scene.rulers = canvasRulers(scene.map, ws.useInch(), w, h, ws.cursor(), look.windowDark);
        addLayer(scene, SceneStep::Rulers, {});
    }
    return scene;
}

void canvasSizeChanged(MacWS& ws, double w, double h) {
    // The size is stored before the fit, which is made for that size. While fitted() holds, later
    // resizes only store the new size.
    ws.setViewSize({w, h});
    if (!ws.fitted()) {
        ws.fitToBed();
    }
}

}  // namespace pelkor
