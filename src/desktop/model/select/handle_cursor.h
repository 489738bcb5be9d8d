// handle_cursor.h - The pointer cursor over the selection frame, by name, and the shape it shows.
#pragma once

#include <optional>
#include <string>

#include "desktop/model/select/selection_frame.h"
#include "geometry/shapes/point.h"

namespace pelkor {

class MacWS;

// "arrow", "move" (centre handle), "rotate" (a rotate zone) or "resize:" and the edge bits of
// the direction (1 top, 2 left, 4 bottom, 8 right) for a size or skew handle, turned with the
// frame. `k` is the handle scale.
std::string cursorNameAt(const MacWS& ws, Point view, double k);
std::string cursorNameAt(const MacWS& ws, Point view, double k,
                         const std::optional<SelectionFrame>& frame);
// The resize name of a view direction (y down), by the nearest of eight directions.
std::string resizeCursorName(Point direction);

// The shape a cursor name shows ("text" over the text being edited shows the I-beam); a name
// the canvas does not know shows the arrow.
enum class CursorShape {
    Arrow,
    OpenHand,
    Cross,
    PointingHand,
    SizeHor,
    SizeVer,
    SizeFDiag,
    SizeBDiag,
    IBeam
};
CursorShape cursorShapeOf(const std::string& name);

}  // namespace pelkor
