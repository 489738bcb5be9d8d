// image_fixtures.h - Pictures written as PNG or JPEG files for the image tests.
#pragma once

#include <stb/stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "image/rgba_image.h"

namespace pelkor::test {

inline void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

inline std::string pngBytes(const RgbaImage& image) {
    std::string out;
    stbi_write_png_to_func(appendTo, &out, image.width, image.height, 4, image.pixels.data(),
                           image.width * 4);
    return out;
}

inline std::string jpegBytes(const RgbaImage& image) {
    std::vector<std::uint8_t> rgb = rgbOnWhite(image);
    std::string out;
    stbi_write_jpg_to_func(appendTo, &out, image.width, image.height, 3, rgb.data(), 95);
    return out;
}

// The JPEG with an EXIF segment (big-endian TIFF, one IFD entry) holding the orientation.
inline std::string withExifOrientation(const std::string& jpeg, int orientation) {
    std::string segment;
    auto put = [&](std::initializer_list<int> bytes) {
        for (int b : bytes) {
            segment += static_cast<char>(b);
        }
    };
    const int length = 2 + 6 + 8 + 2 + 12 + 4;
    put({0xFF, 0xE1, length >> 8, length & 0xFF});
    put({'E', 'x', 'i', 'f', 0, 0});
    put({'M', 'M', 0, 0x2A, 0, 0, 0, 8});                       // first IFD at 8
    put({0, 1});                                                // one entry:
    put({0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0});  // orientation, SHORT
    put({0, 0, 0, 0});                                          // no next IFD
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// A PNG written by hand: the header given (Adam7 when `interlaced`), and as image data
// `filtered` followed by `extraZeros` zero bytes, deflated in small pieces so that the test never
// holds them all.
inline std::string handMadePng(std::uint32_t width, std::uint32_t height, int bitDepth,
                               int colorType, const std::string& filtered,
                               std::size_t extraZeros = 0, bool interlaced = false) {
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto chunk = [&](const char* type, const std::string& body) {
        const std::string typed = std::string(type, 4) + body;
        const auto crc = static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
        return be32(static_cast<std::uint32_t>(body.size())) + typed + be32(crc);
    };
    std::string header = be32(width) + be32(height);
    header += {static_cast<char>(bitDepth), static_cast<char>(colorType), 0, 0,
               static_cast<char>(interlaced ? 1 : 0)};

    std::string compressed;
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    std::vector<std::uint8_t> out(64 * 1024);
    const std::vector<std::uint8_t> zeros(64 * 1024, 0);
    auto feed = [&](const std::uint8_t* data, std::size_t size, int flush) {
        zs.next_in = const_cast<Bytef*>(data);
        zs.avail_in = static_cast<uInt>(size);
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            deflate(&zs, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), out.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    };
    feed(reinterpret_cast<const std::uint8_t*>(filtered.data()), filtered.size(), Z_NO_FLUSH);
    for (std::size_t left = extraZeros; left > 0;) {
        const std::size_t piece = std::min(left, zeros.size());
        feed(zeros.data(), piece, Z_NO_FLUSH);
        left -= piece;
    }
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&zs);
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    return signature + chunk("IHDR", header) + chunk("IDAT", compressed) + chunk("IEND", "");
}

// The filtered rows (filter byte none) of a width × height RGB picture of noise, which hardly
// compresses.
inline std::string noiseRgbRows(std::uint32_t width, std::uint32_t height) {
    std::string rows;
    std::uint32_t seed = 99;
    for (std::uint32_t r = 0; r < height; ++r) {
        rows += '\0';
        for (std::uint32_t i = 0; i < width * 3; ++i) {
            seed = seed * 1664525u + 1013904223u;
            rows += static_cast<char>(seed >> 24);
        }
    }
    return rows;
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A picture of one colour, with straight alpha.
inline RgbaImage solid(int width, int height, std::uint8_t grey, std::uint8_t alpha = 255) {
    RgbaImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.pixels.insert(image.pixels.end(), {grey, grey, grey, alpha});
    }
    return image;
}

// Black on the left, white on the right: column i has grey i / (width − 1).
inline RgbaImage gradient(int width, int height) {
    RgbaImage image{width, height, {}};
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const auto v = static_cast<std::uint8_t>(c * 255 / (width - 1));
            image.pixels.insert(image.pixels.end(), {v, v, v, 255});
        }
    }
    return image;
}

}  // namespace pelkor::test
