// dithered_picture_test.cpp - A picture file read and dithered in one go, the dithering following
// the decoder: the same pictures and the same refusals as the read and the dithering one after
// the other.
#include "image/dithered_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "image/dither.h"
#include "image/image_file.h"
#include "image/image_fixtures.h"
#include "image/row_feed.h"
#include "platform/error.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// Eight bits a sample and colour type 2, which is plain RGB without alpha.
std::string noisyRgbPng(std::uint32_t width, std::uint32_t height) {
    return test::handMadePng(width, height, 8, 2, test::noiseRgbRows(width, height));
}

// Contrast and gamma differ from neutral, so the comparison also covers the adjustments made ahead
// of the dithering.
ImageAdjust adjusted(const char* mode, bool negative) {
    ImageAdjust a;
    a.dither = mode;
    a.contrast = 15;
    a.gamma = 1.2;
    a.negative = negative;
    return a;
}

// The message the sequential read gives, or none.
std::string readError(const std::filesystem::path& file) {
    // Empty text stands for a read that succeeded, so callers must check for it before using the
    // result as an expected message.
    try {
        loadGreyImageFile(file);
    } catch (const Error& e) {
        return e.description();
    }
    return {};
}

TEST(DitheredPicture, GivesThePicturesOfTheReadThenTheDithering) {
    using namespace std::string_literals;
    test::TempDir dir;
    RgbaImage translucent = test::gradient(90, 70);
    // Bytes 3 and 7 are the alpha of the first two pixels: one fully clear, one partly clear, the
    // rest as the gradient has them.
    translucent.pixels[3] = 0;
    translucent.pixels[7] = 100;
    // The s suffix keeps the zero bytes inside the literals, which would otherwise end the string.
    // The interlaced 2 × 2 picture has three passes with pixels: 0x55 at the top left, 0x10 to its
    // right, then the lower row 0xF0 0x20, each row behind its own filter byte.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"RGB over several bands", noisyRgbPng(131, 194)},
        {"RGB with over a megabyte of image data", noisyRgbPng(700, 700)},
        {"RGBA with alpha", test::pngBytes(translucent)},
        {"grey, one bit", test::handMadePng(3, 2, 1, 0, "\0\xA0\0\x40"s)},
        {"RGB, 16 bits", test::handMadePng(1, 1, 16, 2, "\0\xFF\xFF\x80\x80\x00\x00"s)},
        {"interlaced grey", test::handMadePng(2, 2, 8, 0, "\0\x55\0\x10\0\xF0\x20"s, 0, true)},
        {"JPEG", test::jpegBytes(test::gradient(40, 30))},
    };
    ASSERT_GT(files[1].second.size(), 1u << 20);  // bounded on a thread of its own
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = dir.path() / "picture";
        test::writeFile(file, bytes);
        // The plain read serves as the reference, and its picture is dithered separately for each
        // mode below.
        const GreyBitmap grey = loadGreyImageFile(file);
        for (const char* mode : {"floyd", "jarvis", "atkinson", "ordered", "grayscale"}) {
            for (const bool negative : {false, true}) {
                SCOPED_TRACE(std::string(mode) + (negative ? " negative" : ""));
                const ImageAdjust a = adjusted(mode, negative);
                const DitheredPicture both = loadDitheredImageFile(file, a);
                // The undithered picture is returned too and must not carry any trace of the
                // adjustments.
                EXPECT_EQ(both.grey, grey);
                const std::optional<GreyBitmap> dithered = VectorOps::ditheredImage(grey, a);
                // Both optionals are asserted before they are dereferenced in the comparison.
                ASSERT_TRUE(both.dithered);
                ASSERT_TRUE(dithered);
                EXPECT_EQ(*both.dithered, *dithered);
            }
        }
    }
}

TEST(DitheredPicture, RefusesWhatTheReadRefusesWithItsMessage) {
    test::TempDir dir;
    const std::string whole = noisyRgbPng(300, 200);
    std::string cut = whole;
    cut.resize(cut.size() / 2);
    std::string mangled = noisyRgbPng(700, 700);  // bounded on a thread of its own
    for (std::size_t i = mangled.size() / 2; i < mangled.size() / 2 + 64; ++i) {
        // Exclusive-or with a nonzero value changes each of the 64 bytes, whatever it held before.
        mangled[i] = static_cast<char>(mangled[i] ^ 0x5A);
    }
    // The 2 × 2 grey picture needs two rows of a filter byte and two samples, six bytes in all;
    // the last argument adds one beyond that. The explicit length 6 is needed because the data
    // begins with a zero byte.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"cut short", cut},
        {"damaged in the middle", mangled},
        {"more image data than its pixels",
         test::handMadePng(2, 2, 8, 0, std::string("\0\1\2\0\3\4", 6), 1)},
        {"not a picture", "not a picture at all"},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = dir.path() / "picture.png";
        test::writeFile(file, bytes);
        // The expected text comes from the plain read rather than being written out here, so the
        // two paths are held to the same wording.
        const std::string expected = readError(file);
        ASSERT_FALSE(expected.empty());
        try {
            (void)loadDitheredImageFile(file, adjusted("floyd", false));
            ADD_FAILURE() << "read";
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), expected);
        }
    }
    EXPECT_THROW((void)loadDitheredImageFile(dir.path() / "none.png", ImageAdjust{}), Error);
}

// A file damaged past its first rows: the reader gets the rows decoded so far, then the feed
// ends short, and the read throws only once the reader is done with them.
TEST(DitheredPicture, AFileBrokenMidStreamEndsTheFeedShort) {
    test::TempDir dir;
    std::string cut = noisyRgbPng(300, 400);
    cut.resize(cut.size() / 2);
    const std::filesystem::path file = dir.path() / "cut.png";
    test::writeFile(file, cut);

    // The feed joins two threads: the read below fills it on this thread, while the reader takes
    // the rows on its own.
    RowFeed feed;
    int seen = 0;
    int height = 0;
    std::jthread reader([&] {
        // The loop asks for one row more than it has seen. An answer no greater than that count
        // means no further row will come, which ends the loop.
        for (int ready = feed.waitFor(1); ready > seen; ready = feed.waitFor(seen + 1)) {
            height = feed.height();
            for (; seen < ready; ++seen) {
                ASSERT_EQ(feed.row(seen).size(), 300u);
            }
        }
        // The read holds back its error until this call, so leaving it out would keep the main
        // thread waiting.
        feed.readerDone();
    });
    EXPECT_THROW(loadGreyImageFile(file, {}, feed), Error);
    // The counters are plain integers written by the other thread; joining first makes it valid to
    // read them here.
    reader.join();
    // The full height is announced with the first rows, although fewer than 400 of them arrive.
    EXPECT_EQ(height, 400);
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 400);
}

}  // namespace
}  // namespace pelkor
