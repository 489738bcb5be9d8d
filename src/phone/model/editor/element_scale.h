// element_scale.h - Scaling one editor element by kind, from a base or by one step.
#pragma once

#include <optional>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"
#include "model/design/project.h"

namespace pelkor {

// The element's base geometry when a gesture or step began: box, points and font size.
struct ElementBase {
    Rect box;
    SharedList<PointF> points;
    double font = 16;
};

// Scales from the base by `factor` (0.2 to 6; not a number counts as 0.2): text by its font,
// codes along both axes with their lines, strokes and polylines by their points about their
// lower-left point, every other kind by its box from the box's lower-left corner, at most twice
// the bed (600 × 400 mm without one). A frame of negative size keeps its sign and place.
void scaleElementFromBase(DesignElement& element, const ElementBase& base, double factor,
                          const Project* draft);

// One grow (× 1.12) or shrink (× 0.88) step within the limits of the element's kind.
void stepScaleElement(DesignElement& element, bool grow, const Project* project);

// Writes a normalised box into the element's frame, keeping the sign of each stored side.
void setFrameBox(DesignElement& element, Rect box);

// A point of the box mirrored about its centre and turned by `rotation` degrees about it.
Point turnInBox(Rect box, bool flipH, bool flipV, double rotation, Point p);

}  // namespace pelkor
