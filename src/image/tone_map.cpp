// tone_map.cpp - A photo's grey samples turned into engraving tones: stretch, gamma, sharpening.
#include "image/tone_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace pelkor::Gcode::PhotoRaster {

namespace {

// Turns grey bytes into tones in two stages: toneTable works out one value per grey level,
// valuesOf maps the samples through it, and sharpenInPlace then filters the grid. Stretch and
// gamma live in the 256-entry table, so pow runs once per level and not once per pixel. sharpen
// applies the same filter to a copy of its input.
constexpr double kLowShare = 0.02;
constexpr double kHighShare = 0.98;
constexpr int kMinRange = 20;
constexpr double kNoSharpen = 0.001;

// The first level at which the running count reaches `count`.
int levelReaching(const std::array<std::uint64_t, 256>& histogram, std::uint64_t count) {
    std::uint64_t running = 0;
    for (int level = 0; level < 256; ++level) {
        running += histogram[static_cast<std::size_t>(level)];
        // A count of 0 is met at level 0 even if no sample has it: for 40 samples the low share,
        // 0.8, truncates to 0.
        if (running >= count) {
            return level;
        }
    }
    return 255;
}

std::array<double, 256> toneTable(const GreyBitmap& grey, const Profile& profile) {
    std::array<double, 256> tone{};
    if (!profile.portraitEnhance) {
        for (std::size_t b = 0; b < tone.size(); ++b) {
            tone[b] = static_cast<double>(b) / 255;
        }
        return tone;
    }
    std::array<std::uint64_t, 256> histogram{};
    for (std::uint8_t b : grey.bytes()) {
        ++histogram[b];
    }
    const auto total = static_cast<double>(grey.bytes().size());
    const int lo = levelReaching(histogram, static_cast<std::uint64_t>(kLowShare * total));
    const int hi = levelReaching(histogram, static_cast<std::uint64_t>(kHighShare * total));
    // NaN is replaced first, because clamp would pass it through and spoil the whole table.
    const double gamma = std::clamp(std::isnan(profile.gamma) ? 1.0 : profile.gamma, 0.5, 1.5);
    for (std::size_t b = 0; b < tone.size(); ++b) {
        double v = static_cast<double>(b) / 255;
        if (hi != lo) {
            // The floor keeps a nearly flat picture from being blown up to full contrast: with lo
            // 100 and hi 105, level 105 becomes 5 / 20 = 0.25, not 1.
            const int range = std::max(hi - lo, kMinRange);
            v = std::clamp((static_cast<double>(b) - lo) / range, 0.0, 1.0);
        }
        tone[b] = std::pow(v, gamma);
    }
    return tone;
}

// Rows are written in place; the unsharpened row above and the current row are kept aside, and
// the row below is still untouched when it is read.
void sharpenInPlace(std::span<double> values, int columns, int rows, double amount) {
    // Dividing the size by the columns rejects a grid with too few values without forming a
    // product; the columns test comes first, so the divisor is never 0.
    if (columns < 3 || rows < 3 ||
        values.size() / static_cast<std::size_t>(columns) < static_cast<std::size_t>(rows)) {
        return;
    }
    const auto w = static_cast<std::size_t>(columns);
    std::vector<double> above(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(w));
    std::vector<double> current = above;
    for (int r = 0; r < rows; ++r) {
        double* row = values.data() + static_cast<std::size_t>(r) * w;
        // At the top and bottom edges the current row stands in for the missing neighbour.
        const double* up = r > 0 ? above.data() : current.data();
        const double* down = r + 1 < rows ? row + w : current.data();
        const double* m = current.data();
        for (std::size_t c = 0; c < w; ++c) {
            const double west = m[c > 0 ? c - 1 : c];
            const double east = m[c + 1 < w ? c + 1 : c];
            // A value of 0.5 whose neighbours average 0.4 becomes 0.6 with amount 1.
            row[c] =
                std::clamp(m[c] + amount * (m[c] - (up[c] + down[c] + west + east) / 4), 0.0, 1.0);
        }
        // The swap keeps this row's unsharpened values as the next `above`, and the next row is
        // copied before the loop overwrites it. The test stops the copy from reading past the last
        // row.
        if (r + 1 < rows) {
            std::swap(above, current);
            std::copy(row + w, row + 2 * w, current.begin());
        }
    }
}

}  // namespace

ValueGrid toneMap(const GreyBitmap& grey, const Profile& profile) {
    if (grey.empty()) {
        return {};
    }
    ValueGrid out = valuesOf(grey, toneTable(grey, profile));
    // A NaN amount fails this comparison too, so the tones stay unsharpened.
    if (profile.sharpen > kNoSharpen) {
        sharpenInPlace(out.values, out.width, out.height, profile.sharpen);
    }
    return out;
}

std::vector<double> sharpen(std::span<const double> values, int columns, int rows, double amount) {
    std::vector<double> out(values.begin(), values.end());
    sharpenInPlace(out, columns, rows, amount);
    return out;
}

}  // namespace pelkor::Gcode::PhotoRaster
