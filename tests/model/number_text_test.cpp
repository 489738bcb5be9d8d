// number_text_test.cpp - Numbers written and read in the POSIX convention whatever the locale.
#include "model/text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

#include "model/comma_locale.h"
#include "model/design/point_f.h"
#include "model/device/device_profile.h"
#include "model/text/json_record.h"

namespace pelkor {
namespace {

// Shared inputs for the not-finite cases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The reference the formatters are compared with. snprintf follows the locale in force, so it
// serves as one while that is the C locale; the comma-locale test below uses literal text instead.
// The buffer must hold the longest probe: 1.7e308 with four decimals takes 314 characters.
std::string printfC(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Values where rounding, exponents and trailing zeros differ.
std::vector<double> probes() {
    // Negative zero must keep its sign as printf does. 2.675 is stored slightly low, so naive
    // rounding shows, and 999999.5 tips the general form over to 1e+06.
    std::vector<double> values = {0,        -0.0,        0.5,        1.0005,   2.675,
                                  -1.23456, 1e-5,        0.0001,     123456,   1234567,
                                  1e21,     -9.99999e-5, 999999,     999999.5, 0.1,
                                  1e-300,   1.7e308,     12.3456789, 100,      -10000.0004};
    // The fixed seed repeats the same values from run to run, so a failure can be reproduced.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 2000; ++i) {
        // Scaling by a power of ten from -12 to 12 spreads the sizes up to about 1e18 instead of
        // crowding them near a million.
        values.push_back(wide(random) * std::pow(10.0, exponent(random)));
    }
    return values;
}

TEST(NumberText, FixedAndGeneralMatchPrintfInTheCLocale) {
    for (double value : probes()) {
        SCOPED_TRACE(value);
        // Fatal on purpose: one formatting fault could otherwise report thousands of mismatches.
        ASSERT_EQ(formatFixed(value, 3), printfC("%.3f", value));
        ASSERT_EQ(formatFixed(value, 4), printfC("%.4f", value));
        ASSERT_EQ(formatFixed(value, 0), printfC("%.0f", value));
        ASSERT_EQ(formatGeneral(value), printfC("%g", value));
    }
}

TEST(NumberText, NotFiniteCountsAsZeroAndCoordinatesAreClamped) {
    for (double value : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(formatFixed(value, 3), "0.000");
        EXPECT_EQ(formatGeneral(value), "0");
        EXPECT_EQ(formatCoordinate(value), "0.000");
    }
    EXPECT_EQ(formatCoordinate(12.34567), "12.346");
    // Inside the clamp and after it the text is the same here; the next two lines show the limit
    // of 10000 on both sides.
    EXPECT_EQ(formatCoordinate(10000.0004), "10000.000");
    EXPECT_EQ(formatCoordinate(25000), "10000.000");
    EXPECT_EQ(formatCoordinate(-25000), "-10000.000");
    // Precision is held between 0 and 30: 99 gives thirty decimals and -1 gives none, where 1.5
    // becomes 2.
    EXPECT_EQ(formatFixed(1.5, 99), printfC("%.30f", 1.5));
    EXPECT_EQ(formatFixed(1.5, -1), "2");
    std::string out = "X";
    // The append forms add to what the string holds and put no separator between numbers, so X,
    // 1.500, 2.0 and 0.25 run together.
    appendCoordinate(out, 1.5);
    appendFixed(out, 2, 1);
    appendGeneral(out, 0.25);
    EXPECT_EQ(out, "X1.5002.00.25");
}

TEST(NumberText, ParseDecimal) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // The whole text must be one decimal number: a sign with no digits, a space at either end, a
    // second point or trailing letters give no value. A plus sign and a missing digit on one side
    // of the point are accepted. For "-0" the comparison cannot tell the sign, as -0.0 equals 0.
    const std::vector<Case> cases = {
        {"12.5", 12.5},
        {"-12.5", -12.5},
        {"+3", 3},
        {".5", 0.5},
        {"5.", 5},
        {"1e-3", 0.001},
        {"2.5E2", 250},
        {"-0", -0.0},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"++1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e400", std::nullopt},
        {"0x1p3", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimal(c.text), c.value);
    }
}

using test::CommaLocale;

TEST_F(CommaLocale, NumbersStayInThePosixConvention) {
    EXPECT_EQ(formatFixed(1.5, 3), "1.500");
    EXPECT_EQ(formatGeneral(1234.5), "1234.5");
    EXPECT_EQ(formatCoordinate(-2.25), "-2.250");
    EXPECT_EQ(parseDecimal("1.5"), 1.5);
    EXPECT_EQ(parseDecimal("1,5"), std::nullopt);
    EXPECT_EQ(DeviceProfile::formatNumber(12.5), "12.5");

    DeviceProfile profile;
    profile.origin = 0;
    // With origin 0 the Y axis is mirrored in the height of 300: 300 - 20.25 = 279.75. X, S and F
    // pass through. The point must hold in both reading and writing the line.
    EXPECT_EQ(profile.adaptProgram({"G1 X10.5 Y20.25 S500 F1200"}, 400, 300, false),
              std::vector<std::string>{"G1 X10.5 Y279.75 S500 F1200"});
    // Commas separate the columns here, so a decimal comma in 100.5 would shift the fields.
    profile.scan = ScanOffsetRow::parseCsv("speed,lineShift,initialOffset\n100.5,0.25,0\n");
    ASSERT_EQ(profile.scan.size(), 1u);
    EXPECT_EQ(profile.scanOffsetsCsv(), "speed,lineShift,initialOffset\n100.5,0.25,0\n");

    PointF point;
    point.x = 0.125;
    point.y = -7.5;
    std::optional<std::string> text = encodeJsonText(point);
    ASSERT_TRUE(text);
    // The four absent optional members leave no trace in the text.
    EXPECT_EQ(*text, R"({"x":0.125,"y":-7.5})");
    EXPECT_EQ(decodeJsonText<PointF>(*text), point);
}

}  // namespace
}  // namespace pelkor
