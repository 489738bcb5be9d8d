// contrast.cpp - How well a colour stands out from another: the contrast ratio of sRGB colours,
// and the least change of a colour that makes it readable.
#include "i18n/contrast.h"

#include <algorithm>
#include <cmath>

namespace pelkor {

// Each colour channel is a weighted mean: black at alpha 0.5 over white gives 0.5 in all three.
Rgba blendOver(const Rgba& top, const Rgba& bottom) {
    // An alpha outside 0 to 1 would push the mix beyond both colours, so it is limited first.
    const double a = std::clamp(top.a, 0.0, 1.0);
    return {top.r * a + bottom.r * (1 - a), top.g * a + bottom.g * (1 - a),
            top.b * a + bottom.b * (1 - a), bottom.a};
}

namespace {

double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const Rgba& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

}  // namespace

double contrastRatio(const Rgba& text, const Rgba& background) {
    // The added 0.05 keeps the divisor above zero on black: white on black gives 1.05 / 0.05 = 21.
    const double a = luminance(blendOver(text, background)) + 0.05;
    const double b = luminance(background) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

Rgba readableOn(const Rgba& colour, const Rgba& background, double ratio) {
    if (contrastRatio(colour, background) >= ratio) {
        return colour;
    }
    // Both ends keep the colour's alpha, so they are judged as they would look once blended.
    const Rgba black{0, 0, 0, colour.a};
    const Rgba white{1, 1, 1, colour.a};
    const Rgba& toward =
        contrastRatio(black, background) > contrastRatio(white, background) ? black : white;
    Rgba moved = colour;
    // Each step starts from the original colour, so t = 20 / 20 reaches the chosen end. If even
    // that misses the ratio, the end is returned anyway.
    for (int step = 1; step <= 20 && contrastRatio(moved, background) < ratio; ++step) {
        const double t = step / 20.0;
        moved = {colour.r + (toward.r - colour.r) * t, colour.g + (toward.g - colour.g) * t,
                 colour.b + (toward.b - colour.b) * t, colour.a};
    }
    return moved;
}

}  // namespace pelkor
