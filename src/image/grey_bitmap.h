// grey_bitmap.h - An 8-bit grey bitmap: cropping, high-quality resampling, pictures drawn on white.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/rgba_image.h"

namespace pelkor {

// One byte a pixel, 0 black … 255 white, rows top to bottom without padding. An empty bitmap
// (0 × 0) stands for a picture that could not be made.
class GreyBitmap {
  public:
    GreyBitmap() = default;
    GreyBitmap(int width, int height, std::uint8_t fill = 255);
    GreyBitmap(int width, int height, std::vector<std::uint8_t> bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return bytes_.empty(); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::span<std::uint8_t> bytes() { return bytes_; }
    std::span<const std::uint8_t> row(int r) const {
        return std::span(bytes_).subspan(static_cast<std::size_t>(r) * width_,
                                         static_cast<std::size_t>(width_));
    }
    std::uint8_t at(int c, int r) const {
        return bytes_[static_cast<std::size_t>(r) * width_ + static_cast<std::size_t>(c)];
    }

    // The part inside the rectangle, clipped to the bitmap; nothing when that is empty.
    std::optional<GreyBitmap> cropped(int x, int y, int width, int height) const;

    // The bitmap scaled to width × height with a high-quality filter (Catmull-Rom up,
    // Mitchell down, edges clamped); nothing for an empty bitmap or a size below 1.
    std::optional<GreyBitmap> resampled(int width, int height) const;

    bool operator==(const GreyBitmap&) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// One RGBA pixel over opaque white, in grey (luma of ITU-R BT.601): transparent parts count
// as white.
inline std::uint8_t luma(const std::uint8_t* rgb) {
    return static_cast<std::uint8_t>((299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] + 500u) /
                                     1000u);
}
inline std::uint8_t greyOnWhite(const std::uint8_t* rgba) {
    const unsigned luma = pelkor::luma(rgba);
    const unsigned alpha = rgba[3];
    return static_cast<std::uint8_t>((luma * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// `count` RGBA pixels over white into as many grey bytes.
void greyRowOnWhite(const std::uint8_t* rgba, std::size_t count, std::uint8_t* grey);
// `count` opaque RGB pixels into as many grey bytes: what `greyRowOnWhite` gives them with
// an alpha of 255.
void greyRowOfRgb(const std::uint8_t* rgb, std::size_t count, std::uint8_t* grey);

// The picture over white, at its own size; nothing for an empty picture.
std::optional<GreyBitmap> greyOnWhite(const RgbaImage& image);

// The picture drawn over opaque white and scaled into width × height, in grey (luma of
// ITU-R BT.601), so transparent parts count as white; nothing for an empty picture or size.
std::optional<GreyBitmap> drawOnWhite(const RgbaImage& image, int width, int height);

}  // namespace pelkor
