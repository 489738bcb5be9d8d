// svg_import_scale.cpp - Fuzzes the size read from the head of an SVG file.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "desktop/model/files/svg_import_scale.h"
#include "fuzz_input.h"

using namespace pelkor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::asText(data, size);
    for (std::int64_t dpi : {std::int64_t{96}, std::int64_t{0}, std::int64_t{-5}}) {
        for (bool autoDetect : {true, false}) {
            const double k = svgImportScale(text, dpi, autoDetect);
            // The shapes are multiplied by it: anything else would flatten or lose them.
            if (!std::isfinite(k) || !(k > 0)) {
                fuzz::fail("the scale is not a positive finite number");
            }
        }
    }
    return 0;
}
