// image_file_test.cpp - Decoding picture files: formats, orientation, limits and refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include "image/grey_bitmap.h"
#include "image/image_file.h"
#include "image/image_fixtures.h"
#include "image/png_decode.h"
#include "platform/error.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// 16 × 24 white with a black 8 × 8 block in the top-left corner.
RgbaImage marked() {
    RgbaImage image = test::solid(16, 24, 255);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            // Only the three colour samples are blackened; alpha keeps the value that the solid
            // picture gave it.
            for (int k = 0; k < 3; ++k) {
                image.pixels[static_cast<std::size_t>((r * 16 + c) * 4 + k)] = 0;
            }
        }
    }
    return image;
}

// The span does not own the bytes. Passing a temporary string is fine within a single call, since
// it lives until the whole expression ends, but a stored span would need a named string.
std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Whether the 8 × 8 block at (c, r) is dark in the decoded picture.
bool darkAt(const RgbaImage& image, int c, int r) {
    // One red sample stands for the block. The limit of 64 instead of 0 leaves room for what JPEG
    // compression does to black.
    return image.pixels[static_cast<std::size_t>((r * image.width + c) * 4)] < 64;
}

TEST(ImageFile, PngRoundTripKeepsPixelsAndAlpha) {
    RgbaImage image = test::gradient(7, 3);
    // The colour under the transparent pixel must survive as well, since the whole pictures are
    // compared.
    image.pixels[3] = 0;  // one transparent pixel
    const RgbaImage decoded = decodeImage(bytesOf(test::pngBytes(image)));
    EXPECT_EQ(decoded, image);
}

TEST(ImageFile, PngsOfEveryKindDecodeThroughLibpng) {
    // One filter byte (none) a row.
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
        int depth;
        int colorType;
        std::string filtered;
        std::vector<std::uint8_t> firstPixel;
    };
    using namespace std::string_literals;
    // In the one-bit picture 0xA0 is 1010 0000 in binary, so its first pixel is a set bit and
    // decodes to 0xFF. The 16-bit samples come down to 8 bits: 0x8080 becomes 0x80. Pictures
    // without alpha get 0xFF for it.
    const Case cases[] = {
        {"RGBA", 1, 1, 8, 6, "\0\x10\x20\x30\x40"s, {0x10, 0x20, 0x30, 0x40}},
        {"RGB", 1, 1, 8, 2, "\0\x10\x20\x30"s, {0x10, 0x20, 0x30, 0xFF}},
        {"grey", 2, 1, 8, 0, "\0\x80\x00"s, {0x80, 0x80, 0x80, 0xFF}},
        {"grey and alpha", 1, 1, 8, 4, "\0\x80\x7F"s, {0x80, 0x80, 0x80, 0x7F}},
        {"grey, one bit", 3, 2, 1, 0, "\0\xA0\0\x40"s, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"RGB, 16 bits", 1, 1, 16, 2, "\0\xFF\xFF\x80\x80\x00\x00"s, {0xFF, 0x80, 0x00, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string png =
            test::handMadePng(c.width, c.height, c.depth, c.colorType, c.filtered);
        // The allowance is exact, filter bytes included. Three one-bit pixels fit into one byte,
        // so two rows take 2 × (1 + 1) = 4 bytes.
        EXPECT_EQ(pngAllowedImageBytes(bytesOf(png)), c.filtered.size());
        const RgbaImage image = decodeImage(bytesOf(png));
        EXPECT_EQ(image.width, static_cast<int>(c.width));
        EXPECT_EQ(image.height, static_cast<int>(c.height));
        EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + 4),
                  c.firstPixel);
    }
}

