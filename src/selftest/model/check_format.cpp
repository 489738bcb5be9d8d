// check_format.cpp - How the self-tests write measured values into their check texts.
#include "selftest/model/check_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace pelkor {

// Turns numbers, flags and texts into wording that is the same under any locale, because
// std::to_chars does the conversion. describeNumber is the common base for sizes, boxes and number
// lists, and joinTexts sets the separators of the latter. Infinities and NaN are spelled out
// first, and fixedNumber returns an empty text when the digits do not fit its buffer.
std::string fixedNumber(double value, int digits) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    }
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, digits);
    return ec == std::errc() ? std::string(buffer.data(), end) : std::string();
}

std::string describeNumber(double value) {
    // Handled first, or the test for a point below would turn "inf" into "inf.0".
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    }
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
    // 80 becomes "80.0", while "0.5" and "1e+23" already read as floating-point numbers and stay
    // as they are.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string describeSize(double width, double height) {
    return "(" + describeNumber(width) + ", " + describeNumber(height) + ")";
}

std::string joinTexts(std::span<const std::string> items, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += items[i];
    }
    return joined;
}

std::string describeList(std::span<const std::string> items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        // Items are put in as they are: a quotation mark inside one is not escaped.
        text += '"' + items[i] + '"';
    }
    return text + "]";
}

std::string describeNumbers(std::span<const double> values) {
    std::vector<std::string> texts;
    for (double v : values) {
        texts.push_back(describeNumber(v));
    }
    return "[" + joinTexts(texts, ", ") + "]";
}

std::string describeBox(double x, double y, double w, double h) {
    return "(x: " + describeNumber(x) + ", y: " + describeNumber(y) + ", w: " + describeNumber(w) +
           ", h: " + describeNumber(h) + ")";
}

std::string describeOptional(const std::optional<bool>& value) {
    // An unset value must stay distinct from a stored false.
    if (!value) {
        return "nil";
    }
    return *value ? "Optional(true)" : "Optional(false)";
}

}  // namespace pelkor
