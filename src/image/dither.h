// dither.h - Image adjustment and dithering of grey grids for engraving and previews.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "image/grey_bitmap.h"
#include "image/value_grid.h"
#include "model/image_adjust.h"

namespace pelkor::VectorOps {

// The grid adjusted (contrast, brightness, gamma, invert), dithered by `adjust.dither` with
// its threshold, then made negative when asked. Dithered modes leave only 0 and 1;
// "grayscale" and unknown modes leave values in 0 … 1. Empty for an empty grid.
ValueGrid ditherAdjusted(const GreyBitmap& grid, const ImageAdjust& adjust);

// Dithers width × height values in place, rows top to bottom and each row left to right.
// Modes (compared exactly): "threshold" (below `threshold` black), error diffusion "floyd",
// "jarvis", "stucki", "atkinson", the 8 × 8 Bayer "ordered", the 6 × 6 clustered-dot
// "halftone"; anything else clamps to 0 … 1. `threshold` is a value in 0 … 1.
void dither(std::span<double> values, int width, int height, std::string_view mode,
            double threshold);

// The adjusted and dithered grid as a grey picture (value × 255, truncated); nothing for an
// empty grid.
std::optional<GreyBitmap> ditheredImage(const GreyBitmap& grid, const ImageAdjust& adjust);

}  // namespace pelkor::VectorOps
