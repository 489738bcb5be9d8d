// node_edit_begin.h - An element turned into editable points in world position, and the point
// list simplifiers used for glyph outlines.
#pragma once

#include <optional>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

// The element as node editing works on it, same id: rotation and flips baked into points or
// sub-paths, an ellipse as four true curve nodes, a text's glyph contours simplified within
// 0.02 mm. A path, polyline or draw without rotation or flip comes back unchanged; none for an
// image, a barcode or an element without outline.
std::optional<DesignElement> nodeEditForm(const DesignElement& element);

// The first element with the element's id replaced by it, at the same index; none: no change.
void replaceElementById(Project& project, const DesignElement& element);

// Douglas–Peucker over the anchors (handles kept with their points): the ends stay; fewer than
// 3 points come back unchanged.
std::vector<PointF> simplifyPolyline(const std::vector<PointF>& points, double tolerance);
// A closed list cut at its first point and the point farthest from it, both halves simplified,
// no point repeated; fewer than 9 points, or a result of 2 or fewer, give the list unchanged.
std::vector<PointF> simplifyRing(const std::vector<PointF>& points, double tolerance);

}  // namespace pelkor
