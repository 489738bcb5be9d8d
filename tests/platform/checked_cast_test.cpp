// checked_cast_test.cpp - Double-to-integer conversions at and beyond the edges of the range.
#include "platform/checked_cast.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pelkor {
namespace {

// Tries three policies for turning a double into an integer: exactInteger takes only whole values
// in range, the clamped forms move to the nearest end of the range, and truncatedInteger drops the
// fraction but returns nothing when out of range. NaN and infinity go through each policy's own
// answer.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CheckedCast, ExactIntegerAcceptsOnlyWholeInRangeValues) {
    struct Case {
        std::string name;
        double input;
        std::optional<std::int64_t> expected;
    };
    // The largest int64, 2^63 - 1, has no exact double and rounds up to 2^63, so a plain
    // comparison with it would let 2^63 through. Doubles just below are 1024 apart, which gives
    // the last case.
    const std::vector<Case> cases = {
        {"whole", 115200.0, 115200},
        {"fraction", 115200.5, std::nullopt},
        {"negative whole", -42.0, -42},
        {"nan", kNaN, std::nullopt},
        {"infinity", kInf, std::nullopt},
        {"minus infinity", -kInf, std::nullopt},
        {"lowest int64", -9223372036854775808.0, std::numeric_limits<std::int64_t>::min()},
        {"2^63 is out of range", 9223372036854775808.0, std::nullopt},
        {"largest double below 2^63", 9223372036854774784.0, 9223372036854774784},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exactInteger<std::int64_t>(c.input), c.expected);
    }
    EXPECT_EQ(exactInteger<std::int32_t>(2147483648.0), std::nullopt);
    EXPECT_EQ(exactInteger<std::uint8_t>(-1.0), std::nullopt);
    EXPECT_EQ(exactInteger<std::uint8_t>(255.0), 255);
}

TEST(CheckedCast, ClampsAndTruncationsNeverOverflow) {
    EXPECT_EQ(clampedRound<std::int32_t>(1e300), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(clampedRound<std::int32_t>(-kInf), std::numeric_limits<std::int32_t>::min());
    // NaN has no nearest end, so the second argument is returned.
    EXPECT_EQ(clampedRound<std::int32_t>(kNaN, -1), -1);
    // Halves round away from zero on both sides.
    EXPECT_EQ(clampedRound<std::int32_t>(2.5), 3);
    EXPECT_EQ(clampedRound<std::int32_t>(-2.5), -3);
    EXPECT_EQ(clampedRound<std::uint16_t>(-7.0), 0);
    EXPECT_EQ(clampedTruncate<std::int32_t>(-2.9), -2);
    EXPECT_EQ(truncatedInteger<std::int32_t>(7.9), 7);
    EXPECT_EQ(truncatedInteger<std::int32_t>(kInf), std::nullopt);
    EXPECT_EQ(truncatedInteger<std::int32_t>(3e9), std::nullopt);
}

}  // namespace
}  // namespace pelkor
