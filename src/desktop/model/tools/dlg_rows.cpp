// dlg_rows.cpp - The rules of the tool dialogs' rows: number text, clamping, steps, slider text.
#include "desktop/model/tools/dlg_rows.h"

#include <algorithm>
#include <cmath>

#include "desktop/model/bars/num_field_model.h"
#include "model/text/number_text.h"

namespace pelkor {

// Turns dialog numbers into text and back and keeps them in range. The functions share no state:
// dlgNumText and dlgNumParse are the two directions for a field, dlgStep builds on dlgClamp, and
// fillInOrder puts finished number texts into a translated sentence.
std::string dlgNumText(double value, int digits, std::string_view decimalPoint) {
    if (!std::isfinite(value)) {
        value = 0;
    }
    std::string text = formatFixed(value, std::clamp(digits, 0, 12));
    if (const std::size_t dot = text.find('.'); dot != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        } else {
            text.replace(dot, 1, decimalPoint);
        }
    }
    // -0.001 with 2 digits becomes "-0.00", is trimmed to "-0" and ends here as "0".
    if (text == "-0") {
        text = "0";
    }
    return text;
}

std::optional<double> dlgNumParse(std::string_view typed, std::string_view decimalPoint) {
    std::string text(typed);
    if (!decimalPoint.empty() && decimalPoint != ".") {
        for (std::size_t at = text.find(decimalPoint); at != std::string::npos;
             at = text.find(decimalPoint, at + 1)) {
            text.replace(at, decimalPoint.size(), ".");
        }
    }
    return parseFieldNumber(text);
}

// NaN fails both comparisons and comes back unchanged.
double dlgClamp(double value, DlgRange range) {
    if (value < range.lo) {
        value = range.lo;
    }
    if (value > range.hi) {
        value = range.hi;
    }
    return value;
}

double dlgStep(double value, double step, int direction, DlgRange range) {
    // The value is clamped before the step too: 150 in 0 to 100, one step of 5 down, gives 95 and
    // not 100.
    return dlgClamp(dlgClamp(value, range) + direction * step, range);
}

std::string fillInOrder(std::string_view text, std::string_view placeholder,
                        const std::vector<std::string>& values) {
    std::string out;
    std::size_t from = 0;
    for (const std::string& value : values) {
        const std::size_t at = text.find(placeholder, from);
        if (at == std::string_view::npos) {
            break;
        }
        out.append(text.substr(from, at - from)).append(value);
        // The search goes on in the source text behind the placeholder, so a value that itself
        // contains the placeholder is not replaced again.
        from = at + placeholder.size();
    }
    out.append(text.substr(from));
    return out;
}

std::string dlgSliderText(double value, int digits) {
    return formatFixed(value, std::clamp(digits, 0, 12));
}

}  // namespace pelkor
