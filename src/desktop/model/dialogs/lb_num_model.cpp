// lb_num_model.cpp - The house number field's value and text: format, commit, step and clamp.
#include "desktop/model/dialogs/lb_num_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gcode/check/program_text.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Besides the decimals shown, this bounds the scale that step works with: at most 10 to the power
// of 15.
constexpr int kMaximumDigits = 15;

// Cuts out each occurrence from left to right and searches on from the cut, where the following
// text has moved up. An empty part returns early, because find would match it at every turn and
// the loop would never end.
std::string withoutAll(std::string text, const std::string& part) {
    if (part.empty()) {
        return text;
    }
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
    return text;
}

}  // namespace

// The digits are clamped before the first text is made from them. The call needs this->, since the
// parameter hides the method of the same name.
LBNumModel::LBNumModel(LBNumFormat format, double value) : format_(std::move(format)) {
    format_.digits = std::clamp(format_.digits, 0, kMaximumDigits);
    value_ = clampToRange(value, format_.lower, format_.upper);
    text_ = this->format(value_);
}

std::string LBNumModel::format(double value) const {
    return formatFixed(value, format_.digits) + format_.suffix;
}

void LBNumModel::setFocused(bool focused) {
    // Only the change from focused to unfocused commits; a repeated false does nothing.
    const bool lost = focused_ && !focused;
    focused_ = focused;
    if (lost) {
        commitText();
    }
}

// Does not call onValue, so a binding can hand its value back without hearing an echo.
void LBNumModel::setValue(double value) {
    value_ = value;
    if (!focused_) {
        text_ = format(value_);
    }
}

void LBNumModel::commitText() {
    // The suffix goes before commas change, or a suffix with a comma in it would no longer match.
    // With the suffix "fps", "12,5fps" becomes "12,5", then "12.5".
    std::string typed = withoutAll(text_, format_.suffix);
    std::replace(typed.begin(), typed.end(), ',', '.');
    if (std::optional<double> number = parseDecimal(Gcode::trimBlanks(typed))) {
        write(clampToRange(*number, format_.lower, format_.upper));
    }
    text_ = format(value_);
}

// Starts from the value, so typed text not yet committed is dropped. With step 0.5 and two digits,
// 1.234 goes up to 1.734, which is rounded to 1.73.
void LBNumModel::step(int direction) {
    if (!enabled_) {
        return;
    }
    const double scale = std::pow(10.0, format_.digits);
    // std::round rounds halves away from zero.
    const double stepped = std::round((direction * format_.step + value_) * scale) / scale;
    write(clampToRange(stepped, format_.lower, format_.upper));
    text_ = format(value_);
}

void LBNumModel::write(double value) {
    // Stored before the callback runs, so a callback that reads value() gets the new number.
    value_ = value;
    if (onValue) {
        onValue(value);
    }
}

double clampToRange(double value, double lower, double upper) {
    // std::max and std::min would both pass a NaN through, because comparisons with it are false.
    if (std::isnan(value)) {
        return lower;
    }
    return std::min(std::max(value, lower), upper);
}

std::int64_t roundedSetting(double value) {
    constexpr double lowest = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    // The largest double below 2^63.
    constexpr double highest = 9223372036854774784.0;
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::clamp(std::round(value), lowest, highest));
}

}  // namespace pelkor
