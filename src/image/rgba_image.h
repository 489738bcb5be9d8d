// rgba_image.h - A decoded picture as 8-bit RGBA pixels, and its forms over a white ground.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pelkor {

// Rows top to bottom, four bytes a pixel (red, green, blue, straight alpha).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const RgbaImage&) const = default;
};

// Every pixel over opaque white, three bytes a pixel (for formats without transparency).
std::vector<std::uint8_t> rgbOnWhite(const RgbaImage& image);

// The picture scaled to width × height with a high-quality filter in sRGB space, alpha taken
// into account; nothing for a size below 1 or an empty image.
std::optional<RgbaImage> resizedImage(const RgbaImage& image, int width, int height);

}  // namespace pelkor
