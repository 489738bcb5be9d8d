// bezier_edit.h - Edits that keep an element's Bézier data and its flattened points in step.
#pragma once

#include <optional>
#include <vector>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/rect.h"
#include "geometry/shapes/xframe.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"

namespace pelkor::VectorOps {

// Whether `bez` still flattens to the stored points: every list of a "path" to its sub-path
// (closed), the single list of a "polyline" or "draw" to `points` (open). Other types, or an
// absent or empty `bez`, never agree.
bool bezMatchesPoints(const DesignElement& element);

// Scales about (ax, ay). In agreement the Bézier data is scaled and the points rebuilt (the box
// refitted); otherwise the points and paths are scaled, `bez` goes stale and the box is left to
// the caller. Anchors always move, handles only when both coordinates are present.
void scaleBez(DesignElement& element, double ax, double ay, double sx, double sy);

// Shears inside the frame's own axes: horizontally x += (y − base)·factor, vertically
// y += (x − base)·factor, measured in the frame turned back by its rotation. Works on the
// Bézier data when in agreement (then rebuilds), otherwise on points and paths. Rotation, flags
// and box are left to the caller.
void applyRotateSkew(DesignElement& element, const XFrame& frame, bool horizontal, double factor,
                     double base);

// The element with its rotation and mirroring moved into its geometry (rotation 0, flags
// off); nothing for an "image", a "barcode", or an element without outline. Shapes and texts
// become a "path"; a single-contour line, polyline or draw stays a polyline (or draw).
std::optional<DesignElement> bakeTransform(
    const DesignElement& element, double curveToleranceMm = Gcode::kDefaultCurveToleranceMm);

// The four-anchor closed Bézier form of the ellipse inscribed in `rect`, mapped through t.
std::vector<PointF> ellipseBez(const Rect& rect, const Affine& t);

// The anchors in reverse order with in- and out-handles swapped: the same curve walked back.
std::vector<PointF> reversePoints(const std::vector<PointF>& points);

}  // namespace pelkor::VectorOps
