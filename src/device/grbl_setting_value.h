// grbl_setting_value.h - Finds one numbered setting in a GRBL settings reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

// The value of "$<n>=" in `reply` (first matching line, spaces and tabs trimmed, a trailing
// " (description)" cut off); none when no line sets it. "$1=" never matches "$10=".
std::optional<std::string> grblSettingValue(std::string_view reply, int n);

}  // namespace pelkor
