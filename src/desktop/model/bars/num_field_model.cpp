// num_field_model.cpp - The workspace's number field: shown text, typed commits, arrow steps.
#include "desktop/model/bars/num_field_model.h"

#include <algorithm>

#include "model/text/number_text.h"

namespace pelkor {

namespace {

// Keeps the user's typing apart from the owner's value: submit hands the parsed text to commit,
// arrowKey sends a signed amount to arrowStep, and neither changes value_, which after
// construction only setValue writes. With focus, stepped_ decides whether a new value may replace
// the text.
constexpr int kMaximumDigits = 15;

}  // namespace

double stepAmount(StepKeys keys, double base) {
    if (keys.alt) {
        return 0.1;
    }
    return keys.shift ? 15 : base;
}

std::optional<double> parseFieldNumber(std::string_view typed) {
    std::string text(typed);
    // "2,5" reads as 2.5, and "1,000" as 1, not a thousand.
    std::replace(text.begin(), text.end(), ',', '.');
    return parseDecimal(text);
}

NumFieldModel::NumFieldModel(int digits, double value)
    : digits_(std::clamp(digits, 0, kMaximumDigits)), value_(value), text_(format(value)) {}

std::string NumFieldModel::format(double value) const {
    return formatFixed(value, digits_);
}

void NumFieldModel::setValue(double value) {
    value_ = value;
    if (!focused_ || stepped_) {
        text_ = format(value_);
    }
}

void NumFieldModel::setFocused(bool focused) {
    if (focused == focused_) {
        return;
    }
    focused_ = focused;
    // Left set, a step from an earlier focus would let setValue replace the text of a newly
    // focused field.
    stepped_ = false;
    if (!focused) {
        text_ = format(value_);
    }
    if (onFocus) {
        onFocus(focused);
    }
}

bool NumFieldModel::submit() {
    const std::optional<double> number = parseFieldNumber(text_);
    if (!number || !commit) {
        return false;
    }
    commit(*number);
    return true;
}

bool NumFieldModel::arrowKey(int direction, StepKeys keys) {
    if (!arrowStep) {
        return false;
    }
    // Whatever was typed gives way to the stepped value, which the owner passes back in.
    stepped_ = true;
    // Shown at once, so the typing is gone even if the owner answers the step with no new value.
    text_ = format(value_);
    // Direction 0 counts as up; -1 with Shift sends -15.
    arrowStep((direction < 0 ? -1 : 1) * stepAmount(keys));
    return true;
}

}  // namespace pelkor
