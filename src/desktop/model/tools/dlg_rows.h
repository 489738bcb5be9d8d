// dlg_rows.h - The rules of the tool dialogs' rows: number text, clamping, steps, slider text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// A closed range of a dialog number.
struct DlgRange {
    double lo = 0;
    double hi = 0;

    bool operator==(const DlgRange&) const = default;
};

// `value` with 0 to `digits` decimals, trailing zeros dropped, `decimalPoint` between the
// whole and the fraction (the locale's); no digit grouping.
std::string dlgNumText(double value, int digits, std::string_view decimalPoint);
// A typed number: the locale's decimal point or "."; a finite number or none.
std::optional<double> dlgNumParse(std::string_view typed, std::string_view decimalPoint);
// Below the range: the lower bound; then above it: the upper bound.
double dlgClamp(double value, DlgRange range);
// One stepper click (direction +1 or -1) by `step`, never leaving the range.
double dlgStep(double value, double step, int direction, DlgRange range);
// `text` with its occurrences of `placeholder` replaced by `values` in turn; placeholders
// beyond the values stay.
std::string fillInOrder(std::string_view text, std::string_view placeholder,
                        const std::vector<std::string>& values);
// The slider's value text: "%.<digits>f" with a point.
std::string dlgSliderText(double value, int digits);

}  // namespace pelkor
