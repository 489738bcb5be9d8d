// contrast.h - How well a colour stands out from another: the contrast ratio of sRGB colours,
// and the least change of a colour that makes it readable.
#pragma once

#include "i18n/palette.h"

namespace pelkor {

// Text that people must read needs at least this ratio against what it is drawn on.
inline constexpr double kReadableContrast = 4.5;

// `top` drawn over `bottom` by its alpha: what the eye sees (as opaque as `bottom`).
Rgba blendOver(const Rgba& top, const Rgba& bottom);

// The contrast ratio of `text` drawn over an opaque `background`, from 1 to 21: the relative
// luminances of the two sRGB colours, each plus 0.05, the lighter over the darker.
double contrastRatio(const Rgba& text, const Rgba& background);

// `colour` moved toward black or white, whichever stands out more from `background`, by the
// least step that gives it `ratio` against it (unchanged when it has that already).
Rgba readableOn(const Rgba& colour, const Rgba& background, double ratio = kReadableContrast);

}  // namespace pelkor
