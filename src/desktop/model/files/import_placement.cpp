// import_placement.cpp - Imported shapes brought to their real size, and their common box.
#include "desktop/model/files/import_placement.h"

#include <algorithm>
#include <cmath>

#include "desktop/model/workspace/element_offset.h"
#include "geometry/shapes/element_geometry.h"

namespace pelkor {

namespace {

constexpr double kMinSide = 0.5;  // mm

void scaleElement(DesignElement& e, double k) {
    const Rect before = elementLocalBounds(e);  // never below 1 mm each way
    const double nw = std::max(before.width * k, kMinSide);
    const double nh = std::max(before.height * k, kMinSide);
    resizeElementFrom(e, before, nw, nh);
    // Every box origin scales about the model origin, whatever the floors did to the size.
    const Rect after = elementLocalBounds(e);
    offsetElement(e, before.x * k - after.x, before.y * k - after.y);
}

}  // namespace

void scaleImportedShapes(Project& project, double k, const std::set<std::string>& ids) {
    if (!std::isfinite(k) || !(k > 0)) {
        return;
    }
    for (DesignElement& e : project.elements) {
        if (ids.contains(e.id)) {
            scaleElement(e, k);
        }
    }
}

std::optional<Rect> importedShapesBounds(std::span<const DesignElement> elements) {
    if (elements.empty()) {
        return std::nullopt;
    }
    Rect box = Rect::null();
    for (const DesignElement& e : elements) {
        box = box.united(elementLocalBounds(e));
    }
    return box;
}

}  // namespace pelkor
