// canvas_scene.h - The design canvas's frame as plain drawing steps, built from the workspace.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/store/project_order.h"
#include "desktop/model/canvas/canvas_rulers.h"
#include "desktop/model/canvas/canvas_view_map.h"
#include "geometry/shapes/rect.h"
#include "i18n/palette.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacPrefs;
class MacWS;

// The values the canvas reads from the preferences and the other desktop panels, as plain
// values: whoever owns them fills this in.
struct CanvasLook {
    bool windowDark = false;  // the window's appearance
    bool darkBg = false;      // the canvas is dark whatever the window
    double gridSpacing = 10;  // mm
    double gridAlpha = 0.16;  // grid opacity from the grid contrast
    bool filled = false;
    bool antialias = true;
    bool centerCross = false;
    bool lineCursor = false;
    bool showRulers = true;
    // Whether the selection has a transform frame (drawn by the editing tools).
    bool selectionFrame = false;
    // The last job's position, shown on request of the move panel; none hides it.
    std::optional<Point> lastJobPos;

    bool operator==(const CanvasLook&) const = default;
};

// The preferences' part of the look; the window's appearance, the rulers and the other panels'
// values are left at their defaults for the caller to set.
CanvasLook canvasLookOf(const MacPrefs& prefs);

// The steps of a frame, in the order they are drawn.
enum class SceneStep {
    Bed,
    Grid,
    Border,
    OriginRing,
    Elements,  // elements, then selection outlines and corner squares
    Marquee,
    ToolOverlays,  // drawn by the editing tools, the transform frame and the measure tool
    LaserPosition,
    LastJob,
    JobOrigin,
    CentreCross,
    LineCursor,
    Rulers,
};

// One filled or stroked figure in view points. Strokes have butt caps and miter joins.
struct SceneFigure {
    std::vector<ViewSegment> segments;
    std::vector<Rect> rects;
    struct Circle {
        Point centre;
        double diameter = 0;
        bool operator==(const Circle&) const = default;
    };
    std::vector<Circle> circles;
    Rgba color;
    bool fill = false;
    double width = 1;
    std::vector<double> dash;  // empty: solid

    bool operator==(const SceneFigure&) const = default;
};

struct SceneLayer {
    SceneStep step;
    std::vector<SceneFigure> figures;

    bool operator==(const SceneLayer&) const = default;
};

// A photo's picture: stretched over its box, then mirrored and turned about the box centre.
struct PhotoPlacement {
    std::string src;
    Rect viewRect;        // the unturned box in view points
    double rotation = 0;  // degrees, counter-clockwise on the bed
    bool flipH = false;
    bool flipV = false;
};

// One element as the element pass draws it.
struct ElementDraw {
    const DesignElement* element = nullptr;  // in the active project, valid for the frame
    Rgba color;
    double lineWidth = 1;
    bool fill = false;  // the translucent fill of its closed contours (even-odd)
    bool antialias = true;
    std::optional<PhotoPlacement> photo;
};

// One selected element's outline and corner squares.
struct SelectionDraw {
    std::array<Point, 4> corners;  // view points, turned with the element
    std::optional<Rgba> outline;   // dashed [4, 3]; none when the transform frame marks it
    std::optional<Rgba> squares;   // 7 × 7 at each corner; none when skipped

    bool operator==(const SelectionDraw&) const = default;
};

struct CanvasScene {
    // The active project, held for the frame; the element draws point into it.
    SharedProject project;
    CanvasViewMap map;
    bool dark = false;
    Rgba background;
    std::vector<SceneLayer> layers;  // in drawing order; steps with nothing to draw left out
    std::vector<ElementDraw> elements;
    std::vector<SelectionDraw> selection;
    std::optional<RulerDrawing> rulers;
};

inline constexpr double kElementFillOpacity = 0.35;

// Whether the canvas is dark: the preference, or the window's appearance.
bool canvasIsDark(const CanvasLook& look);

// The cross at the machine's head while a machine is connected; none otherwise.
std::optional<SceneLayer> headCrossLayer(const MacWS& ws, const CanvasViewMap& map);
// The scene's layer of the step, or null when the frame draws nothing in that step.
const SceneLayer* sceneLayer(const CanvasScene& scene, SceneStep step);
// Puts `layer` in the place of the scene's layer of `step`, in drawing order; none takes that
// step out.
void replaceSceneLayer(CanvasScene& scene, SceneStep step, std::optional<SceneLayer> layer);

// The frame of a canvas w × h points; without `elements` the element pass is left empty (for
// a canvas that keeps its elements drawn).
CanvasScene buildCanvasScene(const MacWS& ws, const CanvasLook& look, double w, double h,
                             bool elements = true);

// The element pass and the selection pass alone (nothing without a project).
std::vector<ElementDraw> canvasElementPass(const MacWS& ws, const CanvasLook& look);
std::vector<SelectionDraw> canvasSelectionPass(const MacWS& ws, const CanvasLook& look);

// The canvas got a size: the workspace keeps it and fits the bed into it once.
void canvasSizeChanged(MacWS& ws, double w, double h);

}  // namespace pelkor
