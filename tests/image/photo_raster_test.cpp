// photo_raster_test.cpp - Raster profiles, grid sizes, grey bitmaps of photos and tone mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "image/image_fixtures.h"
#include "image/photo_bitmap.h"
#include "image/photo_raster_profile.h"
#include "image/tone_map.h"

namespace pelkor::Gcode::PhotoRaster {
namespace {

// Checks the steps that turn a photo into engraving tones: choosing a raster profile, sizing the
// sample grid, sampling the picture into a grey bitmap and mapping the greys to tones. The profile
// carries the settings between these steps: its line interval and sample limit set the grid size,
// and its gamma, sharpening and portrait flag steer toneMap. Each step is tested by itself on
// small inputs whose results can be worked out by hand, so a failure points at one step.
TEST(RasterProfile, ChosenByMaterialWordsAndPower) {
    struct Case {
        const char* preset;
        const char* material;
        int power;
        const char* label;
        double skipWhite;
    };
    // A word in the preset or the material wins at whatever power, matches in any letter case, and
    // gives skipWhite 0.88. Without such a word the power decides: 1 to 28 gives the leaf profile
    // with 0.86, while 0 and 29 upwards give the photo profile.
    for (Case c :
         {Case{"oak-3mm", "Maple LEAF", 50, "leaf-portrait", 0.88},
          Case{"foliage-1", "", 90, "leaf-portrait", 0.88},
          Case{"", "树叶", 90, "leaf-portrait", 0.88},
          Case{"oak-3mm", "Organic felt", 0, "leaf-portrait", 0.88},
          Case{"oak-3mm", "Oak", 20, "leaf-portrait", 0.86},
          Case{"oak-3mm", "Oak", 1, "leaf-portrait", 0.86},
          Case{"oak-3mm", "Oak", 28, "leaf-portrait", 0.86},
          Case{"oak-3mm", "Oak", 0, "photo", 0.93}, Case{"oak-3mm", "Oak", 29, "photo", 0.93},
          Case{"oak-3mm", "Oak", 100, "photo", 0.93}}) {
        SCOPED_TRACE(std::string(c.material) + " " + std::to_string(c.power));
        Profile p = profileFor(c.preset, c.material, c.power);
        EXPECT_EQ(p.label, c.label);
        EXPECT_EQ(p.skipWhite, c.skipWhite);
        EXPECT_TRUE(p.portraitEnhance);
    }
    Profile leaf = profileFor("", "leaf", 50);
    EXPECT_EQ(leaf.gamma, 0.82);
    EXPECT_EQ(leaf.sharpen, 0.25);
    EXPECT_EQ(leaf.minPowerFrac, 0.06);
    Profile photo = profileFor("", "", 50);
    EXPECT_EQ(photo.gamma, 0.9);
    EXPECT_EQ(photo.sharpen, 0.18);
    EXPECT_EQ(photo.minPowerFrac, 0.04);
}

TEST(RasterProfile, EffectiveIntervalWidensAtHighPower) {
    struct Case {
        int power;
        bool autoMaterial;
        double interval;
    };
    // The step widens from 70 % power inclusive, and only with the second setting true: 0.06 mm
    // becomes 0.12 mm at 70 but stays at 69.
    for (Case c : {Case{75, true, 0.12}, Case{70, true, 0.12}, Case{69, true, 0.06},
                   Case{75, false, 0.06}}) {
        SCOPED_TRACE(c.power);
        Profile p = effectiveProfile("", "", c.power, {0.06, c.autoMaterial});
        EXPECT_EQ(p.lineIntervalMm, c.interval);
        EXPECT_EQ(p.maxSamples, 8000);
    }
    // The widening is a lower bound: a step already coarser than 0.12 mm is kept.
    EXPECT_EQ(effectiveProfile("", "", 90, {0.25, true}).lineIntervalMm, 0.25);
}

TEST(RasterProfile, SampleSizeKeepsProportionsWithinLimits) {
    struct Case {
        const char* name;
        double interval, width, height;
        GridSize expected;
    };
    // The plain size is side divided by interval, so 100 × 10 mm at 0.1 mm gives 1000 × 100. Past
    // the limit both sides shrink together: 20000 × 100 becomes 8000 × 40. Small boxes are raised
    // instead: 1 × 1 mm at 0.25 mm would be 4 × 4 and becomes 24 × 24, while the 0.5 mm strip goes
    // from 5 to 16 columns and keeps its 1000 rows.
    for (Case c : {Case{"wide strip", 0.1, 100, 10, {1000, 100}},
                   Case{"over the limit", 0.1, 2000, 10, {8000, 40}},
                   Case{"small box", 0.25, 1, 1, {24, 24}}, Case{"tall", 0.1, 10, 50, {100, 500}},
                   Case{"narrow: at least 16 across", 0.1, 0.5, 100, {16, 1000}},
                   Case{"no size", 0.1, 0, 0, {16, 24}}}) {
        SCOPED_TRACE(c.name);
        Profile p;
        p.lineIntervalMm = c.interval;
        p.maxSamples = 8000;
        EXPECT_EQ(sampleSize(p, c.width, c.height), c.expected);
    }
}

TEST(RasterProfile, ClampingTheGridIsLogged) {
    Profile p;
    p.lineIntervalMm = 0.1;
    std::ostringstream log;
    // std::clog is global, so its buffer must be put back before `log` is destroyed; otherwise
    // later output would go to a dead buffer.
    std::streambuf* old = std::clog.rdbuf(log.rdbuf());
    sampleSize(p, 100, 10);
    const std::string quiet = log.str();
    sampleSize(p, 2000, 10);
    std::clog.rdbuf(old);
    // A size within the limit logs nothing. The message names the size before clamping, 2000 / 0.1
    // = 20000 across.
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(log.str(),
              "PELKOR raster: 20000x100 samples exceeds safety limit 8000 per axis; clamped\n");
}

TEST(RasterProfile, GridSizeFollowsTheDpiOfAnAdjustedPhoto) {
    struct Case {
        const char* name;
        double dpi, width, height;
        GridSize expected;
    };
    // The step is 25.4 / dpi mm and part samples round up: 25 dpi is 1.016 mm, so 50 mm gives
    // 49.2, hence 50. Each side is at least 2 and is limited by itself: on the 500 × 1 mm box the
    // width stops at 2000 while the height keeps 40 rows, a step of 0.025 mm. A dpi that is not a
    // number counts as 25.
    for (Case c :
         {Case{"254 dpi", 254, 10, 5, {100, 50}}, Case{"254 dpi, 50 × 20", 254, 50, 20, {500, 200}},
          Case{"10 dpi counts as 25", 10, 50, 20, {50, 20}},
          Case{"tiny box", 25, 0.05, 0.05, {2, 2}},
          Case{"1200 dpi on 500 mm", 1200, 500, 1, {2000, 40}},
          Case{"dpi not a number", NAN, 50, 20, {50, 20}}}) {
        SCOPED_TRACE(c.name);
        DesignElement e;
        e.type = "image";
        ImageAdjust a;
        a.dpi = c.dpi;
        e.adjust = a;
        EXPECT_EQ(gridSize(e, Profile{}, c.width, c.height), c.expected);
    }
    DesignElement plain;
    Profile p;
    p.lineIntervalMm = 0.1;
    // Without an adjustment the size comes from the profile's interval.
    EXPECT_EQ(gridSize(plain, p, 10, 5), sampleSize(p, 10, 5));
}

TEST(GrayBitmap, SamplesThePictureOverWhite) {
    DesignElement e;
    e.type = "image";
    const RgbaImage grad = test::gradient(64, 64);
    auto grid = grayBitmap(grad, e, 100, 100);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->width(), 100);
    EXPECT_EQ(grid->height(), 100);
    EXPECT_LT(grid->at(0, 50), 8);
    EXPECT_GT(grid->at(99, 50), 247);
    EXPECT_NEAR(grid->at(50, 0), 128, 6);

