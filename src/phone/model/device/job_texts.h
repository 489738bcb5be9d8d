// job_texts.h - Labels, numbers and colours of the job monitor and its path preview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/palette.h"

namespace pelkor {

struct Settings;

// The value with exactly `decimals` fraction digits and its thousands grouped with commas
// ("1,234.5"), whatever the locale; a value that is not finite counts as 0.
std::string formatNumberEnUS(int decimals, double value);

// "done / total mm" (one decimal below 100 mm) or "done / total in" (two decimals); nothing
// when a length is missing, the done length is negative or not a number, or the total is not
// above 0.
std::optional<std::string> pathDistanceText(std::optional<double> doneMm,
                                            std::optional<double> totalMm, std::string_view unit);

// The translated word of "running", "paused", "done" and "error" (any case); another status
// with its first letter upper-cased; "—" for none.
std::string jobStatusLabel(std::string_view status, std::string_view language);
// Amber for "paused", red for "error", green for every other status (exact comparison).
Rgba jobStatusColor(std::string_view status);

// The bed width under the preview: "305.0", or "12.0in" with the unit "inch".
std::string bedWidthLabel(double widthMm, std::string_view unit);

// A feed in mm/min in the settings' units: whole mm/min, else one decimal.
std::string feedText(std::int64_t feedMmMin, const Settings& settings);
// "mm/min", "mm/s", "in/min" or "in/s".
std::string feedUnitLabel(const Settings& settings);

// Minutes, seconds and hundredths ("1:05:43"), with the hours in front from one hour on
// ("1:00:00:00"); a negative time counts as 0.
std::string formatJobClock(double ms);

// The colour of a material's swatch name (exact comparison); the accent for another name.
Rgba materialSwatchColor(std::string_view swatch);

// The shortest decimal text that reads back as the same value ("1700000000000", "0.1").
std::string shortestDecimal(double value);

// The feed override as a speed factor: the percent clamped to 1…300, over 100.
double overrideFactor(std::int64_t ovFeedPercent);

}  // namespace pelkor
