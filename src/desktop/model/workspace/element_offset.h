// element_offset.h - Moving an element with all its geometry, refitting point boxes, open paths.
#pragma once

#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"

namespace pelkor {

// Moves the element and every representation of its geometry by (dx, dy) mm: the box always;
// the Bézier data and the points rebuilt from it while the two agree, otherwise the points and
// sub-paths (their stored handles stay where they are).
void offsetElement(DesignElement& element, double dx, double dy);

// Fits the box of a point-based element ("polyline", "draw", "barcode", "path") to its points;
// other types are left as they are.
void refitIfPathLike(DesignElement& element);

// Scales a text: the height by `sy` (at least 2 mm); a distorted text also stretches by
// sx / sy. The box is fitted afterwards.
void scaleTextElement(DesignElement& element, double sx, double sy);

// Resizes the element whose local bounds are `before` to w × h mm: point-built elements scale
// their points about the bounds' lower-left corner and refit, texts scale their font, other
// elements take the box. An axis without extent keeps factor 1.
void resizeElementFrom(DesignElement& element, const Rect& before, double w, double h);

// A "polyline" or "draw" of at least two points whose ends lie more than 0.01 mm apart.
bool isOpenPath(const DesignElement& element);

}  // namespace pelkor
