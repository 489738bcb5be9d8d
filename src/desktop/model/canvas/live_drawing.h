// live_drawing.h - The shape being drawn, changed straight in the store on every pointer step.
#pragma once

#include <functional>
#include <string_view>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

class MacWS;

// Each finds the first element with the id in the active project, changes it and hands the
// project to the store, without an undo step: the press took the gesture's one snapshot.
// Nothing without a store, an active project or the element.
void setElementFrameLive(MacWS& ws, std::string_view id, double x, double y, double w, double h);
// The points become exactly the two ends; a point-based element refits its box.
void setElementEndsLive(MacWS& ws, std::string_view id, Point start, Point end);
void editElementByIdLive(MacWS& ws, std::string_view id,
                         const std::function<void(DesignElement&)>& change);
void appendElementPointLive(MacWS& ws, std::string_view id, Point point);
// The geometry of a shape placed by a click without dragging (see applyDefaultShapeGeometry).
void placeClickShapeLive(MacWS& ws, std::string_view id, std::string_view kind, Point at);

// A line 30 mm to the right, a closed hexagon of radius 15 with a corner at angle 0, or any
// other kind 40 × 30 mm with its corner kept.
void applyDefaultShapeGeometry(DesignElement& element, std::string_view kind, Point at);
// Seven plain points: the six corners of a regular hexagon about `centre`, the first at `angle`
// (radians), then the first again to close it.
std::vector<PointF> hexagonPoints(Point centre, double radius, double angle);

}  // namespace pelkor
