// dim_text.h - The inspector's number fields: the shown text, the typed text read back, and
// the key that tells a field to show its value again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

// Shown for a value that is not a number or infinite.
inline constexpr std::string_view kNoDimValue = "—";

// A whole number when the value lies within 0.05 of one ("13", "-3", "0"), else one decimal
// ("12.9"); kNoDimValue when it is not finite.
std::string formatDimValue(double value);

// The typed text as a number: "," reads as ".", then the whole text must be one finite
// decimal number in the C convention ("12,5", "1e2"); nothing for " 5", "", "nan" or "inf".
std::optional<double> parseDimText(std::string_view typed);

// "<id>-<axis>-<T>", T the value truncated toward zero ("el_A-x-123" for 123.7); kNoDimValue
// for T when the value is not finite or beyond the integer range.
std::string dimSyncKey(std::string_view id, char axis, double value);

}  // namespace pelkor
