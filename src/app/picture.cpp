// picture.cpp - Pictures read from outside files (upright, size-checked first) and written as JPEG.
#include "app/picture.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <system_error>

#include "model/unicode_text.h"
#include "platform/error.h"
#include "platform/files.h"

namespace pelkor {

namespace {

// Reads a number of up to four bytes, most significant first after choosing the index: bytes 01 12
// read big-endian and 12 01 read little-endian both give 0x0112. It checks no bounds, so the
// caller must have made sure that p has that many bytes.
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
    // Segments start right after the two-byte start marker. Each is FF, a marker byte, then a
    // big-endian length that counts its own two bytes but not the marker.
    std::size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const std::uint8_t marker = data[at + 1];
        const std::size_t length = readUnsigned(&data[at + 2], 2, true);
        // A length below 2 would make the subtraction for segmentSize wrap around, and one running
        // past the data would let the reads below leave the buffer.
        if (marker == 0xDA || length < 2 || at + 2 + length > size) {
            return 1;  // image data begins, or a damaged segment
        }
        const std::uint8_t* segment = &data[at + 4];
        const std::size_t segmentSize = length - 2;
        // The 14 bytes are the six of the Exif signature and the eight of the TIFF header read
        // next. An E1 segment with another signature is skipped like any other segment.
        if (marker == 0xE1 && segmentSize >= 14 && std::equal(segment, segment + 6, "Exif\0\0")) {
            const std::uint8_t* tiff = segment + 6;
            const std::size_t tiffSize = segmentSize - 6;
            const bool big = tiff[0] == 'M' && tiff[1] == 'M';
            if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) {
                return 1;
            }
            // Offsets count from the TIFF header, not from the start of the file, and use the byte
            // order the header declares.
            const std::size_t ifd = readUnsigned(tiff + 4, 4, big);
            if (ifd + 2 > tiffSize) {
                return 1;
            }
            const std::size_t count = readUnsigned(tiff + ifd, 2, big);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t entry = ifd + 2 + i * 12;
                // The count comes from the file, so every entry is checked against the segment
                // before it is read.
                if (entry + 12 > tiffSize) {
                    return 1;
                }
                if (readUnsigned(tiff + entry, 2, big) == 0x0112) {
                    // A two-byte value sits at the front of the entry's value field in either byte
                    // order, so two bytes at offset 8 are enough.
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
Picture upright(Picture image, int orientation) {
    if (orientation <= 1) {
        return image;
    }
    const int w = image.width;
    const int h = image.height;
    // Orientations 5 to 8 swap the axes, so a 3x2 picture becomes 2x3.
    const bool turned = orientation >= 5;
    Picture out;
    out.width = turned ? h : w;
    out.height = turned ? w : h;
    out.rgba.resize(image.rgba.size());
    // Walks the output and looks up the source of each pixel, so every output pixel is written
    // once. With orientation 6 and a 3x2 source, output (0,0) takes source (0,1): the bottom-left
    // corner moves to the top left, a clockwise quarter turn.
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
            std::copy_n(&image.rgba[from], 4, &out.rgba[to]);
        }
    }
    return out;
}

// RGB over a white ground, as a JPEG has no transparency.
std::vector<std::uint8_t> onWhite(const Picture& image) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0, j = 0; i < image.rgba.size(); i += 4, j += 3) {
        const unsigned alpha = image.rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value instead of down. Black at alpha 128 gives (0
            // + 255 * 127 + 127) / 255 = 127.
            rgb[j + c] = static_cast<std::uint8_t>(
                (image.rgba[i + c] * alpha + 255 * (255 - alpha) + 127) / 255);
        }
    }
    return rgb;
}

// The JPEG writer hands over its output in pieces; context is the string that collects them.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

std::optional<Picture> decodePicture(std::span<const std::uint8_t> data) {
    // stb takes the length as an int.
    if (data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX)) {
        return std::nullopt;
    }
    const auto length = static_cast<int>(data.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads only the header, so an oversized picture is refused before memory for its pixels is
    // allocated. The product is taken in 64 bits so that it cannot overflow.
    if (stbi_info_from_memory(data.data(), length, &width, &height, &channels) == 0 || width <= 0 ||
        height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
            kMaxPicturePixels) {
        return std::nullopt;
    }
    // Asking for 4 channels gives RGBA whatever the file holds; channels still reports the file's
    // own count.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(data.data(), length, &width, &height, &channels, 4), stbi_image_free);
    if (!pixels) {
        return std::nullopt;
    }
    Picture image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 4);
    return upright(std::move(image), jpegOrientation(data));
}

std::optional<Picture> decodePicture(std::string_view data) {
    return decodePicture(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
}

std::optional<std::string> encodeJpeg(const Picture& picture, int quality) {
    // onWhite sizes its output by width and height but loops over rgba, so a mismatch would write
    // out of bounds.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4) {
        return std::nullopt;
    }
    std::string jpeg;
    const std::vector<std::uint8_t> rgb = onWhite(picture);
    if (stbi_write_jpg_to_func(appendBytes, &jpeg, picture.width, picture.height, 3, rgb.data(),
                               std::clamp(quality, 1, 100)) == 0 ||
        jpeg.empty()) {
        return std::nullopt;
    }
    return jpeg;
}

std::optional<Picture> loadPictureFile(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    std::string bytes;
    try {
        bytes = readFileLimited(file, maxBytes);  // regular files only
    } catch (const Error&) {
        return std::nullopt;
    }
    return decodePicture(bytes);
}

bool isUsablePicturePath(std::string_view path, std::uintmax_t maxBytes) {
    // Refuses two dots in a row anywhere, even inside a name such as "a..b.png".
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
    // A failed size query sets ec, for instance when the file vanished after the check above.
    return !ec && size <= maxBytes;
}

}  // namespace pelkor
