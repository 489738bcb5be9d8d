// format_number.cpp - The number format of every coordinate written into a generated program.
#include "gcode/emit/format_number.h"

#include <algorithm>
#include <cmath>

#include "model/text/number_text.h"

namespace pelkor::Gcode {

void appendNumber(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    appendFixed(out, std::clamp(value, -kGcodeCoordinateLimit, kGcodeCoordinateLimit), decimals);
}

std::string formatNumber(double value, int decimals) {
    std::string out;
    appendNumber(out, value, decimals);
    return out;
}

}  // namespace pelkor::Gcode
