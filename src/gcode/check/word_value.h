// word_value.h - The value of one word of a G-code line.
#pragma once

#include <optional>
#include <string_view>

namespace pelkor::Gcode {

// The number after `letter` in the first space-separated piece that begins with it (case
// matters); nothing when no piece does or that piece's rest is not a number. In
// "G1 X12.5 Y-3 S400" X is 12.5; in "G0 X1 Y" Y is nothing.
std::optional<double> wordValue(char letter, std::string_view line);

}  // namespace pelkor::Gcode
