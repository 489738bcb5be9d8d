// image_adjust.h - The image processing of a photo element.
#pragma once

#include <string>

#include "model/text/json_path.h"

namespace pelkor {

// Decoded tolerantly: a missing or null key keeps the default below.
struct ImageAdjust {
    double brightness = 0;  // percent
    double contrast = 0;    // percent
    double gamma = 1;
    bool invert = false;    // grey levels inverted before dithering
    bool negative = false;  // the dithered result inverted
    // "grayscale", "threshold", "floyd", "jarvis", "stucki", "atkinson", "ordered", "halftone"
    std::string dither = "grayscale";
    double threshold = 128;  // grey level 0..255 of the threshold conversion
    double dpi = 254;        // 254 gives lines 0.1 mm apart

    bool operator==(const ImageAdjust&) const = default;
};

bool writeJson(JsonWriter& out, const ImageAdjust& value, const JsonPath& path);
bool readJson(const JsonValue& in, ImageAdjust& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, ImageAdjust& value, const JsonPath& path);

}  // namespace pelkor
