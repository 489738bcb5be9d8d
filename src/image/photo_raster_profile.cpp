// photo_raster_profile.cpp - The raster profile of a photo engraving and the size of its sample
// grid.
#include "image/photo_raster_profile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <limits>

#include "platform/checked_cast.h"

namespace pelkor::Gcode::PhotoRaster {

namespace {

// Chooses the tone settings for engraving a photo and the number of grey samples for its box.
// profileFor picks the tones from the material's text and the power, and effectiveProfile puts the
// line interval and sample limit on top. gridSize then uses the element's own dpi if it has an
// adjustment, which leaves the profile out of the count, and otherwise falls back to sampleSize.
constexpr std::array<std::string_view, 5> kLeafWords{"leaf", "foliage", "树叶", "叶片", "organic"};
constexpr double kAutoMaterialPower = 70;
constexpr double kAutoMaterialIntervalMm = 0.12;
constexpr std::int64_t kGridLimit = 8000;
constexpr std::int64_t kMinLimit = 16;
constexpr std::int64_t kMinLongSide = 24;
constexpr std::int64_t kMinDpiSamples = 2;
constexpr std::int64_t kMaxDpiSamples = 2000;

// Bytes outside A to Z pass unchanged, so the Chinese leaf words still match byte for byte.
std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

// Leaves the line interval and sample limit at their defaults.
Profile leafPortrait(double skipWhite) {
    Profile p;
    p.label = "leaf-portrait";
    p.skipWhite = skipWhite;
    p.gamma = 0.82;
    p.sharpen = 0.25;
    p.minPowerFrac = 0.06;
    p.portraitEnhance = true;
    return p;
}

double nonNegative(double v) {
    return v > 0 ? v : 0;  // NaN too
}

// ⌈value⌉ as a count; beyond any grid for values too large to convert.
std::int64_t ceilCount(double value) {
    return clampedRound<std::int64_t>(std::ceil(value), 0);
}

}  // namespace

Profile profileFor(std::string_view presetId, std::string_view materialName, int powerPercent) {
    std::string text = asciiLower(presetId);
    // The space keeps a leaf word from forming across the end of the id and the start of the name.
    text += ' ';
    text += asciiLower(materialName);
    for (std::string_view word : kLeafWords) {
        if (text.find(word) != std::string::npos) {
            return leafPortrait(0.88);
        }
    }
    // Reached only when no word matched, so a leaf material at 20 % keeps 0.88. A power of 0 or
    // less gets the plain photo profile.
    if (powerPercent >= 1 && powerPercent <= 28) {
        return leafPortrait(0.86);
    }
    return Profile{};
}

Profile effectiveProfile(std::string_view presetId, std::string_view materialName, int powerPercent,
                         const RasterPrecision& precision) {
    Profile profile = profileFor(presetId, materialName, powerPercent);
    double interval = precision.qualityIntervalMm;
    // At 80 % an interval of 0.1 becomes 0.12, while 0.2 stays as it is.
    if (powerPercent >= kAutoMaterialPower && precision.autoMaterial) {
        interval = std::max(interval, kAutoMaterialIntervalMm);
    }
    profile.lineIntervalMm = interval;
    profile.maxSamples = kGridLimit;
    return profile;
}

GridSize sampleSize(const Profile& profile, double boxWidthMm, double boxHeightMm) {
    // The upper bound keeps the casts to int below in range, whatever limit the profile holds.
    const std::int64_t cap =
        std::clamp<std::int64_t>(profile.maxSamples, kMinLimit, std::numeric_limits<int>::max());
    // An interval that is no number or not above 0 would give no grid at all.
    const double interval = profile.lineIntervalMm > 0 ? profile.lineIntervalMm : 0.1;
    const double width = nonNegative(boxWidthMm);
    const double height = nonNegative(boxHeightMm);
    const std::int64_t nx = ceilCount(width / interval);
    const std::int64_t ny = ceilCount(height / interval);
    if (nx > cap || ny > cap) {
        std::clog << "PELKOR raster: " << nx << "x" << ny << " samples exceeds safety limit " << cap
                  << " per axis; clamped\n";
    }
    // Each axis is limited on its own, which can bend the proportions; the code below restores
    // them by shrinking one axis. A 1000 × 200 mm box at 0.1 mm wants 10000 × 2000, is cut to 8000
    // × 2000, and ends as 8000 × 1600.
    const std::int64_t sx = std::min(std::max(nx, kMinLongSide), cap);
    const std::int64_t sy = std::min(std::max(ny, kMinLongSide), cap);
    const double aspect = width / std::max(0.001, height);
    // Too many columns for the box's shape, so the rows stand. A 1 × 2 mm box at 0.1 mm starts as
    // 24 × 24 and would get 12 columns; the lower limit makes it 16 × 24, so tiny boxes lose their
    // exact proportions.
    if (static_cast<double>(sx) / static_cast<double>(sy) > aspect) {
        const std::int64_t columns = std::clamp(
            clampedRound<std::int64_t>(static_cast<double>(sy) * aspect), kMinLimit, cap);
        return {static_cast<int>(columns), static_cast<int>(sy)};
    }
    const std::int64_t rows =
        std::clamp(clampedRound<std::int64_t>(static_cast<double>(sx) / std::max(0.001, aspect)),
                   kMinLimit, cap);
    return {static_cast<int>(sx), static_cast<int>(rows)};
}

GridSize gridSize(const DesignElement& element, const Profile& profile, double boxWidthMm,
                  double boxHeightMm) {
    if (!element.adjust) {
        return sampleSize(profile, boxWidthMm, boxHeightMm);
    }
    const double dpi = element.adjust->dpi;
    double pitch = 1.016;  // 25 dpi, also for a dpi that is no number
    // The pitch is held between 25 and 1000 dpi; 254 dpi gives 0.1 mm.
    if (dpi >= 1000) {
        pitch = 0.0254;
    } else if (dpi >= 25) {
        pitch = 25.4 / dpi;
    }
    auto samples = [&](double box) {
        const double side = box > 0.05 ? box : 0.05;  // NaN too
        // The small subtraction absorbs rounding noise: a quotient a hair above 300 gives 300
        // samples, not 301.
        const double n = std::ceil(side / pitch - 1e-6);
        return static_cast<int>(std::clamp(clampedRound<std::int64_t>(n, kMaxDpiSamples),
                                           kMinDpiSamples, kMaxDpiSamples));
    };
    // The axes are counted separately and no proportions are restored: 300 × 50 mm at 254 dpi
    // gives 2000 × 500.
    return {samples(boxWidthMm), samples(boxHeightMm)};
}

}  // namespace pelkor::Gcode::PhotoRaster
