// region_path.h - Contour lists to paths and paths back to contours at a working scale.
#pragma once

#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/path.h"

namespace pelkor::VectorOps {

// One straight sub-path per contour of at least 2 points, its points multiplied by `scale`,
// closed when the contour is closed.
Path pathFromContours(const std::vector<Contour>& contours, double scale);

// The path's sub-paths divided by `scale`, as contours in millimetres. A curve becomes
// ⌈control polygon / max(10 × tolerance, 0.05 mm)⌉ straight steps (2 … 200); points less than
// 1e-4 mm from the previous one are skipped; a sub-path whose ends meet comes back closed (see
// ContourBuilder for what is dropped).
std::vector<Contour> contoursFromPath(const Path& path, double scale, double toleranceMm);

}  // namespace pelkor::VectorOps
