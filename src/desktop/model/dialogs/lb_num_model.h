// lb_num_model.h - The house number field's value and text: format, commit, step and clamp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pelkor {

struct LBNumFormat {
    double step = 1;
    int digits = 0;      // decimals shown, and the rounding of a step
    std::string suffix;  // written right after the number; owners put a space in it if wanted
    double lower = 0;
    double upper = 100;
};

// A value kept in [lower, upper] and the text that edits it. The owner's binding hears every
// value written.
class LBNumModel {
  public:
    LBNumModel(LBNumFormat format, double value);

    // "%.<digits>f" in the POSIX convention, then the suffix.
    std::string format(double value) const;
    double value() const { return value_; }
    const std::string& text() const { return text_; }
    bool enabled() const { return enabled_; }
    bool focused() const { return focused_; }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    // What the user typed; nothing is written until a commit.
    void setText(std::string text) { text_ = std::move(text); }
    // Losing focus commits what was typed.
    void setFocused(bool focused);
    // The bound value changed elsewhere: the text follows unless the user is typing.
    void setValue(double value);
    // Reads the typed text (suffix dropped, "," as ".", blanks trimmed) into the value, clamped;
    // text that is no number keeps the value. The text then shows the value.
    void commitText();
    // One arrow step up (+1) or down (-1), rounded to the digits shown, clamped.
    void step(int direction);

    std::function<void(double)> onValue;

  private:
    void write(double value);

    LBNumFormat format_;
    double value_;
    std::string text_;
    bool enabled_ = true;
    bool focused_ = false;
};

// `value` in [lower, upper]; a NaN gives the lower bound.
double clampToRange(double value, double lower, double upper);

// The integer an integer setting stores for a field's value: rounded half away from zero,
// held to the range of the type.
std::int64_t roundedSetting(double value);

}  // namespace pelkor
