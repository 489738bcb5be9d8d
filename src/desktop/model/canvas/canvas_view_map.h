// canvas_view_map.h - The one mapping between design millimetres and canvas points.
#pragma once

#include "geometry/shapes/point.h"

namespace pelkor {

class MacWS;

// Model: mm, origin at the bed's lower-left corner, y up. View: points, origin at the canvas's
// top-left corner, y down. A copy of the workspace's zoom, offset and bed taken for one frame.
struct CanvasViewMap {
    double scale = 2;  // points per mm
    Point offset{60, 40};
    double bedW = 300;
    double bedH = 200;

    static CanvasViewMap of(const MacWS& ws);

    Point toView(Point model) const {
        return {model.x * scale + offset.x, (bedH - model.y) * scale + offset.y};
    }
    Point toModel(Point view) const;

    bool operator==(const CanvasViewMap&) const = default;
};

// A straight line in view points.
struct ViewSegment {
    Point a;
    Point b;

    bool operator==(const ViewSegment&) const = default;
};

}  // namespace pelkor
