// num_field_model.h - The workspace's number field: shown text, typed commits, arrow steps.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelkor {

// The modifier keys held while stepping a value.
struct StepKeys {
    bool alt = false;  // the fine step; wins over shift
    bool shift = false;

    bool operator==(const StepKeys&) const = default;
};

// The amount one step moves a value: 0.1 with Alt, else 15 with Shift, else `base`.
double stepAmount(StepKeys keys, double base = 1);

// A typed number: "," counts as ".", the whole text must be the number (no blanks, no unit),
// and it must be finite, so that "inf", "nan" and an overflowing exponent are refused like
// letters.
std::optional<double> parseFieldNumber(std::string_view typed);

// The text and focus of one number field. The field never writes its value: the owner passes
// the value in and hears typed numbers through `commit` and arrow steps through `arrowStep`,
// and decides what to do with them.
class NumFieldModel {
  public:
    explicit NumFieldModel(int digits, double value = 0);

    // "%.<digits>f" with a point, whatever the locale; a value that is not finite shows 0.
    std::string format(double value) const;
    double value() const { return value_; }
    const std::string& text() const { return text_; }
    bool focused() const { return focused_; }
    int digits() const { return digits_; }
    // The text the field is sized for: the widest of the values a user meets, -999.999.
    std::string widestText() const { return format(-999.999); }

    // Typing: the text holds what was typed until focus leaves.
    void setText(std::string typed) {
        text_ = std::move(typed);
        stepped_ = false;
    }
    // The owner's value changed: the text follows unless the field has focus and holds typing.
    // After an arrow step it follows with focus too, so that the field shows the value the step
    // set.
    void setValue(double value);
    // Every change is reported to onFocus; losing focus drops what was typed and not committed.
    void setFocused(bool focused);
    // Return: commits the typed number, or does nothing when it is no finite number. The text
    // stays as typed either way. True when commit was called.
    bool submit();
    // Up (+1) or Down (-1): false, when there is no arrowStep, for the key to travel on. The
    // text shows the value from then on, until the user types again.
    bool arrowKey(int direction, StepKeys keys);

    std::function<void(double)> commit;
    std::function<void(double)> arrowStep;
    std::function<void(bool)> onFocus;

  private:
    int digits_;
    double value_;
    std::string text_;
    bool focused_ = false;
    bool stepped_ = false;  // an arrow step came since the last typing
};

}  // namespace pelkor