    // Black at alpha 0 must come out white: the colour under a fully transparent pixel does not
    // count.
    auto clear = grayBitmap(test::solid(10, 10, 0, 0), e, 4, 4);
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->at(2, 2), 255);

    // No bitmap comes back for a box without width or for a picture one pixel wide.
    EXPECT_FALSE(grayBitmap(grad, e, 0, 10));
    EXPECT_FALSE(grayBitmap(test::solid(1, 50, 0), e, 10, 10));
}

TEST(GrayBitmap, CropSharesAreLimitedToFortyFivePercent) {
    const RgbaImage grad = test::gradient(200, 10);
    DesignElement e;
    e.type = "image";
    e.cropL = 0.6;  // acts as 0.45
    auto cut = grayBitmap(grad, e, 11, 2);
    e.cropL = 0.45;
    auto same = grayBitmap(grad, e, 11, 2);
    ASSERT_TRUE(cut);
    ASSERT_TRUE(same);
    EXPECT_EQ(*cut, *same);
    // Cutting 45 % of 200 columns starts at column 90, whose grey is 90 × 255 / 199 = 115.
    EXPECT_GT(cut->at(0, 0), 100);  // the dark left part is gone

    e.cropL = 0.45;
    e.cropR = 0.45;
    auto middle = grayBitmap(grad, e, 4, 2);
    ASSERT_TRUE(middle);
    // With both sides cut, columns 90 to 109 remain, greys 115 to 139, so both ends lie near the
    // middle grey.
    EXPECT_NEAR(middle->at(0, 0), 128, 25);
    EXPECT_NEAR(middle->at(3, 0), 128, 25);
}

