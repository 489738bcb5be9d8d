// element_box.h - The phone editor's one measure of an element's place, and the draft's refit.
#pragma once

#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

// The element's rectangle in bed millimetres, in its own frame (before rotation and mirroring):
// the points' bounds for strokes, polylines and codes with points; the measured text block
// (at least 4 × 4) for text; else the stored frame turned around for negative sizes. Sides of
// point-based and plain kinds are at least 1 mm; a side that is not a number counts as 1.
Rect editorElementBox(const DesignElement& element);

// Sets the box of a "polyline", "draw" or "barcode" element with points to their bounds (at
// least 1 × 1 mm); any other element is left alone.
void refitPointBounds(DesignElement& element);

// The project made ready for editing: text boxes fitted to their text, point-based boxes to
// their points, path boxes to their sub-paths.
Project refitDraftBoxes(Project project);

// Whether the type is drawn and measured through its points.
bool isPointKind(const DesignElement& element);

// Sub-paths and the Bézier form are kept in bed millimetres: once the element's box has gone
// from `before` to where it is now, they are mapped along with it (moved, and stretched by the
// ratio of the sides), as the desktop moves and resizes them. Elements without them stay.
void carrySubPathsWithBox(DesignElement& element, const Rect& before);

// The element moved by (dx, dy) mm with all of its geometry: the box, the points with their
// Bézier handles, the sub-paths and the Bézier form.
void offsetEditorElement(DesignElement& element, double dx, double dy);

}  // namespace pelkor
