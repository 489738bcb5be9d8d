// png_decode.cpp - Fuzzes the PNG decoder: it refuses or decodes, within the pixel limit.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_input.h"
#include "image/png_decode.h"
#include "platform/error.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small enough that the fuzzer's memory limit never counts a legitimate picture.
    constexpr std::uint64_t kMaxPixels = 1 << 20;
    try {
        const RgbaImage image =
            decodePng(std::span<const std::uint8_t>(data, size), kMaxPixels, "The picture");
        if (image.width <= 0 || image.height <= 0 ||
            static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) >
                kMaxPixels ||
            image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
            fuzz::fail("a decoded picture out of its limits");
        }
    } catch (const Error&) {
        // refused, with a description
    }
    return 0;
}
