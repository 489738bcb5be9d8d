// import_placement.cpp - Imported shapes brought to their real size, and their common box.
#include "desktop/model/import_placement.h"

#include <algorithm>
#include <cmath>

#include "desktop/model/element_offset.h"
#include "geometry/bezier_edit.h"
#include "geometry/bezier_flatten.h"
#include "geometry/element_geometry.h"
#include "geometry/text_measure.h"

namespace pelkor {

namespace {

// Resizes the chosen elements of a project by one factor about the model origin, so that shapes
// imported together keep their layout. Each element is first resized at its own box by the rule
// for its kind (points, text or plain box), then shifted to where its scaled origin belongs. The
// floors here stop tiny results, at the cost of the exact factor. The common box of a set of
// elements is worked out separately and changes nothing.
constexpr double kMinSide = 0.5;      // mm
constexpr double kMinFontSize = 2.0;  // points

bool isPointKind(const std::string& type) {
    return type == "polyline" || type == "draw" || type == "barcode" || type == "path";
}

// The font size follows the height factor; the width factor counts only for distorted text, as a
// stretch relative to the height. A stretch within 1e-9 of 1 is stored as no stretch at all. The
// box is refitted last, since it depends on both.
void scaleText(DesignElement& e, double sx, double sy) {
    e.fontSize = std::max(e.fontSize * sy, kMinFontSize);
    if (e.distort.value_or(false)) {
        const double scaleX = Gcode::horizontalTextScale(e) * sx / sy;
        e.textScaleX = std::abs(scaleX - 1) < 1e-9 ? std::nullopt : std::optional<double>(scaleX);
    }
    Gcode::refitTextBox(e);
}

void scaleElement(DesignElement& e, double k) {
    const Rect before = elementLocalBounds(e);  // never below 1 mm each way
    // The two factors differ only when a floor takes hold. With k = 0.1, a 20 x 3 mm box becomes 2
    // x 0.5 mm, so sx is 0.1 but sy is about 0.167.
    const double nw = std::max(before.width * k, kMinSide);
    const double nh = std::max(before.height * k, kMinSide);
    const double sx = nw / before.width;
    const double sy = nh / before.height;
    // A point kind that has neither points nor paths falls through to the plain box branch.
    if (isPointKind(e.type) && (e.points || e.paths)) {
        VectorOps::scaleBez(e, before.x, before.y, sx, sy);
        VectorOps::refitBounds(e);
    } else if (e.type == "text") {
        scaleText(e, sx, sy);
    } else {
        e.x = before.x;
        e.y = before.y;
        e.w = nw;
        e.h = nh;
    }
    // Every box origin scales about the model origin, whatever the floors did to the size.
    const Rect after = elementLocalBounds(e);
    // The box is measured again because refitting may have moved it. An origin at x = 10 with k =
    // 0.1 belongs at 1, so a box still at 10 shifts by -9.
    offsetElement(e, before.x * k - after.x, before.y * k - after.y);
}

}  // namespace

// A factor that is zero, negative, infinite or not a number leaves the project untouched.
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

// An empty span gives nullopt, so a caller can tell "nothing imported" from a real box.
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
