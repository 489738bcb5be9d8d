// picture_fixture.h - Small photo files for tests of the picture readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "app/picture.h"

namespace pelkor::test {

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
