// dither.cpp - Image adjustment and dithering of grey grids for engraving and previews.
#include "image/dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/memory_tuning.h"

namespace pelkor::VectorOps {

enum class DitherKind : std::uint8_t {
    Threshold,
    Floyd,
    Jarvis,
    Stucki,
    Atkinson,
    Ordered,
    Halftone,
    Clamp
};

namespace {

struct Tap {
    int dc;
    int dr;
    double weight;  // share of the error, already divided by the kernel's divisor
};

template <std::size_t N>
constexpr std::array<Tap, N> kernel(const std::array<std::array<int, 3>, N>& taps, double divisor) {
    std::array<Tap, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        out[i] = {taps[i][0], taps[i][1], taps[i][2] / divisor};
    }
    return out;
}

constexpr auto kFloyd = kernel<4>({{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}}, 16);
constexpr auto kJarvis = kernel<12>({{{1, 0, 7},
                                      {2, 0, 5},
                                      {-2, 1, 3},
                                      {-1, 1, 5},
                                      {0, 1, 7},
                                      {1, 1, 5},
                                      {2, 1, 3},
                                      {-2, 2, 1},
                                      {-1, 2, 3},
                                      {0, 2, 5},
                                      {1, 2, 3},
                                      {2, 2, 1}}},
                                    48);
constexpr auto kStucki = kernel<12>({{{1, 0, 8},
                                      {2, 0, 4},
                                      {-2, 1, 2},
                                      {-1, 1, 4},
                                      {0, 1, 8},
                                      {1, 1, 4},
                                      {2, 1, 2},
                                      {-2, 2, 1},
                                      {-1, 2, 2},
                                      {0, 2, 4},
                                      {1, 2, 2},
                                      {2, 2, 1}}},
                                    42);
// Only 6/8 of the error travels on, which keeps highlights and shadows clean.
constexpr auto kAtkinson =
    kernel<6>({{{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}}, 8);

constexpr std::array<std::array<int, 8>, 8> kBayer{{{0, 32, 8, 40, 2, 34, 10, 42},
                                                    {48, 16, 56, 24, 50, 18, 58, 26},
                                                    {12, 44, 4, 36, 14, 46, 6, 38},
                                                    {60, 28, 52, 20, 62, 30, 54, 22},
                                                    {3, 35, 11, 43, 1, 33, 9, 41},
                                                    {51, 19, 59, 27, 49, 17, 57, 25},
                                                    {15, 47, 7, 39, 13, 45, 5, 37},
                                                    {63, 31, 55, 23, 61, 29, 53, 21}}};

// Dots grow from the centre of each 6 × 6 cell as the tone darkens.
constexpr std::array<std::array<int, 6>, 6> kHalftone{{{34, 25, 21, 17, 29, 33},
                                                       {30, 13, 9, 5, 12, 24},
                                                       {18, 6, 1, 0, 8, 20},
                                                       {22, 10, 2, 3, 4, 16},
                                                       {26, 14, 7, 11, 15, 28},
                                                       {35, 31, 19, 23, 27, 32}}};

// The share of the error a kernel passes to the sample `dc` columns to the right in the same row.
template <std::size_t N>
constexpr double sameRowWeight(const std::array<Tap, N>& taps, int dc) {
    for (const Tap& t : taps) {
        if (t.dr == 0 && t.dc == dc) {
            return t.weight;
        }
    }
    return 0;
}

// Adds the error's shares to the rows below, one statement per tap (unrolled at compile time).
template <const auto& kTaps, std::size_t... I>
inline void spreadBelow(double* row, std::ptrdiff_t w, int c, double err,
                        std::index_sequence<I...>) {
    auto one = [&]<std::size_t J>() {
        constexpr Tap t = kTaps[J];
        if constexpr (t.dr > 0) {
            row[t.dr * w + c + t.dc] += t.weight * err;
        }
    };
    (one.template operator()<I>(), ...);
}

// One row of one pass; the error of each sample goes to later samples only, so the buffer is
// its own error store, and the rows a kernel reaches below must follow `row` in memory. The
// shares for the next two samples of the row travel in registers rather than through memory,
// which keeps the chain from one sample to the next short; they are added in the order the
// samples were visited, so the sums are the same as adding into the buffer. Away from the
// edges the taps below need no bounds checks.
template <const auto& kTaps>
void diffuseRow(double* row, int width, int r, int height) {
    constexpr int kReach = 2;  // no kernel reaches farther in any direction
    constexpr double kRight1 = sameRowWeight(kTaps, 1);
    constexpr double kRight2 = sameRowWeight(kTaps, 2);
    const auto w = static_cast<std::ptrdiff_t>(width);
    const bool belowInside = r + kReach < height;
    double fromTwoBack = 0;  // share for this sample from two samples back
    double fromOneBack = 0;  // share for this sample from the previous one
    double nextFromTwoBack = 0;
    for (int c = 0; c < width; ++c) {
        const double old = (row[c] + fromTwoBack) + fromOneBack;
        const double next = old < 0.5 ? 0.0 : 1.0;
        row[c] = next;
        const double err = old - next;
        fromTwoBack = nextFromTwoBack;
        fromOneBack = kRight1 * err;
        nextFromTwoBack = kRight2 * err;
        if (belowInside && c >= kReach && c + kReach < width) {
            spreadBelow<kTaps>(row, w, c, err, std::make_index_sequence<kTaps.size()>());
            continue;
        }
        for (const Tap& t : kTaps) {
            const int cc = c + t.dc;
            if (t.dr > 0 && cc >= 0 && cc < width && r + t.dr < height) {
                row[t.dr * w + cc] += t.weight * err;
            }
        }
    }
}

void orderedRow(double* row, int width, int r) {
    const auto& bayer = kBayer[static_cast<std::size_t>(r % 8)];
    for (int c = 0; c < width; ++c) {
        const double limit = (bayer[static_cast<std::size_t>(c % 8)] + 0.5) / 64;
        row[c] = row[c] < limit ? 0.0 : 1.0;
    }
}

void halftoneRow(double* row, int width, int r) {
    const auto& screen = kHalftone[static_cast<std::size_t>(r % 6)];
    for (int c = 0; c < width; ++c) {
        const double level = (screen[static_cast<std::size_t>(c % 6)] + 0.5) / 36;
        row[c] = level < 1 - row[c] ? 0.0 : 1.0;
    }
}

DitherKind modeOf(std::string_view mode) {
    constexpr std::array<std::pair<std::string_view, DitherKind>, 7> kModes{{
        {"threshold", DitherKind::Threshold},
        {"floyd", DitherKind::Floyd},
        {"jarvis", DitherKind::Jarvis},
        {"stucki", DitherKind::Stucki},
        {"atkinson", DitherKind::Atkinson},
        {"ordered", DitherKind::Ordered},
        {"halftone", DitherKind::Halftone},
    }};
    for (const auto& [name, value] : kModes) {
        if (name == mode) {
            return value;
        }
    }
    return DitherKind::Clamp;
}

// Row `r` of `height`, the rows below it following in memory (two at most are reached).
void ditherRow(DitherKind mode, double* row, int width, int r, int height, double threshold) {
    switch (mode) {
        case DitherKind::Threshold:
            for (int c = 0; c < width; ++c) {
                row[c] = row[c] < threshold ? 0.0 : 1.0;
            }
            return;
        case DitherKind::Floyd:
            return diffuseRow<kFloyd>(row, width, r, height);
        case DitherKind::Jarvis:
            return diffuseRow<kJarvis>(row, width, r, height);
        case DitherKind::Stucki:
            return diffuseRow<kStucki>(row, width, r, height);
        case DitherKind::Atkinson:
            return diffuseRow<kAtkinson>(row, width, r, height);
        case DitherKind::Ordered:
            return orderedRow(row, width, r);
        case DitherKind::Halftone:
            return halftoneRow(row, width, r);
        case DitherKind::Clamp:
            for (int c = 0; c < width; ++c) {
                row[c] = std::clamp(row[c], 0.0, 1.0);
            }
            return;
    }
}

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

}  // namespace

void dither(std::span<double> values, int width, int height, std::string_view mode,
            double threshold) {
    if (width < 1 || height < 1 ||
        values.size() / static_cast<std::size_t>(width) < static_cast<std::size_t>(height)) {
        return;
    }
    const DitherKind kind = modeOf(mode);
    for (int r = 0; r < height; ++r) {
        ditherRow(kind, values.data() + static_cast<std::ptrdiff_t>(r) * width, width, r, height,
                  threshold);
    }
}

namespace {

// The adjustment depends on the byte alone, so it is worked out once per grey level.
std::array<double, 256> toneTable(const ImageAdjust& adjust) {
    const double contrast = finiteOr(adjust.contrast, 0);
    const double k = contrast >= 0 ? contrast / 25 + 1 : std::max(0.0, contrast / 100 + 1);
    const double g = std::clamp(finiteOr(adjust.gamma, 1), 0.1, 5.0);
    const double b = finiteOr(adjust.brightness, 0) / 100;
    std::array<double, 256> tone{};
    for (std::size_t byte = 0; byte < tone.size(); ++byte) {
        const double m = std::clamp((byte / 255.0 - 0.5) * k + 0.5 + b, 0.0, 1.0);
        const double v = std::pow(m, 1 / g);
        tone[byte] = adjust.invert ? 1 - v : v;
    }
    return tone;
}

}  // namespace

ValueGrid ditherAdjusted(const GreyBitmap& grid, const ImageAdjust& adjust) {
    if (grid.empty()) {
        return {};
    }
    ValueGrid out = valuesOf(grid, toneTable(adjust));
    dither(out.values, out.width, out.height, adjust.dither, finiteOr(adjust.threshold, 128) / 255);
    if (adjust.negative) {
        for (double& v : out.values) {
            v = 1 - v;
        }
    }
    return out;
}

// A row's error reaches the two rows below, which must follow it in memory, so a band of rows
// is dithered and only its last two are carried to the window's top (carrying them after every
// row copied twice the picture's values per row).
constexpr int kCarried = 2;  // the rows below that a kernel reaches
constexpr int kBand = 64;

DitheredRows::DitheredRows(int width, int height, const ImageAdjust& adjust)
    : tone_(toneTable(adjust)),
      kind_(modeOf(adjust.dither)),
      threshold_(finiteOr(adjust.threshold, 128) / 255),
      negative_(adjust.negative),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      window_((kBand + kCarried) * static_cast<std::size_t>(width_)),
      line_(static_cast<std::size_t>(width_)) {
    // Rows are appended, so the picture's memory is written once, not cleared first.
    bytes_.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    adviseHugePages(bytes_.data(), bytes_.capacity());
}

void DitheredRows::add(std::span<const std::uint8_t> row) {
    if (added_ >= height_ || row.size() != static_cast<std::size_t>(width_)) {
        return;
    }
    std::transform(row.begin(), row.end(),
                   window_.begin() + static_cast<std::ptrdiff_t>(added_ - top_) * width_,
                   [this](std::uint8_t byte) { return tone_[byte]; });
    ++added_;
    // The window holds rows top … top + band + 1 (those that exist); at the end the carried
    // rows may be a last band of their own.
    while (top_ < height_ && added_ == std::min(top_ + kBand + kCarried, height_)) {
        ditherBand();
    }
}

void DitheredRows::ditherBand() {
    const int band = std::min(kBand, height_ - top_);
    const auto w = static_cast<std::size_t>(width_);
    // Locals: a byte written through a member could alias the members themselves, which
    // would keep the compiler from vectorising the conversion.
    const bool negative = negative_;
    std::uint8_t* const line = line_.data();
    for (int i = 0; i < band; ++i) {
        double* row = window_.data() + static_cast<std::size_t>(i) * w;
        ditherRow(kind_, row, width_, top_ + i, height_, threshold_);
        for (std::size_t c = 0; c < w; ++c) {
            const double v = negative ? 1 - row[c] : row[c];
            line[c] = static_cast<std::uint8_t>(std::clamp(v * 255, 0.0, 255.0));
        }
        bytes_.insert(bytes_.end(), line_.begin(), line_.end());
    }
    const auto from = window_.begin() + static_cast<std::ptrdiff_t>(band) * width_;
    std::copy(from, from + kCarried * width_, window_.begin());
    top_ += band;
}

std::optional<GreyBitmap> DitheredRows::take() {
    if (height_ == 0 || top_ < height_) {
        return std::nullopt;
    }
    return GreyBitmap(width_, height_, std::move(bytes_));
}

// The same values as `ditherAdjusted`, through a window of rows.
std::optional<GreyBitmap> ditheredImage(const GreyBitmap& grid, const ImageAdjust& adjust) {
    if (grid.empty()) {
        return std::nullopt;
    }
    DitheredRows rows(grid.width(), grid.height(), adjust);
    for (int r = 0; r < grid.height(); ++r) {
        rows.add(grid.row(r));
    }
    return rows.take();
}

}  // namespace pelkor::VectorOps