// A PNG read straight to grey gives what the RGBA picture drawn on white gives, for every
// kind of PNG (interlaced ones included) and for the other formats.
TEST(ImageFile, GreyDecodingMatchesTheRgbaPictureOnWhite) {
    using namespace std::string_literals;
    RgbaImage translucent = test::gradient(9, 5);
    // The first pixel becomes fully clear and the second partly clear, so blending with white is
    // tested and not just the conversion to grey.
    translucent.pixels[3] = 0;
    translucent.pixels[7] = 100;
    const std::vector<std::pair<const char*, std::string>> files = {
        {"RGBA with alpha", test::pngBytes(translucent)},
        {"grey and alpha", test::handMadePng(2, 1, 8, 4, "\0\x80\x7F\x20\xF0"s)},
        {"grey, one bit", test::handMadePng(3, 2, 1, 0, "\0\xA0\0\x40"s)},
        {"RGB, 16 bits", test::handMadePng(1, 1, 16, 2, "\0\xFF\xFF\x80\x80\x00\x00"s)},
        {"interlaced grey", test::handMadePng(1, 1, 8, 0, "\0\x55"s, 0, true)},
        {"JPEG", test::jpegBytes(marked())},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const GreyBitmap grey = decodeGreyImage(bytesOf(file));
        // The longer way round, a full RGBA decode drawn on white afterwards, is the reference for
        // the direct one.
        const std::optional<GreyBitmap> expected = greyOnWhite(decodeImage(bytesOf(file)));
        ASSERT_TRUE(expected);
        EXPECT_EQ(grey, *expected);
    }
    EXPECT_THROW(decodeGreyImage(bytesOf("not a picture")), Error);
}

TEST(ImageFile, TheImageDataAPngHeaderAllowsCountsEveryInterlacePass) {
    // 8 × 8 RGB in seven passes: 1×1, 1×1, 2×1, 2×2, 4×2, 4×4 and 8×4 pixels, a filter byte a row.
    const std::string eight = test::handMadePng(8, 8, 8, 2, "", 0, true);
    // A row takes three bytes a pixel and one filter byte: the 8 × 4 pass counts 4 × (8 × 3 + 1) =
    // 100, the 4 × 4 pass 4 × 13 = 52. The picture has no image data, as the allowance follows
    // from its header alone.
    EXPECT_EQ(pngAllowedImageBytes(bytesOf(eight)), 4u + 4 + 7 + 14 + 26 + 52 + 100);
    // The signature by itself has no header to work from, so there is no allowance to give.
    EXPECT_EQ(pngAllowedImageBytes(bytesOf("\x89PNG\r\n\x1a\n")), std::nullopt);

    // 3 × 3 grey: passes 2 and 3 are empty and have no filter bytes at all.
    const std::string filtered(
        "\0\x0A"           // pass 1: (0,0)
        "\0\x14"           // pass 4: (2,0)
        "\0\x1E\x1F"       // pass 5: (0,2) (2,2)
        "\0\x28\0\x29"     // pass 6: (1,0), (1,2)
        "\0\x32\x33\x34",  // pass 7: row 1
        15);
    // The passes use 2 + 2 + 3 + 4 + 4 = 15 bytes. Counting filter bytes for the two empty passes
    // would allow too much and let surplus data through.
    const std::string three = test::handMadePng(3, 3, 8, 0, filtered, 0, true);
    EXPECT_EQ(pngAllowedImageBytes(bytesOf(three)), filtered.size());
    const RgbaImage image = decodeImage(bytesOf(three));
    std::vector<int> greys;
    // The step of four takes the red sample of each pixel, which equals green and blue in a grey
    // picture.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        greys.push_back(image.pixels[i]);
    }
    // Read row by row: the first row mixes passes 1, 6 and 4 (10, 40, 20), the second is all of
    // pass 7, and the third mixes passes 5 and 6 (30, 41, 31).
    EXPECT_EQ(greys, (std::vector<int>{10, 40, 20, 50, 51, 52, 30, 41, 31}));
    // A single surplus byte is refused for interlaced pictures too.
    EXPECT_THROW(decodeImage(bytesOf(test::handMadePng(3, 3, 8, 0, filtered, 1, true))), Error);
}

TEST(ImageFile, APngWhoseDataInflatesBeyondItsPixelsIsRefusedEarly) {
    // One pixel whose image data inflates to 64 MiB: refused without inflating it all.
    const std::string bomb = test::handMadePng(1, 1, 8, 6, std::string("\0\1\2\3\4", 5), 64u << 20);
    // The repeated filler packs into a tiny fraction of its size, so the length of the file gives
    // no hint of what it inflates to.
    EXPECT_LT(bomb.size(), 200u * 1024);
    try {
        decodeImage(bytesOf(bomb));
        ADD_FAILURE() << "decoded";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), errc::kStorageFailed);
        // Checking the wording as well as the code shows that the surplus was the reason, since
        // damaged files are reported under the same code.
        EXPECT_NE(e.description().find("more image data than its 1 × 1 pixels allow"),
                  std::string::npos)
            << e.description();
    }
    // One byte too many is enough.
    const std::string oneMore = test::handMadePng(1, 1, 8, 6, std::string("\0\1\2\3\4", 5), 1);
    EXPECT_THROW(decodeImage(bytesOf(oneMore)), Error);
}

