// avatar_store.cpp - The profile picture as a small JPEG file, and which stored paths may be used.
#include "app/avatar_store.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

// Turns picture bytes into a small upright JPEG on disk, and checks a stored path before it is
// used again. saveAvatar drives the work: decode bounds the size, unpacks to RGBA and applies the
// EXIF orientation; the result is then shrunk if needed, flattened onto white, encoded in memory
// and written to a file named by the clock. A decoding, scaling, encoding or folder step that
// fails ends the save with no value, so a path is returned only after the write.
constexpr int kJpegQuality = 86;
constexpr std::uint64_t kMaxPixels = 64ULL * 1024 * 1024;  // refuse decompression bombs

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // 4 bytes a pixel, rows top to bottom
};

// Each byte shifts the earlier ones up by eight bits, so at most 4 bytes fit. The bytes 01 12 give
// 0x0112 read big-endian and 0x1201 little-endian.
std::uint32_t readUnsigned(const std::uint8_t* p, int bytes, bool bigEndian) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        int at = bigEndian ? i : bytes - 1 - i;
        value = (value << 8) | p[at];
    }
    return value;
}

// The EXIF orientation (1..8) of a JPEG, 1 when it has none.
int jpegOrientation(std::span<const std::uint8_t> data) {
    const std::size_t size = data.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return 1;
    }
    std::size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const std::uint8_t marker = data[at + 1];
        // The length counts its own two bytes but not the marker, so the next segment lies 2 +
        // length further on: a length of 16 at offset 2 leads to offset 20. It is big-endian
        // whatever order the EXIF data uses.
        const std::size_t length = readUnsigned(&data[at + 2], 2, true);
        if (marker == 0xDA || length < 2 || at + 2 + length > size) {
            return 1;  // image data begins, or a damaged segment
        }
        const std::uint8_t* segment = &data[at + 4];
        const std::size_t segmentSize = length - 2;
        // Fourteen bytes are the six of the prefix plus the eight of the TIFF header, so the reads
        // of byte order and directory offset stay inside the segment. Other data under the same
        // marker fails the prefix test and the walk goes on.
        if (marker == 0xE1 && segmentSize >= 14 && std::equal(segment, segment + 6, "Exif\0\0")) {
            const std::uint8_t* tiff = segment + 6;
            const std::size_t tiffSize = segmentSize - 6;
            const bool big = tiff[0] == 'M' && tiff[1] == 'M';
            if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) {
                return 1;
            }
            // The offset counts from the TIFF header, not from the start of the file, hence the
            // bound by tiffSize.
            const std::size_t ifd = readUnsigned(tiff + 4, 4, big);
            if (ifd + 2 > tiffSize) {
                return 1;
            }
            const std::size_t count = readUnsigned(tiff + ifd, 2, big);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t entry = ifd + 2 + i * 12;
                if (entry + 12 > tiffSize) {
                    return 1;
                }
                if (readUnsigned(tiff + entry, 2, big) == 0x0112) {
                    // Tag, type and count fill the first eight bytes of an entry; a 16-bit value
                    // takes the first two of the last four in either byte order.
                    const auto value = static_cast<int>(readUnsigned(tiff + entry + 8, 2, big));
                    return value >= 1 && value <= 8 ? value : 1;
                }
            }
            return 1;
        }
        at += 2 + length;
    }
    return 1;
}

// The picture as it is meant to be seen: EXIF orientations 2..8 mirror and turn it.
Rgba upright(Rgba image, int orientation) {
    if (orientation <= 1) {
        return image;
    }
    const int w = image.width;
    const int h = image.height;
    const bool turned = orientation >= 5;
    Rgba out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.pixels.resize(image.pixels.size());
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            const std::size_t from = (static_cast<std::size_t>(sy) * w + sx) * 4;
            const std::size_t to = (static_cast<std::size_t>(y) * out.width + x) * 4;
            std::copy_n(&image.pixels[from], 4, &out.pixels[to]);
        }
    }
    return out;
}

std::optional<Rgba> decode(std::span<const std::uint8_t> data) {
    // stb takes the length as an int, so larger input has to be refused before the cast.
    if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    const auto length = static_cast<int>(data.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Only the header is read here, so the pixel limit applies before the picture is unpacked. The
    // product is taken in 64 bits because it could overflow an int; 8192 × 8192 is exactly the
    // limit and passes.
    if (stbi_info_from_memory(data.data(), length, &width, &height, &channels) == 0 || width <= 0 ||
        height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels) {
        return std::nullopt;
    }
    // The final 4 forces RGBA output, while channels still reports the source's own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) {
        return std::nullopt;
    }
    Rgba image;
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
    return upright(std::move(image), jpegOrientation(data));
}

// RGB over a white ground, as a JPEG has no transparency.
std::vector<std::uint8_t> onWhite(const Rgba& image) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0, j = 0; i < image.pixels.size(); i += 4, j += 3) {
        const unsigned alpha = image.pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds the division to the nearest value: black at alpha 128 gives (0 +
            // 32385 + 127) / 255 = 127. Alpha 0 gives pure white and alpha 255 leaves the colour
            // unchanged.
            rgb[j + c] = static_cast<std::uint8_t>(
                (image.pixels[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return rgb;
}

// The JPEG writer may hand over its output in several pieces, so each one is appended to the
// string behind context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::optional<std::string> saveAvatar(std::span<const std::uint8_t> data,
                                      const std::filesystem::path& dataDir) {
    std::optional<Rgba> image = decode(data);
    if (!image || image->width <= 1 || image->height <= 1) {
        return std::nullopt;
    }
    // The cap of 1.0 keeps small pictures at their own size instead of enlarging them.
    const double scale = std::min(kAvatarMaxSide / std::max(image->width, image->height), 1.0);
    Rgba scaled;
    scaled.width = std::max(1, static_cast<int>(std::floor(image->width * scale)));
    scaled.height = std::max(1, static_cast<int>(std::floor(image->height * scale)));
    if (scaled.width == image->width && scaled.height == image->height) {
        scaled = std::move(*image);
    } else {
        scaled.pixels.resize(static_cast<std::size_t>(scaled.width) * scaled.height * 4);
        // Strides of 0 mean tightly packed rows. Naming channel 3 as alpha weights colours by
        // their opacity, so hidden colours of transparent pixels do not bleed into the edges.
        if (stbir_resize_uint8_srgb(image->pixels.data(), image->width, image->height, 0,
                                    scaled.pixels.data(), scaled.width, scaled.height, 0, 4, 3,
                                    0) == 0) {
            return std::nullopt;
        }
    }
    std::string jpeg;
    const std::vector<std::uint8_t> rgb = onWhite(scaled);
    if (stbi_write_jpg_to_func(appendBytes, &jpeg, scaled.width, scaled.height, 3, rgb.data(),
                               kJpegQuality) == 0) {
        return std::nullopt;
    }

    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(dataDir, ec) / "avatars";
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return std::nullopt;
    }
    const auto ms = static_cast<long long>(std::floor(nowMs()));
    const std::filesystem::path file = folder / ("avatar_" + std::to_string(ms) + ".jpg");
    try {
        writeFileAtomically(file, jpeg);
    } catch (const Error&) {
        return std::nullopt;
    }
    return file.string();
}

bool isUsableAvatarFile(std::string_view path) {
    const std::filesystem::path file(path);
    if (path.empty() || !file.is_absolute()) {
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    // A failed size query sets ec, so a file that vanishes after the check above is refused.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size <= kMaxAvatarFileBytes;
}

}  // namespace pelkor
