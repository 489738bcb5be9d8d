// grey_bitmap_test.cpp - Grey bitmaps: cropping, resampling, pictures drawn over white.
#include <gtest/gtest.h>

#include <stdexcept>

#include "image/grey_bitmap.h"
#include "image/image_fixtures.h"

namespace pelkor {
namespace {

// The sample at column c and row r is r × width + c, so its value tells where it came from as long
// as the bitmap has no more than 256 samples.
GreyBitmap numbered(int width, int height) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < width * height; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i));
    }
    return GreyBitmap(width, height, std::move(bytes));
}

TEST(GreyBitmap, CropIsClippedToTheBitmap) {
    const GreyBitmap b = numbered(4, 3);
    // Columns 1 and 2 of rows 1 and 2, in a bitmap 4 wide: 1 × 4 + 1 = 5, then 6, 9 and 10.
    auto inner = b.cropped(1, 1, 2, 2);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->width(), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(inner->bytes().begin(), inner->bytes().end()),
              (std::vector<std::uint8_t>{5, 6, 9, 10}));
    // Only row 2 lies inside, across all four columns, so its last sample is 2 × 4 + 3 = 11.
    auto overhang = b.cropped(-5, 2, 100, 100);
    ASSERT_TRUE(overhang);
    EXPECT_EQ(overhang->width(), 4);
    EXPECT_EQ(overhang->height(), 1);
    EXPECT_EQ(overhang->at(3, 0), 11);
    // A crop that starts just past the right edge, or has no width, gives nothing rather than an
    // empty bitmap.
    EXPECT_FALSE(b.cropped(4, 0, 2, 2));
    EXPECT_FALSE(b.cropped(0, 0, 0, 3));
}

TEST(GreyBitmap, ResamplingKeepsFlatAreasFlatAndEdgesInPlace) {
    // Neither 40 to 7 nor 20 to 3 is a whole ratio, so weights that did not add up to one would
    // show as a value other than 200.
    GreyBitmap b(40, 20, 200);
    auto down = b.resampled(7, 3);
    ASSERT_TRUE(down);
    for (std::uint8_t v : down->bytes()) {
        EXPECT_EQ(v, 200);
    }
    // Left half black, right half white, scaled up and down.
    GreyBitmap edge(8, 2, 255);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) {
            edge.bytes()[static_cast<std::size_t>(r * 8 + c)] = 0;
        }
    }
    // Half and four times the original width. The limits of 16 and 239 leave room for a little
    // blending at the outer samples.
    for (int width : {4, 32}) {
        SCOPED_TRACE(width);
        auto scaled = edge.resampled(width, 2);
        ASSERT_TRUE(scaled);
        EXPECT_LT(scaled->at(0, 0), 16);
        EXPECT_GT(scaled->at(width - 1, 1), 239);
    }
    EXPECT_FALSE(GreyBitmap().resampled(3, 3));
    EXPECT_FALSE(b.resampled(0, 3));
}

TEST(GreyBitmap, RefusesBytesThatDoNotMatchTheSize) {
    // Nine samples are needed and eight given. A bitmap without columns is accepted, but counts as
    // empty.
    EXPECT_THROW(GreyBitmap(3, 3, std::vector<std::uint8_t>(8)), std::invalid_argument);
    EXPECT_TRUE(GreyBitmap(0, 5).empty());
}

TEST(DrawOnWhite, TransparencyCountsAsWhiteAndColoursBecomeLuma) {
    struct Case {
        const char* name;
        RgbaImage image;
        int expected;
    };
    RgbaImage red{1, 1, {255, 0, 0, 255}};
    // Alpha 128 over white leaves 255 - 128 = 127 of black's background. Red weighs 0.299 in luma,
    // and 0.299 × 255 is about 76.
    const std::vector<Case> cases{
        {"opaque black", test::solid(3, 3, 0), 0},
        {"clear black", test::solid(3, 3, 0, 0), 255},
        {"half-clear black", test::solid(3, 3, 0, 128), 127},
        {"red", red, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grey = drawOnWhite(c.image, c.image.width, c.image.height);
        ASSERT_TRUE(grey);
        EXPECT_EQ(grey->at(0, 0), c.expected);
    }
    auto scaled = drawOnWhite(test::solid(30, 30, 0, 0), 5, 4);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width(), 5);
    EXPECT_EQ(scaled->height(), 4);
    // The last corner of the 5 × 4 result, so the white is checked as far as the scaled picture
    // reaches.
    EXPECT_EQ(scaled->at(4, 3), 255);
    EXPECT_FALSE(drawOnWhite(RgbaImage{}, 5, 5));
}

}  // namespace
}  // namespace pelkor
