// dither_test.cpp - Image adjustment and every dithering mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "image/dither.h"

namespace pelkor::VectorOps {
namespace {

GreyBitmap uniform(int width, int height, std::uint8_t value) {
    return GreyBitmap(width, height, value);
}

ImageAdjust neutral(const std::string& mode) {
    ImageAdjust a;
    a.dither = mode;
    return a;
}

// The grid must hold samples: an empty one would divide zero by zero and give NaN.
double mean(const ValueGrid& grid) {
    return std::accumulate(grid.values.begin(), grid.values.end(), 0.0) /
           static_cast<double>(grid.values.size());
}

TEST(Adjust, ContrastBrightnessGammaAndInvert) {
    // 51 / 255 is 0.2, the starting value behind every expected result below.
    const GreyBitmap grid(1, 1, std::vector<std::uint8_t>{51});  // 0.2
    struct Case {
        const char* name;
        double brightness, contrast, gamma;
        bool invert;
        double expected;
    };
    // Contrast scales the distance from 0.5 and brightness is added in hundredths. With -50 the
    // distance -0.3 halves, giving 0.35; with 100 it becomes -1.5, and the result of -1 is clamped
    // to 0. With -100 only 0.5 remains, and brightness 10 lifts it to 0.6. Gamma is applied as the
    // power 1 / gamma, so the lower limit 0.1 gives the tenth power.
    for (Case c :
         {Case{"neutral", 0, 0, 1, false, 0.2}, Case{"no contrast at all", 10, -100, 1, false, 0.6},
          Case{"contrast 100 multiplies the distance from grey by 5", 0, 100, 1, false, 0},
          Case{"half contrast", 0, -50, 1, false, 0.35}, Case{"brightness", 20, 0, 1, false, 0.4},
          Case{"gamma 2", 0, 0, 2, false, std::sqrt(0.2)},
          Case{"gamma limited to 0.1", 0, 0, 0.01, false, std::pow(0.2, 10)},
          Case{"invert", 0, 0, 1, true, 0.8}}) {
        SCOPED_TRACE(c.name);
        // The grayscale mode leaves the values unquantised, so the adjustment can be read straight
        // from the output.
        ImageAdjust a = neutral("grayscale");
        a.brightness = c.brightness;
        a.contrast = c.contrast;
        a.gamma = c.gamma;
        a.invert = c.invert;
        ValueGrid out = ditherAdjusted(grid, a);
        ASSERT_EQ(out.values.size(), 1u);
        EXPECT_NEAR(out.values[0], c.expected, 1e-12);
    }
    // An empty bitmap yields an empty grid, even in a mode that spreads errors to neighbours.
    EXPECT_TRUE(ditherAdjusted(GreyBitmap(), neutral("floyd")).empty());
}

TEST(Dither, ThresholdAndNegative) {
    // The two samples lie just either side of the middle: 128 / 255 is about 0.502 and 127 / 255
    // about 0.498.
    const GreyBitmap grid(2, 1, std::vector<std::uint8_t>{128, 127});
    ImageAdjust a = neutral("threshold");
    EXPECT_EQ(ditherAdjusted(grid, a).values, (std::vector<double>{1, 0}));
    // The negative swaps black and white in the finished result, so the same samples come out the
    // other way round.
    a.negative = true;
    EXPECT_EQ(ditherAdjusted(grid, a).values, (std::vector<double>{0, 1}));
}

TEST(Dither, FloydOnMidGreyIsACheckerboard) {
    ValueGrid out = ditherAdjusted(uniform(4, 4, 128), neutral("floyd"));
    // 128/255 is a hair above 0.5; a field of exactly 0.5 gives the same pattern.
    const std::vector<double> board{1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(out.values, board);
    // Exactly 0.5 counts as white. The first sample becomes 1 with an error of -0.5, of which 7/16
    // goes right: 0.5 - 0.21875 = 0.28125, which is black. That sample's positive error then lifts
    // the third to about 0.62, white again, and so the board alternates.
    std::vector<double> half(16, 0.5);
    dither(half, 4, 4, "floyd", 0.5);
    EXPECT_EQ(half, board);
}

TEST(Dither, OrderedBlackensTheUpperHalfOfTheBayerMatrix) {
    std::vector<double> half(64, 0.5);
    dither(half, 8, 8, "ordered", 0.5);
    // The matrix holds each rank from 0 to 63 once. At a tone of 0.5 the 32 ranks from 32 upwards
    // turn black and the other 32 stay white, so exactly half the cell is inked.
    const int bayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                             {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                             {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                             {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(half[static_cast<std::size_t>(r * 8 + c)], bayer[r][c] >= 32 ? 0 : 1)
                << r << "," << c;
        }
    }
}

TEST(Dither, HalftoneDotsGrowFromTheCellCentre) {
    // One 6 × 6 cell has 36 samples, so a flat tone should blacken 36 × (1 - value) of them: 18 at
    // 0.5 and one at 35/36. Comparing with 0.0 exactly works because the dithered samples are
    // exactly 0 or 1.
    auto blackCount = [](double value) {
        std::vector<double> v(36, value);
        dither(v, 6, 6, "halftone", 0.5);
        return std::count(v.begin(), v.end(), 0.0);
    };
    EXPECT_EQ(blackCount(1), 0);  // white stays white
    EXPECT_EQ(blackCount(0), 36);
    EXPECT_EQ(blackCount(1 - 1.0 / 36), 1);
    EXPECT_EQ(blackCount(0.5), 18);
    // The first dot is the entry 0 of the screen: row 2, column 3.
    std::vector<double> v(36, 1 - 1.0 / 36);
    dither(v, 6, 6, "halftone", 0.5);
    EXPECT_EQ(v[2 * 6 + 3], 0);
}

TEST(Dither, ErrorDiffusionKeepsTheMeanTone) {
    // The tolerance depends on the mode. Atkinson hands on only six eighths of each error, so its
    // mean may drift; the halftone cell of 6 does not divide 32 evenly, so cut cells at the edges
    // shift the mean.
    struct Case {
        const char* mode;
        double tolerance;
    };
    for (Case c :
         {Case{"floyd", 0.08}, Case{"jarvis", 0.08}, Case{"stucki", 0.08}, Case{"ordered", 0.08},
          Case{"atkinson", 0.3}, Case{"halftone", 0.3}, Case{"grayscale", 0.3}}) {
        SCOPED_TRACE(c.mode);
        ValueGrid out = ditherAdjusted(uniform(32, 32, 128), neutral(c.mode));
        EXPECT_NEAR(mean(out), 0.5, c.tolerance);
        // Grayscale is the one mode here whose output keeps values between 0 and 1. The conversion
        // to a string makes this compare text rather than pointers.
        if (std::string(c.mode) != "grayscale") {
            for (double v : out.values) {
                EXPECT_TRUE(v == 0 || v == 1);
            }
        }
    }
    // A darker tone gives fewer white samples.
    for (const char* mode : {"floyd", "jarvis", "stucki"}) {
        SCOPED_TRACE(mode);
        // 64 / 255 is about 0.251. With 4096 samples the tolerance of 0.03 leaves room for roughly
        // 123 of them to fall on the wrong side.
        EXPECT_NEAR(mean(ditherAdjusted(uniform(64, 64, 64), neutral(mode))), 64 / 255.0, 0.03);
    }
}

// Error diffusion written the plain way: every share added into the buffer as it arises.
void referenceDiffuse(std::vector<double>& v, int w, int h,
                      const std::vector<std::array<int, 3>>& taps, double divisor) {
    // Rows run top to bottom and columns left to right, without turning back on alternate rows.
    // Each sample must have received all its shares before it is decided, which holds because the
    // taps point only right or down.
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            double& s = v[static_cast<std::size_t>(r * w + c)];
            // The value is saved before it is overwritten, since the error is the difference
            // between the two.
            const double old = s;
            s = old < 0.5 ? 0 : 1;
            const double err = old - s;
            for (const auto& t : taps) {
                // Shares that fall outside the left, right or bottom edge are dropped, not given
                // to other neighbours. No check against the top is needed, as no tap has a
                // negative row offset.
                if (c + t[0] >= 0 && c + t[0] < w && r + t[1] < h) {
                    // The weight is divided first and the quotient then multiplied by the error.
                    // Another grouping could round differently, and the caller compares the
                    // results for exact equality.
                    v[static_cast<std::size_t>((r + t[1]) * w + c + t[0])] +=
                        (t[2] / divisor) * err;
                }
            }
        }
    }
}

TEST(Dither, ErrorDiffusionMatchesThePlainAlgorithmExactly) {
    struct Case {
        const char* mode;
        std::vector<std::array<int, 3>> taps;
        double divisor;
    };
    // A tap is column offset, row offset and weight. The weights add up to the divisor for floyd
    // (16), jarvis (48) and stucki (42), so the whole error is passed on; atkinson's add up to 6
    // of 8, so a quarter is discarded.
    const std::vector<Case> cases{
        {"floyd", {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16},
        {"jarvis",
         {{1, 0, 7},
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
          {2, 2, 1}},
         48},
        {"stucki",
         {{1, 0, 8},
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
          {2, 2, 1}},
         42},
        {"atkinson", {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}, 8},
    };
    std::uint32_t seed = 7;
    std::vector<double> input;
    for (int i = 0; i < 37 * 23; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2 to the 24th give values from 0 up to but not including 1,
        // each of them exact in a double.
        input.push_back((seed >> 8) / double(1 << 24));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<double> fast = input;
        std::vector<double> plain = input;
        dither(fast, 37, 23, c.mode, 0.5);
        referenceDiffuse(plain, 37, 23, c.taps, c.divisor);
        // Exact equality, with no tolerance: a rounding difference in an early sample can tip a
        // later one across the threshold and change the pattern from there on.
        EXPECT_EQ(fast, plain);
    }
}

TEST(Dither, ModeNamesAreCaseSensitive) {
    // The capital letter makes this an unknown mode, and the result is the plain grey value rather
    // than an error or a dithered pattern.
    ValueGrid out = ditherAdjusted(uniform(4, 4, 128), neutral("Floyd"));
    for (double v : out.values) {
        EXPECT_NEAR(v, 128 / 255.0, 1e-12);
    }
    // An unknown mode still clamps: -0.5 comes back as 0 and 1.5 as 1.
    std::vector<double> wild{-0.5, 1.5};
    dither(wild, 2, 1, "none", 0.5);
    EXPECT_EQ(wild, (std::vector<double>{0, 1}));
}

TEST(Dither, PreviewImage) {
    ImageAdjust a = neutral("grayscale");
    auto preview = ditheredImage(GreyBitmap(2, 1, std::vector<std::uint8_t>{0, 200}), a);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->at(0, 0), 0);
    EXPECT_EQ(preview->at(1, 0), 200);
    a.dither = "threshold";
    preview = ditheredImage(GreyBitmap(2, 1, std::vector<std::uint8_t>{0, 200}), a);
    ASSERT_TRUE(preview);
    // 200 lies above the threshold, so it becomes 1 in the grid and 255 in the preview.
    EXPECT_EQ(preview->at(1, 0), 255);
    // With no samples there is no preview at all, so callers have to test the optional before
    // using it.
    EXPECT_FALSE(ditheredImage(GreyBitmap(), a));
}

// The preview is made row by row; it must give, sample for sample, what the whole grid gives,
// in every mode, at sizes around the kernels' reach and with the adjustments on.
TEST(Dither, PreviewRowByRowMatchesTheWholeGrid) {
    std::uint32_t seed = 7;
    // The seed is captured by reference and runs on between calls, so each size and mode gets a
    // different picture.
    auto photo = [&seed](int width, int height) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            // A ramp rising by 7 a sample plus noise of 0 to 63, wrapped at 256, gives both smooth
            // stretches and sharp jumps.
            bytes[i] = static_cast<std::uint8_t>((i * 7 + (seed >> 26)) % 256);
        }
        return GreyBitmap(width, height, std::move(bytes));
    };
    for (const char* mode : {"floyd", "jarvis", "stucki", "atkinson", "ordered", "halftone",
                             "threshold", "grayscale"}) {
        // Heights around multiples of 64 cross the bands that the preview works through.
        for (auto [width, height] : {std::pair{1, 1},
                                     {1, 7},
                                     {7, 1},
                                     {2, 3},
                                     {5, 4},
                                     {37, 23},
                                     {9, 63},
                                     {9, 64},
                                     {9, 65},
                                     {9, 66},
                                     {6, 129},
                                     {6, 130}}) {
            for (bool negative : {false, true}) {
                ImageAdjust a = neutral(mode);
                // Contrast, gamma and threshold are all moved off neutral, so a row-wise path that
                // skipped an adjustment would show up here.
                a.contrast = 20;
                a.gamma = 1.3;
                a.threshold = 100;
                a.negative = negative;
                const GreyBitmap grid = photo(width, height);
                const ValueGrid whole = ditherAdjusted(grid, a);
                const std::optional<GreyBitmap> preview = ditheredImage(grid, a);
                ASSERT_TRUE(preview);
                for (int r = 0; r < height; ++r) {
                    for (int c = 0; c < width; ++c) {
                        // The conversion cuts off the fraction instead of rounding, so 100.9
                        // becomes 100; rounding here would disagree with the preview by one.
                        const auto expected =
                            static_cast<std::uint8_t>(std::clamp(whole.at(c, r) * 255, 0.0, 255.0));
                        ASSERT_EQ(preview->at(c, r), expected)
                            << mode << " " << width << "x" << height << " at " << c << "," << r;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace pelkor::VectorOps
