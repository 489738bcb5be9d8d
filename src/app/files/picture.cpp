// picture.cpp - Pictures read from outside files (upright, size-checked first) and written as JPEG.
#include "app/files/picture.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <system_error>

#include "image/image_file.h"
#include "model/text/unicode_text.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

ImageLimits pictureLimits(std::uintmax_t maxBytes) {
    ImageLimits limits;
    limits.maxFileBytes = maxBytes;
    limits.maxPixels = kMaxPicturePixels;
    return limits;
}

}  // namespace

std::optional<Picture> decodePicture(std::span<const std::uint8_t> data) {
    try {
        return decodeImage(data, pictureLimits(kMaxPictureFileBytes));
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<Picture> decodePicture(std::string_view data) {
    return decodePicture(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::optional<std::string> encodeJpeg(const Picture& picture, int quality) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return std::nullopt;
    }
    std::string jpeg;
    const std::vector<std::uint8_t> rgb = rgbOnWhite(picture);
    if (stbi_write_jpg_to_func(appendBytes, &jpeg, picture.width, picture.height, 3, rgb.data(),
                               std::clamp(quality, 1, 100)) == 0 ||
        jpeg.empty()) {
        return std::nullopt;
    }
    return jpeg;
}

std::optional<StoredPicture> storePictureAsJpeg(std::string_view data,
                                                const std::filesystem::path& file, int quality,
                                                std::string* problem) {
    auto fail = [problem](std::string why) -> std::optional<StoredPicture> {
        if (problem != nullptr) {
            *problem = std::move(why);
        }
        return std::nullopt;
    };
    std::optional<Picture> picture;
    try {
        picture = decodeImage(std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                              pictureLimits(kMaxPictureFileBytes));
    } catch (const Error& e) {
        return fail(e.description());
    }
    const std::optional<std::string> jpeg = encodeJpeg(*picture, quality);
    if (!jpeg) {
        return fail("The picture could not be encoded as JPEG");
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);  // a failure shows in the write
    try {
        writeFileAtomically(file, *jpeg);
    } catch (const Error& e) {
        return fail(e.description());
    }
    return StoredPicture{file, picture->width, picture->height};
}

std::optional<Picture> loadPictureFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    try {
        return loadImageFile(file, pictureLimits(maxBytes));  // regular files only
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool isUsablePicturePath(std::string_view path, std::uintmax_t maxBytes) {
    if (path.empty() || path.find("..") != std::string_view::npos ||
        path.size() > PATH_MAX ||  // no such file can be opened; spares the text scan
        graphemeClusters(path).size() > kMaxPicturePathLength) {
        return false;
    }
    const std::filesystem::path file(path);
    if (!file.is_absolute()) {
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size <= maxBytes;
}

}  // namespace pelkor
