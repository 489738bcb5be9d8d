// photo_bitmap.h - A photo element's picture sampled into a grey grid of a given size.
#pragma once

#include <optional>

#include "image/grey_bitmap.h"
#include "image/rgba_image.h"
#include "model/design/design_element.h"

namespace pelkor::Gcode {

// The picture (upright, as loaded) over white, cut by the element's crop shares (each 0 …
// 0.45) and drawn with high-quality filtering into columns × rows grey samples. The picture
// is first scaled down to about twice the grid, so a huge photo costs little. Nothing for a
// size below 1, a picture of 1 pixel or less on a side, or an empty crop.
std::optional<GreyBitmap> grayBitmap(const RgbaImage& picture, const DesignElement& element,
                                     int columns, int rows);
// The same from the picture already over white in grey (`greyOnWhite`).
std::optional<GreyBitmap> grayBitmap(const GreyBitmap& picture, const DesignElement& element,
                                     int columns, int rows);

}  // namespace pelkor::Gcode
