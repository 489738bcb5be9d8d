// canvas_view_map.cpp - The frame's copy of the workspace mapping.
#include "desktop/model/canvas/canvas_view_map.h"

#include <algorithm>

#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

CanvasViewMap CanvasViewMap::of(const MacWS& ws) {
    return {ws.scale(), ws.offset(), ws.bedW(), ws.bedH()};
}

Point CanvasViewMap::toModel(Point view) const {
    // As the workspace does: never divide by a zoom of 0.
    const double s = std::max(scale, 0.001);
    return {(view.x - offset.x) / s, bedH - (view.y - offset.y) / s};
}

}  // namespace pelkor
