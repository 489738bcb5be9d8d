// edit_bar_steps.cpp - The edits the edit bar test makes on copies and on its own project.
#include "selftest/model/edit_bar_steps.h"

#include <algorithm>
#include <cmath>

#include "desktop/model/workspace/element_offset.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/element_geometry.h"
#include "geometry/text/text_measure.h"

namespace pelkor {

namespace {

// Resizes an element to a given width and height, each raised to at least 0.5, and switches a text
// between serial, normal and plain. How a size is reached depends on the type: elements made of
// points scale them, other shapes take the box as it is, and texts change their font size or
// horizontal scale. Texts then have their box measured anew and taken over through takeBox.
constexpr double kLeastSize = 0.5;
constexpr double kLeastFontSize = 2;

bool hasPoints(const DesignElement& e) {
    return (e.points && !e.points->empty()) || (e.paths && !e.paths->empty());
}

void takeBox(DesignElement& element, const DesignElement& fitted) {
    element.x = fitted.x;
    element.y = fitted.y;
    element.w = fitted.w;
    element.h = fitted.h;
}

}  // namespace

void applyEditBarSize(DesignElement& element, double width, double height) {
    const Rect before = elementLocalBounds(element);
    const double w = std::max(width, kLeastSize);
    const double h = std::max(height, kLeastSize);
    const double sx = w / before.width;
    const double sy = h / before.height;
    const std::string& type = element.type;
    // Without points there is nothing to scale, so such an element falls to the plain box below.
    if ((type == "polyline" || type == "draw" || type == "barcode" || type == "path") &&
        hasPoints(element)) {
        VectorOps::scaleBez(element, before.x, before.y, sx, sy);
        refitIfPathLike(element);
    } else if (type != "text") {
        element.x = before.x;
        element.y = before.y;
        element.w = w;
        element.h = h;
    } else {
        if (element.distort.value_or(false)) {
            element.fontSize = std::max(element.fontSize, kLeastFontSize);
            const double scale = Gcode::horizontalTextScale(element) * sx;
            // A scale of 1 is stored as no value; the tolerance absorbs rounding.
            element.textScaleX =
                std::abs(scale - 1) <= 1e-9 ? std::nullopt : std::optional<double>(scale);
        } else {
            // Width alone decides: size 20 widened from 100 to 150 becomes 30, and `height` is not
            // used for text.
            element.fontSize = std::max(element.fontSize * sx, kLeastFontSize);
        }
        takeBox(element, Gcode::textBoxOrigin(element));
    }
    const Rect after = elementLocalBounds(element);
    // Refitting may move the box; this puts its origin back where it was before.
    offsetElement(element, before.x - after.x, before.y - after.y);
}

void setVarTextSerial(VarText& vt) {
    vt.mode = "serial";
    vt.templateText = "SN-{n}";
}

void setVarTextNormal(VarText& vt) {
    vt.mode = "normal";
}

void clearVarTextToPlain(Project& project, std::string_view id) {
    const auto found = std::find_if(project.elements.begin(), project.elements.end(),
                                    [id](const DesignElement& e) { return e.id == id; });
    if (found == project.elements.end()) {
        return;
    }
    found->text = "PELKOR";
    found->vt.reset();
    // Measured last, from the new text and after the variable part is gone.
    takeBox(*found, Gcode::textBoxOrigin(*found));
}

}  // namespace pelkor
