// avatar_store.cpp - The profile picture as a small JPEG file, and which stored paths may be used.
#include "app/files/avatar_store.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "app/files/picture.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {
// Scales a decoded picture down to the avatar limit, encodes it as JPEG and writes it under a name
// taken from the clock; decoding, resizing, encoding and the path rules are left to the shared
// picture functions.
constexpr int kJpegQuality = 86;
}  // namespace

std::optional<std::string> saveAvatar(std::span<const std::uint8_t> data,
                                      const std::filesystem::path& dataDir) {
    std::optional<Picture> image = decodePicture(data);
    if (!image || image->width <= 1 || image->height <= 1) {
        return std::nullopt;
    }
    const double scale = std::min(kAvatarMaxSide / std::max(image->width, image->height), 1.0);
    // Flooring can take the short side of a thin picture to 0, so it is held at 1: 4096 × 3 scales
    // by 0.125 to 512 × 1.
    const int width = std::max(1, static_cast<int>(std::floor(image->width * scale)));
    const int height = std::max(1, static_cast<int>(std::floor(image->height * scale)));
    std::optional<Picture> resized;
    if (width != image->width || height != image->height) {
        resized = resizedImage(*image, width, height);
        if (!resized) {
            return std::nullopt;
        }
    }
    // Refers to whichever picture is to be encoded without copying it; both optionals outlive the
    // reference.
    const Picture& scaled = resized ? *resized : *image;
    std::optional<std::string> jpeg = encodeJpeg(scaled, kJpegQuality);
    if (!jpeg) {
        return std::nullopt;
    }

    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(dataDir, ec) / "avatars";
    std::filesystem::create_directories(folder, ec);
    // An existing folder is no error, so ec is tested rather than the call's result, which is
    // false in that case.
    if (ec) {
        return std::nullopt;
    }
    const auto ms = static_cast<long long>(std::floor(nowMs()));
    const std::filesystem::path file = folder / ("avatar_" + std::to_string(ms) + ".jpg");
    try {
        writeFileAtomically(file, *jpeg);
    } catch (const Error&) {
        return std::nullopt;
    }
    return file.string();
}

bool isUsableAvatarFile(std::string_view path) {
    return isUsablePicturePath(path, kMaxAvatarFileBytes);
}

}  // namespace pelkor
