// bed_check.cpp - Whether a program leaves the work area, and the text that says so.
#include "job/bed_check.h"

#include <charconv>
#include <cmath>

#include "i18n/i18n.h"
#include "model/text/unicode_text.h"

namespace pelkor {

namespace {

// "%.2f" in the POSIX locale.
std::string twoDecimals(double value) {
    // to_chars would spell infinity and NaN as words, so they are shown as zero.
    if (!std::isfinite(value)) {
        return "0.00";
    }
    // The largest double has 309 digits before the point; with sign, point and two decimals that
    // is 313 characters, so any finite value fits.
    char buffer[400];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

}  // namespace

Gcode::OutOfBedPoint firstPointOffBed(std::span<const std::string> lines, double bedW, double bedH,
                                      bool swapXY, Gcode::InchSwitch inches) {
    // With swapXY a bed 400 wide and 300 high is checked as 300 along X and 400 along Y.
    return swapXY ? Gcode::firstOutOfBedPoint(lines, bedH, bedW, inches)
                  : Gcode::firstOutOfBedPoint(lines, bedW, bedH, inches);
}

std::optional<std::string> offBedText(const Gcode::OutOfBedPoint& result,
                                      std::string_view language) {
    if (!result) {
        return std::nullopt;
    }
    // The result is nested: an engaged outer value with an empty inner one stands for the switch
    // to inches, and only a filled inner one holds coordinates.
    if (!*result) {
        return I18n::text("jobInches", language);
    }
    std::string text = I18n::text("jobOutOfBed", language);
    text = replaceText(text, "{x}", twoDecimals((*result)->x));
    return replaceText(text, "{y}", twoDecimals((*result)->y));
}

}  // namespace pelkor
