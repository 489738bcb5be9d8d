// format_duration.cpp - A program's estimated run time as the job screens show it.
#include "job/format_duration.h"

#include <limits>

namespace pelkor::Gcode {

std::string formatDuration(std::int64_t ms) {
    // Rounding would overflow at the very top of the range; such a value is not a run time.
    const std::int64_t rounded =
        ms > std::numeric_limits<std::int64_t>::max() - 500 ? ms : ms + 500;
    const std::int64_t s = rounded < 0 ? 0 : rounded / 1000;
    if (s < 60) {
        return std::to_string(s) + "s";
    }
    const std::int64_t m = s / 60;
    const std::int64_t r = s % 60;
    if (r == 0) {
        return std::to_string(m) + "m";
    }
    return std::to_string(m) + "m " + std::to_string(r) + "s";
}

}  // namespace pelkor::Gcode
