// bezier_flatten.h - Bézier anchor lists flattened to points, and an element rebuilt from them.
#pragma once

#include <vector>

#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor::VectorOps {

// The inner points of the span from p0 to p1 (neither end), without handles: empty when the
// span is straight (p0 has no complete outgoing and p1 no complete incoming handle); otherwise
// ⌈control polygon / 0.2 mm⌉ steps, clamped to 8..400, give steps − 1 points. A missing handle
// coordinate takes its own anchor's.
std::vector<PointF> flattenCubic(const PointF& p0, const PointF& p1);

// Anchors and the inner points of every span (also last to first when closed), without
// handles; a closed list does not repeat its first anchor.
std::vector<PointF> flattenBez(const std::vector<PointF>& anchors, bool closed);

// Fits x, y, w, h to the element's finite points (w and h at least 1); no finite point: no
// change.
void refitBounds(DesignElement& element);

// Regenerates `paths` (a "path": every `bez` list flattened closed) or `points` (any other
// type: the first list flattened open) from `bez`, then refits the box. An absent or empty
// `bez` changes nothing.
void rebuildFromBez(DesignElement& element);

// Same length and every x and y within 1e-6; handles are not compared.
bool pointsNearlyEqual(const std::vector<PointF>& a, const std::vector<PointF>& b);

}  // namespace pelkor::VectorOps
