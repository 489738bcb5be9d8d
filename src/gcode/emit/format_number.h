// format_number.h - The number format of every coordinate written into a generated program.
#pragma once

#include <string>

namespace pelkor::Gcode {

// Decimals of the two coordinate formats: travel lines "%.3f", feed and arc lines "%.4f".
inline constexpr int kTravelDecimals = 3;
inline constexpr int kFeedDecimals = 4;

// printf("%.<decimals>f") in the POSIX locale of the value clamped to ±10000 ("12.500",
// "-0.0000" keeps its sign); "0" for a value that is not finite.
std::string formatNumber(double value, int decimals);
void appendNumber(std::string& out, double value, int decimals);

}  // namespace pelkor::Gcode
