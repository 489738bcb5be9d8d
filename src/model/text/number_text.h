// number_text.h - Numbers as text in the POSIX convention ("%.3f", "%g"), whatever the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

// The largest coordinate the G-code writer puts into a program, in either direction.
inline constexpr double kGcodeCoordinateLimit = 10000;

// printf("%.*f", decimals, value) in the C locale; a value that is not finite counts as 0.
// `decimals` is limited to 0..30.
std::string formatFixed(double value, int decimals);
void appendFixed(std::string& out, double value, int decimals);

// printf("%g", value) in the C locale (six significant digits, trailing zeros dropped, an
// exponent for very large or small values); a value that is not finite counts as 0.
std::string formatGeneral(double value);
void appendGeneral(std::string& out, double value);

// A G-code coordinate: not finite counts as 0, clamped to ±kGcodeCoordinateLimit, "%.3f".
std::string formatCoordinate(double value);
void appendCoordinate(std::string& out, double value);

// A decimal number in the C convention ("-12.5", "+3", ".5", "1e-3"): the whole text must be
// the number, and it must be finite. Nothing is trimmed.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace pelkor
