// freehand.h - Freehand strokes: the clean-up of a finished stroke and the eraser's cut.
#pragma once

#include <vector>

#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor {

class KeyValueStore;

inline constexpr const char* kSmoothDrawKey = "pk.smoothDraw";

// The smoothing switch: the stored Boolean, true when absent or of another kind.
bool smoothDrawEnabled(const KeyValueStore& store);

struct SmoothedStroke {
    std::vector<PointF> points;
    bool closed = false;
};

// Drops non-finite points, closes a stroke whose ends meet (within 2 mm, at least 8 mm long),
// cuts corners twice when `smooth`, and simplifies to 0.03 mm.
SmoothedStroke smoothStroke(std::vector<PointF> points, bool smooth);

// Whether the eraser may cut the element: a "draw" stroke or a "polyline" named "Draw".
bool isFreehand(const DesignElement& element);

// Cuts every visible, unlocked freehand element by the disc (bed millimetres). Cut strokes
// become "draw" pieces in their place: the first keeps the id, the others get new ones. True,
// and the list replaced, when anything was cut; false and the list untouched otherwise.
bool eraseStrokesAt(std::vector<DesignElement>& elements, double x, double y, double radius);

// The element's points as drawn on the bed, through its flips and rotation.
std::vector<PointF> elementWorldPoints(const DesignElement& element);

}  // namespace pelkor
