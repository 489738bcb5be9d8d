// locale_number.cpp - Real numbers and grouped integers in the user's locale.
#include "desktop/house/locale_number.h"

#include <cmath>

namespace pelkor {

// Converts numbers to and from text by the rules of the given QLocale. Formatting writes the full
// count of decimals and then strips the trailing zeros.
QString formatLocaleNumber(const QLocale& locale, double value, int maxDecimals) {
    QString text = locale.toString(value, 'f', maxDecimals);
    const QString point = locale.decimalPoint();
    // Requiring a decimal point protects the zeros of whole numbers: 100 stays 100, while 1.50
    // becomes 1.5 and 2.00 loses its zeros and then its point.
    if (maxDecimals > 0 && text.contains(point)) {
        while (text.endsWith(locale.zeroDigit())) {
            text.chop(1);
        }
        if (text.endsWith(point)) {
            text.chop(point.size());
        }
    }
    return text;
}

std::optional<double> parseLocaleNumber(const QLocale& locale, const QString& text) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString formatGroupedInteger(const QLocale& locale, std::int64_t value) {
    return locale.toString(static_cast<qlonglong>(value));
}

}  // namespace pelkor
