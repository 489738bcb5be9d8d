// checked_cast.h - Conversions from a double to an integer that are never undefined behaviour.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

namespace pelkor {

namespace detail {
// The range of Int as doubles. The lowest value is a power of two and exact; the highest is
// not representable, so the bound is the power of two just above it, compared as "not below".
template <std::integral Int>
inline constexpr double lowestAsDouble = static_cast<double>(std::numeric_limits<Int>::min());
template <std::integral Int>
inline constexpr double beyondHighestAsDouble =
    static_cast<double>(std::numeric_limits<Int>::max()) + 1.0;
}  // namespace detail

// The integer whose value `value` has, when it is finite, whole and in range.
template <std::integral Int>
std::optional<Int> exactInteger(double value) {
    if (!std::isfinite(value) || std::trunc(value) != value) {
        return std::nullopt;
    }
    if (value < detail::lowestAsDouble<Int> || value >= detail::beyondHighestAsDouble<Int>) {
        return std::nullopt;
    }
    return static_cast<Int>(value);
}

// `value` truncated toward zero, when it is finite and the result is in range.
template <std::integral Int>
std::optional<Int> truncatedInteger(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return exactInteger<Int>(std::trunc(value));
}

// `value` rounded to the nearest integer (halves away from zero) and clamped to the type's
// range; NaN gives `nanValue`.
template <std::integral Int>
Int clampedRound(double value, Int nanValue = 0) {
    if (std::isnan(value)) {
        return nanValue;
    }
    double rounded = std::round(value);
    if (rounded < detail::lowestAsDouble<Int>) {
        return std::numeric_limits<Int>::min();
    }
    if (rounded >= detail::beyondHighestAsDouble<Int>) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(rounded);
}

// Like clampedRound, truncating toward zero.
template <std::integral Int>
Int clampedTruncate(double value, Int nanValue = 0) {
    if (std::isnan(value)) {
        return nanValue;
    }
    return clampedRound<Int>(std::trunc(value), nanValue);
}

}  // namespace pelkor
