// canvas_colors.cpp - The element colour of the canvas.
#include "desktop/model/canvas/canvas_colors.h"

namespace pelkor::CanvasColors {

// Turns the workspace's choice of colour source into a paintable colour; only the Layer source
// reads color.layer. Blue shares the final return, which also serves a value outside the enum.
Rgba elementColor(const ElementColor& color) {
    switch (color.source) {
        case ElementColor::Source::Layer:
            return pelkor::layerColorAt(color.layer);
        case ElementColor::Source::SystemRed:
            return systemRed;
        case ElementColor::Source::SystemGreen:
            return systemGreen;
        case ElementColor::Source::SystemBlue:
            break;
    }
    return systemBlue;
}

}  // namespace pelkor::CanvasColors
