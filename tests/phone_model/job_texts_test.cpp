// job_texts_test.cpp - Labels, numbers and colours of the job monitor and its preview.
#include <gtest/gtest.h>

#include <limits>

#include "model/app/settings.h"
#include "phone/model/device/job_texts.h"

namespace pelkor {
namespace {

// Values are rounded to the given decimals, so 1234.6 with none becomes 1,235, and NaN is written
// as zero with its decimals kept.
TEST(JobTexts, NumbersAreGroupedAsInTheUnitedStates) {
    struct Case {
        int decimals;
        double value;
        const char* text;
    };
    for (const Case& c : {Case{0, 1234.6, "1,235"}, Case{1, 1234567.26, "1,234,567.3"},
                          Case{2, -9876.5, "-9,876.50"}, Case{0, 999, "999"},
                          Case{1, std::numeric_limits<double>::quiet_NaN(), "0.0"}}) {
        EXPECT_EQ(formatNumberEnUS(c.decimals, c.value), c.text) << c.value;
    }
}

// Both numbers share one precision: whole millimetres for the 5,000 mm path, one decimal for the
// 80 mm one, two in inches. 254 mm divided by 25.4 gives 10.00 in.
TEST(JobTexts, PathDistanceInMillimetresAndInches) {
    EXPECT_EQ(pathDistanceText(1234.6, 5000, "mm"), "1,235 / 5,000 mm");
    EXPECT_EQ(pathDistanceText(12.34, 80, "mm"), "12.3 / 80.0 mm");
    EXPECT_EQ(pathDistanceText(900, 254, "inch"), "10.00 / 10.00 in");  // done clamped to total
    // A missing, negative or NaN distance, or a total of zero, gives no text at all, so callers
    // must handle an empty result.
    EXPECT_EQ(pathDistanceText(std::nullopt, 5, "mm"), std::nullopt);
    EXPECT_EQ(pathDistanceText(-1, 5, "mm"), std::nullopt);
    EXPECT_EQ(pathDistanceText(std::numeric_limits<double>::quiet_NaN(), 5, "mm"), std::nullopt);
    EXPECT_EQ(pathDistanceText(1, 0, "mm"), std::nullopt);
}

// The last field is hundredths of a second, not seconds: 65,432 ms is 1 min, 5 s and 43
// hundredths. From 3,600,000 ms on, an hour field is put in front, so the same text length can't
// be relied on.
TEST(JobTexts, JobClockShowsHundredthsAndHoursFromOneHour) {
    struct Case {
        double ms;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0:00:00"}, Case{-5000, "0:00:00"}, Case{65432, "1:05:43"},
          Case{3599990, "59:59:99"}, Case{3600000, "1:00:00:00"}, Case{37815120, "10:30:15:12"},
          Case{std::numeric_limits<double>::quiet_NaN(), "0:00:00"}}) {
        EXPECT_EQ(formatJobClock(c.ms), c.text) << c.ms;
    }
}

// The text has just enough digits to read back as the same double, and a time stamp in
// milliseconds stays free of an exponent.
TEST(JobTexts, ShortestDecimalReadsBack) {
    EXPECT_EQ(shortestDecimal(1700000000000), "1700000000000");
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
    EXPECT_EQ(shortestDecimal(1000.5), "1000.5");
    EXPECT_EQ(shortestDecimal(-0.25), "-0.25");
}

TEST(JobTexts, FeedFollowsTheUnitSettings) {
    struct Case {
        const char* unit;
        const char* speedUnit;
        std::int64_t feed;
        const char* text;
        const char* label;
    };
    // Feeds come in as mm/min. 1524 / 25.4 is 60 in/min, and / 60 gives 1.0 in/s; 900 / 60 gives
    // 15.0 mm/s. Plain mm/min is the one combination here without a decimal.
    for (const Case& c :
         {Case{"inch", "s", 1524, "1.0", "in/s"}, Case{"mm", "min", 1000, "1000", "mm/min"},
          Case{"mm", "s", 900, "15.0", "mm/s"}, Case{"inch", "min", 254, "10.0", "in/min"}}) {
        Settings settings;
        settings.unit = c.unit;
        settings.speedUnit = c.speedUnit;
        EXPECT_EQ(feedText(c.feed, settings), c.text);
        EXPECT_EQ(feedUnitLabel(settings), c.label);
    }
}

// Labels ignore case, but colours and swatches do not: "Paused" and "Wood" miss their entries and
// get the default colour. An empty status is shown as a dash.
TEST(JobTexts, StatusLabelsColoursAndSwatches) {
    EXPECT_EQ(jobStatusLabel("Running", "zh"), "运行中");  // looked up lower-cased
    EXPECT_EQ(jobStatusLabel("paused", "zh"), "已暂停");
    EXPECT_EQ(jobStatusLabel("preparing", "en"), "Preparing");
    EXPECT_EQ(jobStatusLabel("", "en"), "\u2014");
    EXPECT_EQ(jobStatusColor("paused"), Palette::warning);
    EXPECT_EQ(jobStatusColor("error"), Palette::danger);
    EXPECT_EQ(jobStatusColor("Paused"), Palette::modeEngrave);
    EXPECT_EQ(materialSwatchColor("wood"), (Rgba{196 / 255.0, 138 / 255.0, 74 / 255.0, 1}));
    EXPECT_EQ(materialSwatchColor("Wood"), Palette::accent);
    // 305 / 25.4 is 12.008, shown with one decimal. The inch label carries its unit, the
    // millimetre label does not.
    EXPECT_EQ(bedWidthLabel(305, "inch"), "12.0in");
    EXPECT_EQ(bedWidthLabel(305, "mm"), "305.0");
}

// The factor is the percentage over 100 after clamping to 1 to 300, so 0 gives 0.01 and a division
// by it stays defined.
TEST(JobTexts, OverrideIsClampedToOneAndThreeHundredPercent) {
    EXPECT_DOUBLE_EQ(overrideFactor(0), 0.01);
    EXPECT_DOUBLE_EQ(overrideFactor(150), 1.5);
    EXPECT_DOUBLE_EQ(overrideFactor(1000), 3);
}

}  // namespace
}  // namespace pelkor
