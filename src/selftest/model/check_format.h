// check_format.h - How the self-tests write measured values into their check texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelkor {

// printf's "%.<digits>f" with a point and no grouping, whatever the locale.
std::string fixedNumber(double value, int digits);
// The shortest text that reads back as the same double, with ".0" on whole numbers: 80.0,
// 0.7999999999999972, -2.5.
std::string describeNumber(double value);
// A size as "(width, height)" with both numbers as describeNumber writes them.
std::string describeSize(double width, double height);
// The texts with `separator` between neighbours.
std::string joinTexts(std::span<const std::string> items, std::string_view separator);
// The texts as ["a", "b"]; [] when there are none.
std::string describeList(std::span<const std::string> items);
// The numbers as describeNumber writes them, as [20.0, 60.0]; [] when there are none.
std::string describeNumbers(std::span<const double> values);
// A box as (x: 10.0, y: 0.0, w: 80.0, h: 30.0).
std::string describeBox(double x, double y, double w, double h);
// "Optional(true)", "Optional(false)" or "nil".
std::string describeOptional(const std::optional<bool>& value);

}  // namespace pelkor
