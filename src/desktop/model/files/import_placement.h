// import_placement.h - Imported shapes brought to their real size, and their common box.
#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>

#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

// Scales the elements whose ids are in the set by k about the model origin: each box keeps its
// origin scaled (x0 × k, y0 × k) and its size scaled, but no side below 0.5 mm and no font size
// below 2. Point-based elements scale their points, texts their font (and, when distorted,
// their horizontal scale), every other element its box. Nothing for a k that is not a positive
// finite number.
void scaleImportedShapes(Project& project, double k, const std::set<std::string>& ids);

// The union of the elements' unrotated boxes; none for no elements.
std::optional<Rect> importedShapesBounds(std::span<const DesignElement> elements);

}  // namespace pelkor