// A large picture (over a megabyte of image data, which is bounded on a thread of its own
// while libpng decodes) reads as the small ones do, and its faults are found as theirs are.
TEST(ImageFile, LargePngsAreReadAndRefusedLikeSmallOnes) {
    constexpr std::uint32_t kSide = 700;
    // 700 rows of 1 + 3 × 700 bytes make 1,470,700 bytes. Noise hardly compresses, so the finished
    // file stays above the 1,048,576 bytes asserted below.
    const std::string rows = test::noiseRgbRows(kSide, kSide);
    const std::string rgb = test::handMadePng(kSide, kSide, 8, 2, rows);
    ASSERT_GT(rgb.size(), 1u << 20);
    const GreyBitmap grey = decodeGreyImage(bytesOf(rgb));
    const std::optional<GreyBitmap> expected = greyOnWhite(decodeImage(bytesOf(rgb)));
    ASSERT_TRUE(expected);
    // The direct grey decode and the RGBA one are compared on the large picture as well, since its
    // size changes how the data is bounded.
    EXPECT_EQ(grey, *expected);

    // The image data's checksum (the last byte before the chunk's CRC), the CRC made right.
    std::string badChecksum = rgb;
    // A chunk is a four-byte length, a four-byte type, its data and a four-byte CRC. Going back
    // from the type IEND over its length therefore lands just after the CRC of the chunk before.
    const std::size_t end = badChecksum.find("IEND") - 4;  // the IDAT's CRC ends here
    // The four bytes ahead of this end are the CRC, so the fifth from the end is the last data
    // byte, which closes the zlib stream's own checksum. Flipping one bit leaves the pixels
    // themselves untouched.
    badChecksum[end - 5] = static_cast<char>(badChecksum[end - 5] ^ 1);
    // The CRC covers the type and the data but not the length, so it starts at the letters IDAT.
    // This relies on all the image data being in one chunk.
    const std::size_t idat = badChecksum.find("IDAT");
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(badChecksum.data() + idat),
              static_cast<uInt>(end - 4 - idat)));
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers with the highest byte first: shifts of 24, 16, 8 and 0. With the CRC
        // matching again, only the inner checksum can give the change away.
        badChecksum[end - 4 + i] = static_cast<char>(crc >> (24 - 8 * i));
    }
    const struct {
        const char* name;
        std::string file;
        const char* error;
    } refused[] = {
        {"more data", test::handMadePng(kSide, kSide, 8, 2, rows, 1),
         "more image data than its 700 × 700 pixels allow"},
        {"wrong checksum", badChecksum, "is damaged and cannot be decoded"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Both decoders must refuse with the same reason, and either one returning normally counts
        // as a failure.
        for (const bool toGrey : {false, true}) {
            try {
                if (toGrey) {
                    decodeGreyImage(bytesOf(c.file));
                } else {
                    decodeImage(bytesOf(c.file));
                }
                ADD_FAILURE() << "decoded";
            } catch (const Error& e) {
                EXPECT_NE(e.description().find(c.error), std::string::npos) << e.description();
            }
        }
    }
}

TEST(ImageFile, JpegOrientationIsApplied) {
    const std::string jpeg = test::jpegBytes(marked());
    struct Case {
        int orientation;
        int width;
        int height;
        int darkC;  // where the block ends up
        int darkR;
    };
    // Each point lies well inside the 8 × 8 block after turning. Orientation 3 turns the picture
    // by 180 degrees, which puts the block at columns 8 to 15 and rows 16 to 23, around (12, 20).
    // Orientation 6 turns it clockwise into the top right corner of a picture now 24 wide, and 5
    // swaps rows and columns, leaving the block in place.
    for (Case c : {Case{1, 16, 24, 2, 2}, Case{3, 16, 24, 12, 20}, Case{6, 24, 16, 20, 2},
                   Case{8, 24, 16, 2, 12}, Case{2, 16, 24, 12, 2}, Case{5, 24, 16, 2, 2}}) {
        SCOPED_TRACE(c.orientation);
        const RgbaImage decoded =
            decodeImage(bytesOf(test::withExifOrientation(jpeg, c.orientation)));
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        EXPECT_TRUE(darkAt(decoded, c.darkC, c.darkR));
        // The point opposite must be light, so a picture that came out dark all over cannot pass.
        EXPECT_FALSE(darkAt(decoded, c.width - 1 - c.darkC, c.height - 1 - c.darkR));
    }
}

