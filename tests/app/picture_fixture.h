// picture_fixture.h - Small pictures and photo files for tests of the picture readers and
// writers.
#pragma once

#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/files/picture.h"

namespace pelkor::test {

// A small grey PNG, side × side.
inline std::string pngBytes(int side = 4) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(side * side), 128);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, side, side, 1, pixels.data(), side);
    return out;
}

// Writes a w × h JPEG of one opaque colour, making its folder.
inline std::filesystem::path writeSolidJpeg(const std::filesystem::path& file, int w, int h,
                                            std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.reserve(static_cast<std::size_t>(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        p.pixels.insert(p.pixels.end(), {r, g, b, 255});
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << *encodeJpeg(p, 95);
    return file;
}

}  // namespace pelkor::test
