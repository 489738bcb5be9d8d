// locale_number.h - Real numbers and grouped integers in the user's locale.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

namespace pelkor {

// `value` with at most `maxDecimals` fraction digits, trailing zeros dropped.
QString formatLocaleNumber(const QLocale& locale, double value, int maxDecimals);
// A finite number in the locale (its decimal point and digit grouping); none otherwise.
std::optional<double> parseLocaleNumber(const QLocale& locale, const QString& text);
// An integer with the locale's digit grouping ("115,200").
QString formatGroupedInteger(const QLocale& locale, std::int64_t value);

}  // namespace pelkor