TEST(ImageFile, LoadsARegularFile) {
    test::TempDir dir;
    test::writeFile(dir.path() / "grad.png", test::pngBytes(test::gradient(64, 64)));
    const RgbaImage image = loadImageFile(dir.path() / "grad.png");
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 64);
}

TEST(ImageFile, RefusesWhatItShouldNotRead) {
    test::TempDir dir;
    test::writeFile(dir.path() / "big.png", test::pngBytes(test::gradient(300, 200)));
    test::writeFile(dir.path() / "text.png", "not a picture at all");
    test::writeFile(dir.path() / "empty.png", "");
    std::string cut = test::pngBytes(test::gradient(300, 200));
    // Half the file keeps the header intact, so the size is known and the failure comes from the
    // missing image data.
    cut.resize(cut.size() / 2);
    test::writeFile(dir.path() / "cut.png", cut);
    // Opening a pipe to read normally blocks until somebody opens it to write, and nobody does
    // here, so the loader has to turn it down without hanging.
    ASSERT_EQ(mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::filesystem::path file;
        ImageLimits limits;
        const char* message;
    };
    // The limits are the file size in bytes, then the number of pixels. The 300 × 200 picture has
    // 60,000 pixels, one more than its case allows, while 100 bytes are too few for the same file.
    const std::vector<Case> cases{
        {"missing", dir.path() / "none.png", {}, "Not a readable file"},
        {"a folder", dir.path(), {}, "Not a readable file"},
        {"a pipe", dir.path() / "pipe.png", {}, "Not a readable file"},
        {"file too large", dir.path() / "big.png", {100, 1 << 20}, "File too large"},
        {"too many pixels", dir.path() / "big.png", {1 << 20, 300 * 200 - 1}, "300 × 200 pixels"},
        {"not a picture", dir.path() / "text.png", {}, "not a picture"},
        {"empty", dir.path() / "empty.png", {}, "is empty"},
        {"damaged", dir.path() / "cut.png", {}, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            loadImageFile(c.file, c.limits);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // All refusals share one code, so the message is what tells the cases apart.
            EXPECT_EQ(e.code(), errc::kStorageFailed);
            EXPECT_NE(e.description().find(c.message), std::string::npos) << e.description();
        }
    }
    // The pixel limit is inclusive: exactly 60,000 pixels pass where 59,999 were refused above.
    EXPECT_EQ(loadImageFile(dir.path() / "big.png", {1 << 20, 300 * 200}).width, 300);
    // A header that announces too many pixels is refused before any data is inflated.
    const std::string huge = test::handMadePng(100000, 100000, 8, 6, "");
    // 100,000 × 100,000 is ten thousand million pixels, more than a 32-bit number can hold, so the
    // product has to be worked out in a wider type to be refused correctly.
    EXPECT_THROW(decodeImage(bytesOf(huge)), Error);
}

TEST(ImageFile, RgbOnWhiteAndResizing) {
    const RgbaImage clear = test::solid(2, 2, 0, 0);
    // Four clear pixels give 4 × 3 = 12 bytes, all white: the black beneath the zero alpha must
    // not show.
    EXPECT_EQ(rgbOnWhite(clear), std::vector<std::uint8_t>(12, 255));
    auto half = resizedImage(test::solid(40, 20, 0), 10, 5);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width, 10);
    // The resized picture still has four bytes a pixel, 10 × 5 × 4 = 200 in all.
    EXPECT_EQ(half->pixels.size(), 10u * 5 * 4);
    EXPECT_EQ(half->pixels[0], 0);
    // A target without width gives no picture, so callers need to test the result.
    EXPECT_FALSE(resizedImage(clear, 0, 5));
}

}  // namespace
}  // namespace pelkor