TEST(ToneMap, StretchesBetweenTheTwoAndNinetyEightPercentLevels) {
    // 100 samples: two at 0, ninety-six from 50 to 145, two at 255.
    std::vector<std::uint8_t> bytes{0, 0, 255, 255};
    for (int i = 0; i < 96; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(50 + i));
    }
    Profile p;
    p.gamma = 1;
    p.sharpen = 0;
    ValueGrid tones = toneMap(GreyBitmap(100, 1, bytes), p);
    // lo = 0 (2 samples reach 2 %), hi = 145 (98 samples reach 98 %).
    EXPECT_EQ(tones.values[0], 0);
    EXPECT_EQ(tones.values[2], 1);
    EXPECT_DOUBLE_EQ(tones.values[4], 50.0 / 145);

    p.gamma = 3;  // used as 1.5
    tones = toneMap(GreyBitmap(100, 1, bytes), p);
    EXPECT_DOUBLE_EQ(tones.values[4], std::pow(50.0 / 145, 1.5));

    // Without portrait enhancement neither the stretch nor the gamma applies, although gamma is
    // still 3 here.
    p.portraitEnhance = false;
    tones = toneMap(GreyBitmap(100, 1, bytes), p);
    EXPECT_DOUBLE_EQ(tones.values[4], 50.0 / 255);
}

TEST(ToneMap, NarrowRangesStretchOverTwentyLevels) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 100; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(100 + i % 10));  // levels 100 … 109
    }
    Profile p;
    p.gamma = 1;
    p.sharpen = 0;
    ValueGrid tones = toneMap(GreyBitmap(100, 1, bytes), p);
    // The levels span only 9, which counts as 20, so the brightest sample reaches 0.45 rather than
    // full tone and faint noise is not blown up.
    EXPECT_DOUBLE_EQ(tones.values[9], 9.0 / 20);
}

TEST(ToneMap, APlainPictureKeepsItsTone) {
    // Nearly all one level: the 2 % and 98 % points coincide. Stretching would map every
    // sample to full power; a white picture must stay white.
    for (std::uint8_t level : {std::uint8_t{255}, std::uint8_t{128}}) {
        SCOPED_TRACE(int(level));
        GreyBitmap plain(50, 40, level);
        plain.bytes()[7] = 0;  // a speck
        Profile p = profileFor("", "", 50);
        ValueGrid tones = toneMap(plain, p);
        EXPECT_NEAR(tones.at(20, 20), std::pow(level / 255.0, p.gamma), 1e-12);
        if (level == 255) {
            EXPECT_EQ(tones.at(30, 30), 1);
        }
    }
}

TEST(ToneMap, Sharpening) {
    // A bright centre on mid grey becomes brighter; its neighbours darker; edges repeat.
    std::vector<double> v(9, 0.5);
    v[4] = 0.7;
    std::vector<double> s = sharpen(v, 3, 3, 0.5);
    // Each value moves away from the mean of its four neighbours by the given amount: 0.7 + 0.5 ×
    // (0.7 − 0.5) = 0.8.
    EXPECT_DOUBLE_EQ(s[4], 0.8);
    EXPECT_DOUBLE_EQ(s[1], 0.5 + 0.5 * (0.5 - (0.5 + 0.7 + 0.5 + 0.5) / 4));
    EXPECT_DOUBLE_EQ(s[0], 0.5);
    // A grid this small comes back unchanged, even at amount 1.
    EXPECT_EQ(sharpen(std::vector<double>{0.1, 0.9}, 2, 1, 1), (std::vector<double>{0.1, 0.9}));
    std::vector<double> bright(9, 1);
    bright[4] = 0;
    EXPECT_EQ(sharpen(bright, 3, 3, 5)[4], 0);  // clamped
}

}  // namespace
}  // namespace pelkor::Gcode::PhotoRaster
