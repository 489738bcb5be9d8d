// canvas_input.h - What the design canvas hands on of the pointer: drags, hover, scroll, pinch.
#pragma once

#include <optional>
#include <string>

#include "geometry/shapes/point.h"

namespace pelkor {

// One event of the canvas's drag gesture, in view points. A click is a drag that ends where it
// began.
struct CanvasDrag {
    Point location;
    Point startLocation;
    Point translation;  // location − startLocation
    bool shift = false;
    bool option = false;  // the Alt key

    bool operator==(const CanvasDrag&) const = default;
};

// The pointer handling of the canvas. The canvas itself keeps no rules: it turns its input
// events into these calls, and draws whatever the workspace then says.
class CanvasInput {
  public:
    virtual ~CanvasInput() = default;

    virtual void dragChanged(const CanvasDrag& drag) = 0;
    virtual void dragEnded(const CanvasDrag& drag) = 0;
    // The pointer over the canvas without a button down; none when it left the canvas.
    virtual void hover(std::optional<Point> location) = 0;
    // The Shift key as the hover last saw it.
    virtual void hoverShift(bool /*held*/) {}
    // A wheel or trackpad scroll in points; `zoom` when the zoom modifier is held.
    virtual void scroll(double dx, double dy, bool zoom, Point location) = 0;
    virtual void pinch(double factor, Point location) = 0;
    // The pointer shape the canvas shows: "arrow", "move" or a handle's cursor name.
    virtual std::string cursorName() const { return "arrow"; }
};

}  // namespace pelkor
