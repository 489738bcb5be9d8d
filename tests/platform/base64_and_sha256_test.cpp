// base64_and_sha256_test.cpp - Base64 both ways, the strict reader's refusals, SHA-256 digests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/base64.h"
#include "platform/sha256.h"

namespace pelkor {
namespace {

// Checks encoding against fixed texts, then round trips, then the inputs a strict reader must
// refuse, and last the digests of two fixed messages.
TEST(Base64, EncodesWithPaddingOnOneLine) {
    EXPECT_EQ(base64Encode(""), "");
    EXPECT_EQ(base64Encode("f"), "Zg==");
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    EXPECT_EQ(base64Encode("foo"), "Zm9v");
    EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
    // The explicit length keeps the final zero byte, which would otherwise end the string.
    EXPECT_EQ(base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(Base64, ReadsBackEveryByte) {
    std::string all;
    for (int i = 0; i < 256; ++i) {
        all += static_cast<char>(i);
    }
    // These lengths leave 0, 1 and 2 bytes after the last full group of three, so each form of
    // padding is read back.
    for (std::size_t n : {0u, 1u, 2u, 3u, 255u, 256u}) {
        const std::string bytes = all.substr(0, n);
        EXPECT_EQ(base64DecodeStrict(base64Encode(bytes)), bytes) << n;
    }
}

TEST(Base64, StrictReadingRefusesAnythingTheEncoderWouldNotWrite) {
    // "Zh==" differs from "Zg==" only in bits that padding leaves unused, so a lenient reader
    // would take both for "f".
    for (const char* bad :
         {"Zg=", "Zm9v\n", "Zm9 v", "Zg", "Z===", "Zm=v", "Zh==", "Zm9=Zm9v", "Zm9v!A==", "Zm8-"}) {
        EXPECT_EQ(base64DecodeStrict(bad), std::nullopt) << bad;
    }
}

TEST(Sha256, GivesTheKnownDigests) {
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::vector<std::string> pairs = digestHexPairs(sha256("abc"));
    ASSERT_EQ(pairs.size(), 32u);
    EXPECT_EQ(pairs.front(), "ba");
    EXPECT_EQ(pairs.back(), "ad");
}

}  // namespace
}  // namespace pelkor
