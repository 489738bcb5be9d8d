// mac_pointer_view.cpp - Scrolling, pinching and hovering over the canvas.
#include <cmath>

#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/select/mac_pointer.h"
#include "desktop/model/workspace/mac_ws.h"

namespace pelkor {

namespace {

// Turns wheel, pinch and hover input into changes of the workspace's view, cursor point, cursor
// name and hovered handle. scrollStepOf sorts a raw event into a pan, a zoom or nothing, in the
// terms that scroll takes; hover asks the editing tools what lies under the pointer and stores the
// answers in the workspace.
constexpr double kZoomIn = 1.08;
constexpr double kZoomOut = 0.93;
constexpr double kWheelDeadStep = 0.01;

}  // namespace

std::optional<ScrollStep> scrollStepOf(double dx, double dy, bool wheel, bool shift,
                                       bool zoomModifier) {
    if (!wheel) {
        return ScrollStep{dx, dy, zoomModifier};
    }
    if (shift) {
        return ScrollStep{dx, dy, false};
    }
    // A plain wheel zooms on dy alone. A step of 0.01 or less, such as a purely sideways turn,
    // gives nothing, because scroll looks only at the sign and would still zoom a full step.
    if (std::abs(dy) > kWheelDeadStep) {
        return ScrollStep{0, dy, true};
    }
    return std::nullopt;
}

void MacPointer::scroll(double dx, double dy, bool zoom, Point location) {
    if (!zoom) {
        ws_.pan({dx, dy});
        return;
    }
    // The size of dy does not matter: 3 and 0.5 both zoom by 1.08, -3 by 0.93, and invertWheel
    // swaps the two.
    const bool in = (dy > 0) != ws_.prefs().invertWheel;
    ws_.zoom(in ? kZoomIn : kZoomOut, location);
}

void MacPointer::pinch(double factor, Point location) {
    ws_.zoom(factor, location);
}

void MacPointer::hover(std::optional<Point> location) {
    if (location) {
        ws_.setCursor(ws_.toModel(*location));
        // During a drag only the position follows the pointer.
        if (!drag_) {
            pointerHover(*location);
            // Over the text being edited the pointer is for placing the caret.
            setCursorName(ws_.textEdit() && tools_->insideTextEditor(*location)
                              ? "text"
                              : tools_->cursorNameAt(*location));
            ws_.setHoverHandle(tools_->transformHandleAt(*location));
        }
        return;
    }
    ws_.setCursor(std::nullopt);
    // Clearing the handle stamps when it went.
    ws_.setHoverHandle(std::nullopt);
    if (!drag_) {
        setCursorName("arrow");
    }
}

void MacPointer::pointerHover(Point location) {
    const Point m = ws_.toModel(location);
    if (const std::optional<int> segment = tools_->pickMeasuredSegment(m)) {
        tools_->setMeasuredSegment(*segment);
    }
    if (ws_.tool() == "trim") {
        tools_->updateTrimHover(m);
    } else if (ws_.tool() == "tabs") {
        tools_->updateTabHover(m);
    }
}

}  // namespace pelkor
