// picture.h - Pictures read from outside files (upright, size-checked first) and written as JPEG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/rgba_image.h"
#include "platform/cancel_token.h"

namespace pelkor {

// Decoding refuses more pixels than this before it allocates any (decompression bombs).
inline constexpr std::uint64_t kMaxPicturePixels = 64ULL * 1024 * 1024;
// The largest picture file the program reads.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 32ULL * 1024 * 1024;
// Stored picture paths longer than this (in user-perceived characters) are not used.
inline constexpr std::size_t kMaxPicturePathLength = 512;

// The extensions of the picture files decodePicture reads, for file pickers to offer (no
// HEIC, no WebP: such files would only be refused after they were picked).
inline constexpr std::string_view kDecodablePictureExtensions[] = {"png", "jpg", "jpeg", "bmp",
                                                                   "gif"};

// RGBA, 4 bytes a pixel, rows top to bottom; decoded by the image engine.
using Picture = RgbaImage;

// PNG, JPEG, BMP, GIF, ... turned upright as a JPEG's orientation tag asks; none when the bytes
// are no picture stb can read or it has more than kMaxPicturePixels pixels.
std::optional<Picture> decodePicture(std::span<const std::uint8_t> data);
std::optional<Picture> decodePicture(std::string_view data);

// The picture as a baseline JPEG (quality 1..100), transparency over white; none when stb
// fails.
std::optional<std::string> encodeJpeg(const Picture& picture, int quality);

// A picture stored as a JPEG file, with the size it was decoded at.
struct StoredPicture {
    std::filesystem::path file;
    int width = 0;
    int height = 0;
};

// Decodes the picture, encodes it as JPEG and writes that atomically to `file`, creating its
// folder; none when any step fails, and then `problem` (when given) says why in a sentence.
// Blocking work for a worker thread: touches no shared state.
std::optional<StoredPicture> storePictureAsJpeg(std::string_view data,
                                                const std::filesystem::path& file, int quality,
                                                std::string* problem = nullptr);
// The same for work whose result may be dropped: throws CancelledError as soon as `stop` is
// cancelled. The decode and the encode, which stb cannot stop midway, run on a thread that
// owns `data` and is not waited for; nothing is written once `stop` is cancelled.
std::optional<StoredPicture> storePictureAsJpeg(std::shared_ptr<const std::string> data,
                                                const std::filesystem::path& file, int quality,
                                                std::string* problem, const CancelToken& stop);

// Reads and decodes a picture file only when it is a regular file of at most `maxBytes`.
std::optional<Picture> loadPictureFile(const std::filesystem::path& file,
                                       std::uintmax_t maxBytes = kMaxPictureFileBytes);
// The same, throwing CancelledError soon after `stop` is cancelled.
std::optional<Picture> loadPictureFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                       const CancelToken& stop);

// Whether a stored picture path may be used: absolute, without "..", at most
// kMaxPicturePathLength characters, naming a regular file of at most `maxBytes`.
bool isUsablePicturePath(std::string_view path, std::uintmax_t maxBytes);

}  // namespace pelkor
