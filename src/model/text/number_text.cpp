// number_text.cpp - Numbers as text in the POSIX convention ("%.3f", "%g"), whatever the locale.
#include "model/text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pelkor {

namespace {

// Enough for the integer digits of the largest double, a point and 30 decimals.
constexpr std::size_t kBufferSize = 400;

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

void appendFixed(std::string& out, double value, int decimals) {
    char buffer[kBufferSize];
    // std::to_chars never looks at the locale, unlike printf, which Qt's start-up changes.
    auto result = std::to_chars(buffer, buffer + kBufferSize, finiteOrZero(value),
                                std::chars_format::fixed, std::clamp(decimals, 0, 30));
    out.append(buffer, result.ptr);
}

std::string formatFixed(double value, int decimals) {
    std::string out;
    appendFixed(out, value, decimals);
    return out;
}

void appendGeneral(std::string& out, double value) {
    char buffer[kBufferSize];
    auto result = std::to_chars(buffer, buffer + kBufferSize, finiteOrZero(value),
                                std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

std::string formatGeneral(double value) {
    std::string out;
    appendGeneral(out, value);
    return out;
}

void appendCoordinate(std::string& out, double value) {
    appendFixed(out, std::clamp(finiteOrZero(value), -kGcodeCoordinateLimit, kGcodeCoordinateLimit),
                3);
}

std::string formatCoordinate(double value) {
    std::string out;
    appendCoordinate(out, value);
    return out;
}

std::optional<double> parseDecimal(std::string_view text) {
    // std::from_chars takes no leading "+", which the C convention allows.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace pelkor
