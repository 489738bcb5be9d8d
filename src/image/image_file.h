// image_file.h - Picture files (PNG through libpng, JPEG and the other formats through stb)
// decoded with limits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>

#include "image/grey_bitmap.h"
#include "image/rgba_image.h"
#include "platform/cancel_token.h"

namespace pelkor {

class RowFeed;

// Outside files are checked before they cost memory: the file's size first, then the pixel
// count that the header announces, before anything is decoded.
struct ImageLimits {
    static constexpr std::uintmax_t kMaxFileBytes = 128ULL * 1024 * 1024;
    static constexpr std::uint64_t kMaxPixels = 64ULL * 1024 * 1024;  // 256 MiB as RGBA

    // Not an aggregate, so that `{bytes, pixels}` leaves the token as it is without a warning.
    ImageLimits(std::uintmax_t fileBytes = kMaxFileBytes, std::uint64_t pixels = kMaxPixels,
                CancelToken token = CancelToken())
        : maxFileBytes(fileBytes), maxPixels(pixels), stop(std::move(token)) {}

    std::uintmax_t maxFileBytes;
    std::uint64_t maxPixels;
    // Once cancelled the decode ends with CancelledError: looked at between pieces of the
    // compressed data and between rows, so that a closing owner waits for no whole picture.
    CancelToken stop;
};

// The picture upright: a JPEG's EXIF orientation is applied. Throws Error
// (errc::kStorageFailed) with a readable description when the data is not a picture this
// program can read, announces more pixels than the limit, or (a PNG) holds more compressed
// image data than its pixels need.
RgbaImage decodeImage(std::span<const std::uint8_t> data, const ImageLimits& limits = {});

// The same for a file, which must be a regular file no larger than the limit.
RgbaImage loadImageFile(const std::filesystem::path& file, const ImageLimits& limits = {});

// The picture over white in grey (`greyOnWhite`), upright, at its own size: what
// `drawOnWhite` makes of the decoded picture, without an RGBA copy of a PNG. Throws as
// `decodeImage` does.
GreyBitmap decodeGreyImage(std::span<const std::uint8_t> data, const ImageLimits& limits = {});
GreyBitmap loadGreyImageFile(const std::filesystem::path& file, const ImageLimits& limits = {});
// The same, each grey row handed to `feed` as soon as it is decoded, so that another thread
// can work on the rows before the picture is whole; the feed is ended, its reader done, before
// this returns or throws.
GreyBitmap loadGreyImageFile(const std::filesystem::path& file, const ImageLimits& limits,
                             RowFeed& feed);

}  // namespace pelkor
