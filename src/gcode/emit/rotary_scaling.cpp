// rotary_scaling.cpp - Y coordinates of a finished program rescaled for a rotary attachment.
#include "gcode/emit/rotary_scaling.h"

#include <optional>

#include "model/device/device_profile.h"
#include "model/text/number_text.h"
#include "model/text/text_lines.h"

namespace pelkor::Gcode {

// Rescales the Y and J words of a finished program line by line, and hands the program back
// untouched when the rotary is off. Nothing marks a program as scaled, so a second pass would
// multiply the factor in again.
std::vector<std::string> applyRotary(std::vector<std::string> lines, const RotaryCfg& cfg) {
    if (!cfg.enabled) {
        return lines;
    }
    const double factor = cfg.yScale();
    for (std::string& line : lines) {
        line = scaleRotaryLine(line, factor);
    }
    return lines;
}

std::string scaleRotaryLine(std::string_view line, double factor) {
    // Trimming serves only the tests below; the output is built from line itself, so indentation
    // survives.
    std::string_view trimmed = trimSpacesAndTabs(line);
    if (trimmed.starts_with(';') || trimmed.starts_with('$')) {
        return std::string(line);
    }
    if (trimmed.find_first_of("YJ") == std::string_view::npos) {
        return std::string(line);
    }
    std::string out;
    out.reserve(line.size() + 8);
    std::size_t at = 0;
    while (true) {
        std::size_t end = line.find(' ', at);
        std::string_view piece = line.substr(at, end == std::string_view::npos ? end : end - at);
        std::optional<double> value;
        // Two spaces in a row give an empty piece, on which front() must not be called.
        if (!piece.empty() && (piece.front() == 'Y' || piece.front() == 'J')) {
            value = parseDecimal(piece.substr(1));
        }
        if (value) {
            out += piece.front();
            // With factor 0.5, Y20 becomes Y and the text of 10, while Yabc does not parse and is
            // copied.
            out += DeviceProfile::formatNumber(*value * factor);
        } else {
            out += piece;
        }
        if (end == std::string_view::npos) {
            break;
        }
        out += ' ';
        at = end + 1;
    }
    return out;
}

}  // namespace pelkor::Gcode
