// canvas_colors.h - The colours of the design canvas: system colours, layer palette, grey levels.
#pragma once

#include <cstdint>

#include "desktop/model/workspace/mac_ws.h"
#include "i18n/layer_palette.h"
#include "i18n/palette.h"

namespace pelkor::CanvasColors {

// The platform's system colours as the canvas uses them (light and dark alike).
inline constexpr Rgba systemGray{0.557, 0.557, 0.576};
inline constexpr Rgba systemOrange{1.0, 0.584, 0.0};
inline constexpr Rgba systemRed{1.0, 0.231, 0.188};
inline constexpr Rgba systemGreen{0.204, 0.780, 0.349};
inline constexpr Rgba systemBlue{0.0, 0.478, 1.0};
inline constexpr Rgba systemPink{1.0, 0.176, 0.333};
// The job-origin marker.
inline constexpr Rgba jobOrigin{0.13, 0.65, 0.25};

constexpr Rgba white(double level, double alpha = 1) {
    return {level, level, level, alpha};
}
constexpr Rgba withAlpha(Rgba color, double alpha) {
    color.a = alpha;
    return color;
}

// The colour the workspace picked for an element.
Rgba elementColor(const ElementColor& color);

}  // namespace pelkor::CanvasColors
