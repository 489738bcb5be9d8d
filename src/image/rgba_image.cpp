// rgba_image.cpp - A decoded picture as 8-bit RGBA pixels, and its forms over a white ground.
#include "image/rgba_image.h"

#include <stb/stb_image_resize.h>

namespace pelkor {

// Flattens RGBA pixels onto white or scales them, writing to new storage and leaving the input as
// it was.
std::vector<std::uint8_t> rgbOnWhite(const RgbaImage& image) {
    std::vector<std::uint8_t> rgb(image.pixels.size() / 4 * 3);
    for (std::size_t i = 0, j = 0; i + 3 < image.pixels.size(); i += 4, j += 3) {
        const unsigned alpha = image.pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to nearest: colour 0 at alpha 128 gives (0 + 32385 + 127) / 255 =
            // 127, and alpha 0 gives 255 whatever the colour.
            rgb[j + c] = static_cast<std::uint8_t>(
                (image.pixels[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return rgb;
}

std::optional<RgbaImage> resizedImage(const RgbaImage& image, int width, int height) {
    if (width < 1 || height < 1 || image.width < 1 || image.height < 1) {
        return std::nullopt;
    }
    if (width == image.width && height == image.height) {
        return image;
    }
    RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Strides of 0 mean tightly packed rows; 4 is the channel count and 3 the index of alpha. A
    // return of 0 means failure.
    if (stbir_resize_uint8_srgb(image.pixels.data(), image.width, image.height, 0,
                                out.pixels.data(), width, height, 0, 4, 3, 0) == 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace pelkor
