// dim_text.cpp - Number fields' texts, through the checked conversions only.
#include "phone/model/editor/dim_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// Turns field values into text, typed text into values, and a value into a key that changes with
// its whole part.
constexpr double kWholeTolerance = 0.05;

}  // namespace

std::string formatDimValue(double value) {
    if (!std::isfinite(value)) {
        return std::string(kNoDimValue);
    }
    const double rounded = std::round(value);
    // 12.96 is 0.04 from 13 and shows as "13". Going through an integer also keeps -0.02 from
    // showing as "-0"; a value too large for one falls through to the decimal form.
    if (std::abs(value - rounded) < kWholeTolerance) {
        if (const std::optional<std::int64_t> whole = exactInteger<std::int64_t>(rounded)) {
            return std::to_string(*whole);
        }
    }
    return formatFixed(value, 1);
}

std::optional<double> parseDimText(std::string_view typed) {
    std::string text(typed);
    std::replace(text.begin(), text.end(), ',', '.');
    return parseDecimal(text);
}

std::string dimSyncKey(std::string_view id, char axis, double value) {
    std::string key(id);
    key += '-';
    key += axis;
    key += '-';
    // Going from 123.2 to 123.7 leaves the key as it is; reaching 124 changes it.
    const std::optional<std::int64_t> whole = truncatedInteger<std::int64_t>(value);
    key += whole ? std::to_string(*whole) : std::string(kNoDimValue);
    return key;
}

}  // namespace pelkor
