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
#include "platform/unwaited_call.h"

namespace pelkor {

namespace {

// stb calls this with the JPEG in pieces, in file order. `context` is the std::string encodeJpeg
// passed along, so the pieces join up there without a temporary file.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Pairs the caller's byte cap with the fixed pixel cap. Without a token of the caller's, the
// default one is used, which nothing here cancels.
ImageLimits pictureLimits(std::uintmax_t maxBytes, const CancelToken& stop = CancelToken()) {
    ImageLimits limits;
    limits.maxFileBytes = maxBytes;
    limits.maxPixels = kMaxPicturePixels;
    limits.stop = stop;
    return limits;
}

}  // namespace

std::optional<Picture> decodePicture(std::span<const std::uint8_t> data) {
    try {
        return decodeImage(data, pictureLimits(kMaxPictureFileBytes));
    } catch (const Error&) {
        // Refused bytes are an ordinary outcome here, so the reason is dropped; encodePictureData
        // decodes by itself because it needs that reason.
        return std::nullopt;
    }
}

std::optional<Picture> decodePicture(std::string_view data) {
    return decodePicture(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::optional<std::string> encodeJpeg(const Picture& picture, int quality) {
    // The buffer must match the size exactly, as stb reads by width and height alone: 2 x 3 pixels
    // need 2 * 3 * 4 = 24 bytes. The cast comes first so that the product is computed in size_t
    // and not in int.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return std::nullopt;
    }
    std::string jpeg;
    // JPEG has no transparency, so alpha is blended away first; that is why stb is told 3
    // components a pixel and not 4.
    const std::vector<std::uint8_t> rgb = rgbOnWhite(picture);
    // stb reports failure as 0. A quality out of range is moved to the nearest end: 0 becomes 1
    // and 250 becomes 100.
    if (stbi_write_jpg_to_func(appendBytes, &jpeg, picture.width, picture.height, 3, rgb.data(),
                               std::clamp(quality, 1, 100)) == 0 ||
        jpeg.empty()) {
        return std::nullopt;
    }
    return jpeg;
}

namespace {

// A picture decoded and encoded as JPEG, or why not.
struct EncodedPicture {
    // None means failure, and then `problem` holds the sentence storeEncoded hands on.
    std::optional<std::string> jpeg;
    int width = 0;
    int height = 0;
    std::string problem;
};

// Does the slow part without touching the disk, so it can run on a thread nobody waits for.
// Failures come back in `problem`; cancelling comes out as an exception.
EncodedPicture encodePictureData(std::string_view data, int quality, const CancelToken& stop) {
    EncodedPicture out;
    std::optional<Picture> picture;
    try {
        picture = decodeImage(std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(data.data()), data.size()),
                              pictureLimits(kMaxPictureFileBytes, stop));
    } catch (const Error& e) {
        out.problem = e.description();
        return out;
    }
    // The last chance to stop before the encode, which runs to its end once begun.
    stop.throwIfCancelled();
    out.jpeg = encodeJpeg(*picture, quality);
    if (!out.jpeg) {
        out.problem = "The picture could not be encoded as JPEG";
    }
    out.width = picture->width;
    out.height = picture->height;
    return out;
}

std::optional<StoredPicture> storeEncoded(EncodedPicture encoded, const std::filesystem::path& file,
                                          std::string* problem) {
    // Gives failures one way out: the reason is stored if the caller asked for it, and the result
    // is none.
    auto fail = [problem](std::string why) -> std::optional<StoredPicture> {
        if (problem != nullptr) {
            *problem = std::move(why);
        }
        return std::nullopt;
    };
    if (!encoded.jpeg) {
        return fail(std::move(encoded.problem));
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);  // a failure shows in the write
    try {
        writeFileAtomically(file, *encoded.jpeg);
    } catch (const Error& e) {
        return fail(e.description());
    }
    return StoredPicture{file, encoded.width, encoded.height};
}

}  // namespace

std::optional<StoredPicture> storePictureAsJpeg(std::string_view data,
                                                const std::filesystem::path& file, int quality,
                                                std::string* problem) {
    return storeEncoded(encodePictureData(data, quality, CancelToken()), file, problem);
}

std::optional<StoredPicture> storePictureAsJpeg(std::shared_ptr<const std::string> data,
                                                const std::filesystem::path& file, int quality,
                                                std::string* problem, const CancelToken& stop) {
    // The thread may outlive this call, so the lambda owns what it uses: a share of `data` and
    // copies of `quality` and `stop`. `file` and `problem` stay out of it, since they are
    // references to the caller's things.
    EncodedPicture encoded = callUnwaited(stop, [data = std::move(data), quality, stop] {
        return encodePictureData(*data, quality, stop);
    });
    // Checked again before the disk is touched, so a cancel that came while the encode was
    // finishing leaves no file.
    stop.throwIfCancelled();
    return storeEncoded(std::move(encoded), file, problem);
}

std::optional<Picture> loadPictureFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    return loadPictureFile(file, maxBytes, CancelToken());
}

std::optional<Picture> loadPictureFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                       const CancelToken& stop) {
    try {
        return loadImageFile(file, pictureLimits(maxBytes, stop));  // regular files only
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool isUsablePicturePath(std::string_view path, std::uintmax_t maxBytes) {
    // The cheap tests come before the scan for characters and before the disk. The search for ".."
    // is on plain text, so a name such as "a..b.png" is refused too.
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
    // file_size returns the largest possible number on failure, so `ec` is what tells a failure
    // from a size.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size <= maxBytes;
}

}  // namespace pelkor
