// grey_bitmap.cpp - An 8-bit grey bitmap: cropping, high-quality resampling, pictures drawn on
// white.
#include "image/grey_bitmap.h"

#include <stb/stb_image_resize.h>

#include <algorithm>
#include <stdexcept>

namespace pelkor {

namespace {

// Builds grey pictures and derives cropped, scaled or flattened ones from them, leaving the source
// unchanged. Sizes are multiplied as size_t, so a large width × height does not overflow int. An
// RGBA picture is first turned to grey over white at its own size and then scaled, so the filter
// sees a single channel and no alpha. A result that cannot be made is an empty optional; the
// constructor that takes bytes throws instead.
std::size_t area(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

GreyBitmap::GreyBitmap(int width, int height, std::uint8_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      bytes_(area(width_, height_), fill) {
    // 5 × 0 becomes 0 × 0, so empty bitmaps compare equal whatever size was asked for.
    if (bytes_.empty()) {
        width_ = height_ = 0;
    }
}

GreyBitmap::GreyBitmap(int width, int height, std::vector<std::uint8_t> bytes)
    : width_(width), height_(height), bytes_(std::move(bytes)) {
    // The signs are tested first because area() would turn a negative size into a huge one. The
    // count comes from bytes_, as the parameter has already been moved from.
    if (width < 0 || height < 0 || bytes_.size() != area(width, height)) {
        throw std::invalid_argument("GreyBitmap: byte count does not match the size");
    }
    if (bytes_.empty()) {
        width_ = height_ = 0;
    }
}

std::optional<GreyBitmap> GreyBitmap::cropped(int x, int y, int width, int height) const {
    // In long long, x + width cannot overflow. With x = -3 and width = 10 on a bitmap 5 wide, x0
    // is 0 and x1 is min(7, 5) = 5, so 5 columns remain.
    const long long x0 = std::max<long long>(x, 0);
    const long long y0 = std::max<long long>(y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + width, width_);
    const long long y1 = std::min<long long>(static_cast<long long>(y) + height, height_);
    // A negative width or height also ends here, since the far edge then lies before the near one.
    if (x1 - x0 < 1 || y1 - y0 < 1) {
        return std::nullopt;
    }
    const auto w = static_cast<int>(x1 - x0);
    const auto h = static_cast<int>(y1 - y0);
    if (w == width_ && h == height_) {
        return *this;
    }
    std::vector<std::uint8_t> out(area(w, h));
    for (int r = 0; r < h; ++r) {
        const auto src = row(static_cast<int>(y0) + r)
                             .subspan(static_cast<std::size_t>(x0), static_cast<std::size_t>(w));
        // area(w, r) is the offset of output row r: r full rows of w bytes.
        std::copy(src.begin(), src.end(), out.begin() + static_cast<std::ptrdiff_t>(area(w, r)));
    }
    return GreyBitmap(w, h, std::move(out));
}

std::optional<GreyBitmap> GreyBitmap::resampled(int width, int height) const {
    if (empty() || width < 1 || height < 1) {
        return std::nullopt;
    }
    if (width == width_ && height == height_) {
        return *this;
    }
    std::vector<std::uint8_t> out(area(width, height));
    // A stride of 0 tells stb that the rows are packed, and the linear colour space filters the
    // bytes as they are, without gamma conversion. A return of 0 means failure.
    if (stbir_resize_uint8_generic(bytes_.data(), width_, height_, 0, out.data(), width, height, 0,
                                   1, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                   STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr) == 0) {
        return std::nullopt;
    }
    return GreyBitmap(width, height, std::move(out));
}

void greyRowOnWhite(const std::uint8_t* rgba, std::size_t count, std::uint8_t* grey) {
    for (std::size_t i = 0; i < count; ++i, rgba += 4) {
        grey[i] = greyOnWhite(rgba);
    }
}

void greyRowOfRgb(const std::uint8_t* rgb, std::size_t count, std::uint8_t* grey) {
    for (std::size_t i = 0; i < count; ++i, rgb += 3) {
        grey[i] = luma(rgb);
    }
}

std::optional<GreyBitmap> greyOnWhite(const RgbaImage& image) {
    // Sizes below 1 are rejected before area() casts them. Surplus pixel bytes are tolerated and
    // ignored.
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() < area(image.width, image.height) * 4) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> grey(area(image.width, image.height));
    greyRowOnWhite(image.pixels.data(), grey.size(), grey.data());
    return GreyBitmap(image.width, image.height, std::move(grey));
}

std::optional<GreyBitmap> drawOnWhite(const RgbaImage& image, int width, int height) {
    const std::optional<GreyBitmap> grey = greyOnWhite(image);
    if (!grey) {
        return std::nullopt;
    }
    return grey->resampled(width, height);
}

}  // namespace pelkor
