// menu_edit_steps.h - The small design changes of the Edit, Arrange and Tools menus: path
// conversion, stacking order and the grid array.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

// A rectangle or ellipse becomes a closed polyline of its world edges (rotation and mirroring
// baked in); anything else stays as it is.
void convertShapeToPath(DesignElement& element);
// An open polyline or stroke gets a copy of its first point appended.
void closeOpenPath(DesignElement& element);

// Gives the element the reference's width (or height), at least 0.5 mm, keeping its
// lower-left corner; an axis of no extent keeps its size.
void matchElementSize(DesignElement& element, bool byWidth, const Rect& reference);

// "front", "forward", "backward" (any other id) or "back"; later elements lie on top.
void reorderElements(Project& project, const IdSet& ids, std::string_view order);

// The grid prompt's fields read: columns and rows whole numbers with at least 2 and at most
// 400 cells, a finite gap; none when any is unusable.
struct GridArraySize {
    int columns = 0;
    int rows = 0;
    double gap = 0;
};
std::optional<GridArraySize> parseGridArray(std::string_view columns, std::string_view rows,
                                            std::string_view gap);

// Copies of the elements into every cell but (0, 0), column by column: columns to the right,
// rows downward; each cell gets fresh group ids. The copies' ids join `selection`.
void buildGridArray(Project& project, const GridArraySize& grid,
                    const std::vector<DesignElement>& elements, const Rect& bounds,
                    IdSet& selection);

// The grid array over the selection as one undo step; "Invalid rows/columns" for an empty
// selection or unusable fields.
void gridArray(MacWS& ws, std::string_view columns, std::string_view rows, std::string_view gap);

}  // namespace pelkor
