// dither.cpp - Image adjustment and dithering of grey grids for engraving and previews.
#include "image/dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pelkor::VectorOps {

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

// One pass; the error of each sample goes to later samples only, so the buffer is its own
// error store. The shares for the next two samples of the row travel in registers rather than
// through memory, which keeps the chain from one sample to the next short; they are added in
// the order the samples were visited, so the sums are the same as adding into the buffer.
// Away from the edges the taps below need no bounds checks.
template <const auto& kTaps>
void diffuse(std::span<double> values, int width, int height) {
    constexpr int kReach = 2;  // no kernel reaches farther in any direction
    constexpr double kRight1 = sameRowWeight(kTaps, 1);
    constexpr double kRight2 = sameRowWeight(kTaps, 2);
    const auto w = static_cast<std::ptrdiff_t>(width);
    double* data = values.data();
    for (int r = 0; r < height; ++r) {
        double* row = data + r * w;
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
}

void ordered(std::span<double> values, int width, int height) {
    for (int r = 0; r < height; ++r) {
        const auto& bayer = kBayer[static_cast<std::size_t>(r % 8)];
        double* row = values.data() + static_cast<std::ptrdiff_t>(r) * width;
        for (int c = 0; c < width; ++c) {
            const double limit = (bayer[static_cast<std::size_t>(c % 8)] + 0.5) / 64;
            row[c] = row[c] < limit ? 0.0 : 1.0;
        }
    }
}

void halftone(std::span<double> values, int width, int height) {
    for (int r = 0; r < height; ++r) {
        const auto& screen = kHalftone[static_cast<std::size_t>(r % 6)];
        double* row = values.data() + static_cast<std::ptrdiff_t>(r) * width;
        for (int c = 0; c < width; ++c) {
            const double level = (screen[static_cast<std::size_t>(c % 6)] + 0.5) / 36;
            row[c] = level < 1 - row[c] ? 0.0 : 1.0;
        }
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
    values = values.first(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (mode == "threshold") {
        for (double& v : values) {
            v = v < threshold ? 0.0 : 1.0;
        }
    } else if (mode == "floyd") {
        diffuse<kFloyd>(values, width, height);
    } else if (mode == "jarvis") {
        diffuse<kJarvis>(values, width, height);
    } else if (mode == "stucki") {
        diffuse<kStucki>(values, width, height);
    } else if (mode == "atkinson") {
        diffuse<kAtkinson>(values, width, height);
    } else if (mode == "ordered") {
        ordered(values, width, height);
    } else if (mode == "halftone") {
        halftone(values, width, height);
    } else {
        for (double& v : values) {
            v = std::clamp(v, 0.0, 1.0);
        }
    }
}

ValueGrid ditherAdjusted(const GreyBitmap& grid, const ImageAdjust& adjust) {
    if (grid.empty()) {
        return {};
    }
    const double contrast = finiteOr(adjust.contrast, 0);
    const double k = contrast >= 0 ? contrast / 25 + 1 : std::max(0.0, contrast / 100 + 1);
    const double g = std::clamp(finiteOr(adjust.gamma, 1), 0.1, 5.0);
    const double b = finiteOr(adjust.brightness, 0) / 100;

    // The adjustment depends on the byte alone, so it is worked out once per grey level.
    std::array<double, 256> tone{};
    for (std::size_t byte = 0; byte < tone.size(); ++byte) {
        const double m = std::clamp((byte / 255.0 - 0.5) * k + 0.5 + b, 0.0, 1.0);
        const double v = std::pow(m, 1 / g);
        tone[byte] = adjust.invert ? 1 - v : v;
    }
    ValueGrid out = valuesOf(grid, tone);
    dither(out.values, out.width, out.height, adjust.dither, finiteOr(adjust.threshold, 128) / 255);
    if (adjust.negative) {
        for (double& v : out.values) {
            v = 1 - v;
        }
    }
    return out;
}

std::optional<GreyBitmap> ditheredImage(const GreyBitmap& grid, const ImageAdjust& adjust) {
    const ValueGrid values = ditherAdjusted(grid, adjust);
    if (values.empty()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(values.values.size());
    std::transform(values.values.begin(), values.values.end(), bytes.begin(), [](double v) {
        return static_cast<std::uint8_t>(std::clamp(v * 255, 0.0, 255.0));
    });
    return GreyBitmap(values.width, values.height, std::move(bytes));
}

}  // namespace pelkor::VectorOps
