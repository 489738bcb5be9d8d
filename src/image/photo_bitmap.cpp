// photo_bitmap.cpp - A photo element's picture sampled into a grey grid of a given size.
#include "image/photo_bitmap.h"

#include <algorithm>
#include <cmath>

namespace pelkor::Gcode {

namespace {

// Samples a picture into a grey grid in three steps: scale down, crop, then resample to the exact
// grid. The RGBA overload only lays the picture over white and hands it to the grey one, so both
// share the same sampling.
constexpr double kMaxCrop = 0.45;

// A share of 0.6 counts as 0.45. With opposite sides both at the limit, a tenth of the picture is
// still left.
double cropShare(double share) {
    return share > 0 ? std::min(share, kMaxCrop) : 0;  // NaN too
}

// Tested before the cast, so a thin side scaled to 0.3 becomes 1 pixel, not 0.
int atLeastOne(double pixels) {
    return pixels >= 1 ? static_cast<int>(pixels) : 1;
}

}  // namespace

std::optional<GreyBitmap> grayBitmap(const RgbaImage& picture, const DesignElement& element,
                                     int columns, int rows) {
    if (columns <= 0 || rows <= 0 || picture.width <= 1 || picture.height <= 1) {
        return std::nullopt;
    }
    const std::optional<GreyBitmap> grey = greyOnWhite(picture);
    return grey ? grayBitmap(*grey, element, columns, rows) : std::nullopt;
}

std::optional<GreyBitmap> grayBitmap(const GreyBitmap& picture, const DesignElement& element,
                                     int columns, int rows) {
    if (columns <= 0 || rows <= 0 || picture.width() <= 1 || picture.height() <= 1) {
        return std::nullopt;
    }
    const double left = cropShare(element.cropL);
    const double top = cropShare(element.cropT);
    const double right = cropShare(element.cropR);
    const double bottom = cropShare(element.cropB);

    const double longest = std::max(picture.width(), picture.height());
    // A 4000 × 3000 picture for a 500 × 300 grid gets scale 0.25 and becomes 1000 × 750. The 1.0
    // keeps small pictures from being enlarged here.
    const double scale = std::min(1.0, 2.0 * std::max(columns, rows) / longest);
    const int width = atLeastOne(std::floor(picture.width() * scale));
    const int height = atLeastOne(std::floor(picture.height() * scale));
    const std::optional<GreyBitmap> base = picture.resampled(width, height);
    if (!base) {
        return std::nullopt;
    }

    const double x = left * width;
    const double y = top * height;
    const double w = std::max(1.0, (1 - left - right) * width);
    const double h = std::max(1.0, (1 - top - bottom) * height);
    // Rounds outwards, so pixels cut by the crop's edge stay in: 10 wide with 0.25 off each side
    // spans 2.5 to 7.5 and keeps columns 2 to 7.
    const auto x0 = static_cast<int>(std::floor(x));
    const auto y0 = static_cast<int>(std::floor(y));
    const auto x1 = static_cast<int>(std::ceil(x + w));
    const auto y1 = static_cast<int>(std::ceil(y + h));
    const std::optional<GreyBitmap> part = base->cropped(x0, y0, x1 - x0, y1 - y0);
    if (!part) {
        return std::nullopt;
    }
    return part->resampled(columns, rows);
}

}  // namespace pelkor::Gcode
