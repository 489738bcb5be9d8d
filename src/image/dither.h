// dither.h - Image adjustment and dithering of grey grids for engraving and previews.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "image/grey_bitmap.h"
#include "image/value_grid.h"
#include "model/design/image_adjust.h"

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

enum class DitherKind : std::uint8_t;

// The picture `ditheredImage` makes, built from the grey rows as they come, top to bottom, so
// that the dithering can follow a decoder instead of waiting for the whole picture. Works
// through bands of rows in a small window: a large photo never needs its whole grid of values.
class DitheredRows {
  public:
    DitheredRows(int width, int height, const ImageAdjust& adjust);

    // The picture's next row: `width` grey bytes.
    void add(std::span<const std::uint8_t> row);
    int added() const { return added_; }

    // The dithered picture once every row has been added; nothing before.
    std::optional<GreyBitmap> take();

  private:
    void ditherBand();

    std::array<double, 256> tone_;
    DitherKind kind_;
    double threshold_;
    bool negative_;
    int width_;
    int height_;
    int added_ = 0;
    int top_ = 0;  // the picture's row at the window's top
    std::vector<double> window_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> line_;
};

}  // namespace pelkor::VectorOps
