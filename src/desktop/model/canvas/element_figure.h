// element_figure.h - An element's outline as the canvas draws it, in bed millimetres.
#pragma once

#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

// The element's edges, each run of edges that meet end to start joined into one polyline.
std::vector<std::vector<Point>> elementStrokePolylines(const DesignElement& element);

// The closed contours of at least 3 points, which the translucent fill covers.
std::vector<VectorOps::Contour> elementFillContours(const DesignElement& element);

}  // namespace pelkor
