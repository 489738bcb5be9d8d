// job_texts.cpp - Labels, numbers and colours of the job monitor and its path preview.
#include "phone/model/device/job_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "i18n/i18n.h"
#include "model/app/settings.h"
#include "model/text/number_text.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

bool inInches(std::string_view unit) {
    return unit == "inch";
}

Rgba rgb255(int r, int g, int b) {
    return Rgba{r / 255.0, g / 255.0, b / 255.0, 1};
}

}  // namespace

std::string formatNumberEnUS(int decimals, double value) {
    std::string plain = formatFixed(value, decimals);
    // The sign is left out of the digit count; otherwise "-123" would count as four characters and
    // become "-,123".
    const std::size_t digitsFrom = plain.starts_with('-') ? 1 : 0;
    const std::size_t point = plain.find('.');
    const std::size_t intEnd = point == std::string::npos ? plain.size() : point;
    std::string out = plain.substr(0, digitsFrom);
    const std::size_t intDigits = intEnd - digitsFrom;
    for (std::size_t i = 0; i < intDigits; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in 1234567
        // before the 2 and the 5, giving "1,234,567". The first position is skipped so that 123
        // gets none.
        if (i > 0 && (intDigits - i) % 3 == 0) {
            out += ',';
        }
        out += plain[digitsFrom + i];
    }
    out += plain.substr(intEnd);
    return out;
}

std::optional<std::string> pathDistanceText(std::optional<double> doneMm,
                                            std::optional<double> totalMm, std::string_view unit) {
    // `!(*totalMm > 0)` also rejects a total that is not a number, so the clamp below always has
    // valid bounds.
    if (!doneMm || !totalMm || std::isnan(*doneMm) || *doneMm < 0 || !(*totalMm > 0)) {
        return std::nullopt;
    }
    const double total = *totalMm;
    const double done = std::clamp(*doneMm, 0.0, total);
    if (inInches(unit)) {
        return formatNumberEnUS(2, done / 25.4) + " / " + formatNumberEnUS(2, total / 25.4) + " in";
    }
    // Each figure picks its own precision, so a line can read "12.5 / 340 mm".
    auto mm = [](double v) { return formatNumberEnUS(v < 100 ? 1 : 0, v); };
    return mm(done) + " / " + mm(total) + " mm";
}

// The four known words match in any case and are translated. Others are shown as they came with a
// capital first letter, so "stopped" reads "Stopped". The empty check must come first, as the
// first character is changed at the end.
std::string jobStatusLabel(std::string_view status, std::string_view language) {
    if (status.empty()) {
        return "\u2014";
    }
    std::string lower(status);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kKeys{{
        {"running", "statusRunning"},
        {"paused", "statusPaused"},
        {"done", "statusDone"},
        {"error", "statusError"},
    }};
    for (const auto& [word, key] : kKeys) {
        if (lower == word) {
            return I18n::text(key, language);
        }
    }
    std::string shown(status);
    shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
    return shown;
}

Rgba jobStatusColor(std::string_view status) {
    if (status == "paused") {
        return Palette::warning;
    }
    if (status == "error") {
        return Palette::danger;
    }
    // Running, finished and unknown states share this colour.
    return Palette::modeEngrave;
}

// Only inches carry a unit: 50.8 mm reads "2.0in" or plain "50.8".
std::string bedWidthLabel(double widthMm, std::string_view unit) {
    if (inInches(unit)) {
        return formatFixed(widthMm / 25.4, 1) + "in";
    }
    return formatFixed(widthMm, 1);
}

// Both conversions can apply in turn. 1800 mm/min reads "1800", "30.0" per second, "70.9" in
// inches per minute and "1.2" in inches per second.
std::string feedText(std::int64_t feedMmMin, const Settings& settings) {
    double v = static_cast<double>(feedMmMin);
    const bool inches = inInches(settings.unit);
    const bool perSecond = settings.speedUnit == "s";
    if (inches) {
        v /= 25.4;
    }
    if (perSecond) {
        v /= 60;
    }
    return formatFixed(v, inches || perSecond ? 1 : 0);
}

std::string feedUnitLabel(const Settings& settings) {
    std::string out = inInches(settings.unit) ? "in" : "mm";
    out += '/';
    out += settings.speedUnit == "s" ? "s" : "min";
    return out;
}

std::string formatJobClock(double ms) {
    // Counts in hundredths of a second, the last field of the text: 61230 ms is 6123 and reads
    // "1:01:23". From 360000, one hour, an hours field is put in front.
    const std::int64_t cs = clampedTruncate<std::int64_t>(std::max(ms, 0.0) / 10);
    std::array<char, 64> buffer{};
    if (cs < 360000) {
        std::snprintf(buffer.data(), buffer.size(), "%lld:%02lld:%02lld",
                      static_cast<long long>(cs / 6000), static_cast<long long>(cs / 100 % 60),
                      static_cast<long long>(cs % 100));
    } else {
        std::snprintf(buffer.data(), buffer.size(), "%lld:%02lld:%02lld:%02lld",
                      static_cast<long long>(cs / 360000), static_cast<long long>(cs / 6000 % 60),
                      static_cast<long long>(cs / 100 % 60), static_cast<long long>(cs % 100));
    }
    return buffer.data();
}

Rgba materialSwatchColor(std::string_view swatch) {
    // Built on the first call and kept, as the colours are computed at run time.
    static const std::array<std::pair<std::string_view, Rgba>, 7> kSwatches{{
        {"wood", rgb255(196, 138, 74)},
        {"acrylic", rgb255(110, 198, 255)},
        {"leather", rgb255(139, 90, 43)},
        {"paper", rgb255(232, 220, 200)},
        {"metal", rgb255(154, 163, 178)},
        {"glass", rgb255(184, 224, 232)},
        {"organic", rgb255(107, 158, 74)},
    }};
    for (const auto& [name, colour] : kSwatches) {
        if (swatch == name) {
            return colour;
        }
    }
    return Palette::accent;
}

std::string shortestDecimal(double value) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    }
    std::array<char, 40> buffer{};
    // Whole values such as millisecond stamps are written in plain digits; `%g` below would turn
    // 1700000000000 into "1.7e+12".
    if (std::trunc(value) == value && std::abs(value) < 1e17) {
        std::snprintf(buffer.data(), buffer.size(), "%.0f", value);  // whole: no exponent
        return buffer.data();
    }
    // Adds digits until the text reads back as the same value, so 0.1 stops at one digit.
    // Seventeen are enough for any double, so the last round always fits.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, value);
        if (std::strtod(buffer.data(), nullptr) == value) {
            break;
        }
    }
    return buffer.data();
}

double overrideFactor(std::int64_t ovFeedPercent) {
    // The limits make the factor 0.01 to 3, so callers can divide by it: 0 counts as 1 % and 500
    // as 300 %.
    return static_cast<double>(std::clamp<std::int64_t>(ovFeedPercent, 1, 300)) / 100.0;
}

}  // namespace pelkor
