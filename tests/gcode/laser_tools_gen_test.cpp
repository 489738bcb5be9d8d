// laser_tools_gen_test.cpp - The material, line-interval and focus test generators.
#include "gcode/emit/laser_tools_gen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "model/text/json_record.h"

namespace pelkor::LaserToolsGen {
namespace {

using Lines = std::vector<std::string>;

// Collects the texts of the elements called name, in element order, so a test can compare them as
// one list. An element without a text contributes its name instead; the dereference holds because
// an element with no name does not equal name and is passed over.
std::vector<std::string> texts(const TestDesign& d, const char* name) {
    std::vector<std::string> out;
    for (const DesignElement& e : d.elements) {
        if (e.name == name) {
            out.push_back(e.text ? *e.text : *e.name);
        }
    }
    return out;
}

TEST(MaterialTest, Defaults) {
    TestDesign d = materialTest({});
    // 25 squares, 5 speed labels, 5 power labels and 2 axis titles, stored in that order. The
    // fixed indices below depend on it, so the count is asserted before an element is read.
    ASSERT_EQ(d.elements.size(), 25u + 5 + 5 + 2);
    const DesignElement& first = d.elements.front();
    EXPECT_EQ(first.type, "rect");
    EXPECT_EQ(first.x, 20);
    // The first row lies at the top and later rows go down: four steps of 13 mm, a 10 mm square
    // plus a 3 mm gap, lead from y 72 to the last row at y 20.
    EXPECT_EQ(first.y, 72);
    EXPECT_EQ(first.w, 10);
    EXPECT_EQ(*first.name, "S500 P20%");
    EXPECT_EQ(first.mode, "engrave");
    EXPECT_TRUE(first.fill);
    EXPECT_EQ(first.layer, 0);
    EXPECT_EQ(first.fontFamily, "sans");
    EXPECT_EQ(first.id.rfind("el_", 0), 0u);
    EXPECT_EQ(first.id.size(), 13u);
    const DesignElement& last = d.elements[24];
    EXPECT_EQ(last.x, 72);
    EXPECT_EQ(last.y, 20);
    EXPECT_EQ(*last.name, "S3000 P100%");
    EXPECT_EQ(last.layer, 24);

    std::vector<std::string> labels = texts(d, "label");
    // Speeds come first, spread evenly from 500 to 3000 in steps of 625; powers follow in steps of
    // 20.
    EXPECT_EQ(labels, (Lines{"500", "1125", "1750", "2375", "3000", "20%", "40%", "60%", "80%",
                             "100%", "Speed mm/min \u2192", "Power \u2193"}));
    for (std::size_t k = 25; k < 30; ++k) {
        EXPECT_EQ(d.elements[k].y, 85);
    }
    // The power labels share one left edge, although 100% is a character longer than the others.
    for (std::size_t k = 30; k < 35; ++k) {
        EXPECT_DOUBLE_EQ(d.elements[k].x, 10.4);
    }
    const DesignElement& title = d.elements[35];
    EXPECT_DOUBLE_EQ(title.y, 90.4);
    EXPECT_EQ(title.type, "text");
    EXPECT_EQ(title.layer, kLabelLayer);
    // 14 counts characters, not bytes: the arrow takes three bytes in UTF-8, so a byte count would
    // give 16 and a wider box.
    EXPECT_DOUBLE_EQ(title.w, 14 * 3 * 0.6);  // the arrow is one character
    EXPECT_DOUBLE_EQ(title.fontSize, 3 / 0.3528);

    ASSERT_EQ(d.layers.size(), 26u);
    for (std::size_t k = 0; k < 25; ++k) {
        EXPECT_EQ(d.layers[k].index, static_cast<std::int64_t>(k));
    }
    // Layer 6 belongs to the second square of the second row, since 6 = 1 × 5 + 1. Its speed is
    // 500 + 625 = 1125 and its power 20 + 20 = 40.
    EXPECT_EQ(d.layers[6].speed, 1125);
    EXPECT_EQ(d.layers[6].power, 40);
    EXPECT_EQ(d.layers[6].mode, "fill");
    EXPECT_TRUE(d.layers[6].output);
    // The label layer comes after the 25 cell layers. Comparing the whole record catches a change
    // in any of its fields.
    EXPECT_EQ(d.layers.back(), (LayerParams{.index = 31,
                                            .mode = "fill",
                                            .speed = 1500,
                                            .power = 30,
                                            .minPower = 0,
                                            .passes = 1,
                                            .interval = 0.1,
                                            .output = true,
                                            .show = true,
                                            .air = false,
                                            .tabsOn = {},
                                            .tabSkipInner = {}}));
}

// The grid holds at most 30 squares. Columns are limited first, then rows to what still fits: 8
// columns leave 30 / 8 = 3 rows and 24 squares, while 40 columns become 30 and leave a single row.
// A row count of zero becomes one.
TEST(MaterialTest, GridLimits) {
    struct Case {
        const char* name;
        std::int64_t cols;
        std::int64_t rows;
        std::size_t squares;
        std::int64_t highestLayer;
    };
    const Case cases[] = {
        {"8 × 8 keeps 3 rows", 8, 8, 24, 23},
        {"one column", 1, 5, 5, 4},
        {"40 columns capped at 30", 40, 5, 30, 29},
        {"zero rows give one", 3, 0, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaterialCfg cfg;
        cfg.cols = c.cols;
        cfg.rows = c.rows;
        // Without labels the elements are just the squares and no label layer is added, so both
        // counts and the last layer index can be checked directly.
        cfg.labels = false;
        TestDesign d = materialTest(cfg);
        EXPECT_EQ(d.elements.size(), c.squares);
        ASSERT_EQ(d.layers.size(), c.squares);
        EXPECT_EQ(d.layers.back().index, c.highestLayer);
    }
    // With labels on, the cell layers stay below the label layer.
    MaterialCfg wide;
    wide.cols = 40;
    std::set<std::int64_t> indices;
    // insert reports false for an index seen before, so two layers sharing a number fail here. A
    // square finds its speed and power through its layer number, which therefore has to be unique.
    for (const LayerParams& l : materialTest(wide).layers) {
        EXPECT_TRUE(indices.insert(l.index).second) << l.index;
    }

    // With one row and one column there is no range to divide, so the square takes the lowest
    // speed and power. Line mode turns it from a filled engraving into an unfilled cut.
    MaterialCfg single;
    single.cols = 1;
    single.rows = 1;
    single.mode = "line";
    TestDesign d = materialTest(single);
    EXPECT_EQ(*d.elements[0].name, "S500 P20%");
    EXPECT_EQ(d.elements[0].mode, "cut");
    EXPECT_FALSE(d.elements[0].fill);
    EXPECT_EQ(d.layers[0].mode, "line");
}

TEST(IntervalTest, Defaults) {
    TestDesign d = intervalTest({});
    ASSERT_EQ(d.layers.size(), 9u);
    // Eight intervals run from 0.05 to 0.3 mm in steps of 0.25 / 7, rounded to three decimals: the
    // second is 0.0857, stored as 0.086. The exact comparison below relies on that rounding.
    std::vector<double> intervals;
    for (std::size_t k = 0; k < 8; ++k) {
        intervals.push_back(d.layers[k].interval);
        EXPECT_EQ(d.layers[k].speed, 2000);
    }
    EXPECT_EQ(intervals,
              (std::vector<double>{0.05, 0.086, 0.121, 0.157, 0.193, 0.229, 0.264, 0.3}));
    // Each patch is followed by its label, so even indices are patches and odd ones texts; index
    // 14 is the last patch. Patches go down from y 76 to 20, 8 mm apart.
    ASSERT_EQ(d.elements.size(), 16u);
    EXPECT_EQ(d.elements[0].y, 76);
    EXPECT_EQ(*d.elements[0].name, "0.050 mm");
    // Lines per inch are 25.4 divided by the interval: 25.4 / 0.05 = 508.
    EXPECT_EQ(*d.elements[1].text, "0.050 mm \u00b7 508 LPI");
    EXPECT_EQ(d.elements[1].x, 42);
    EXPECT_EQ(d.elements[1].y, 77.5);
    EXPECT_EQ(d.elements[14].y, 20);
    EXPECT_EQ(d.layers.back().index, kLabelLayer);

    IntervalCfg many;
    many.steps = 40;
    many.labels = false;
    // 40 steps are limited to 30, and without labels each step adds one element.
    EXPECT_EQ(intervalTest(many).elements.size(), 30u);
}

TEST(IntervalTest, IntervalsWithoutLinesPerInch) {
    struct Case {
        const char* name;
        double interval;
        const char* label;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Lines per inch need a positive, finite interval; for these values the label drops that part.
    // Zero, NaN and infinity all read 0.000, while a negative interval keeps its sign.
    const Case cases[] = {
        {"zero", 0, "0.000 mm"},
        {"not a number", nan, "0.000 mm"},
        {"infinite", inf, "0.000 mm"},
        {"negative", -0.1, "-0.100 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntervalCfg cfg;
        // A single step takes intervalMin as it is, so the upper end of the range plays no part.
        cfg.steps = 1;
        cfg.intervalMin = c.interval;
        TestDesign d = intervalTest(cfg);
        ASSERT_EQ(d.elements.size(), 2u);
        EXPECT_EQ(*d.elements[1].text, c.label);
    }
}

TEST(FocusTest, Steps) {
    EXPECT_EQ(focusSteps({}), (std::vector<double>{-2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2}));
    // Zero steps count as one, which sits at the lowest height.
    FocusCfg none;
    none.steps = 0;
    EXPECT_EQ(focusSteps(none), std::vector<double>{-2});
}

TEST(FocusTest, Program) {
    Lines lines = focusTestGcode({}, 1000);
    // Six lines of setup, four per height (Z move, travel, burn, S0) and four to finish.
    ASSERT_EQ(lines.size(), 6u + 9 * 4 + 4);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 10),
              (Lines{"; PELKOR focus test (Z)", "G21", "G90", "G94", "M5", "M3 S0", "G0 Z-2",
                     "G0 X20 Y20", "G1 X40 S600 F1000", "S0"}));
    // Index 10 opens the second height: Z rises by 0.5 and the start moves up 4 mm, so the burns
    // lie side by side.
    EXPECT_EQ(lines[10], "G0 Z-1.5");
    EXPECT_EQ(lines[11], "G0 X20 Y24");
    // The laser goes off before the head returns to Z0 and the origin, so the way back burns
    // nothing.
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()), (Lines{"M5", "G0 Z0", "G0 X0 Y0", "; end"}));

    struct Case {
        const char* name;
        double power;
        std::int64_t maxS;
        const char* burn;
    };
    // Power is held within 0 to 100 % and maxS is at least 1. So 150 % of 1000 gives S1000 instead
    // of S1500, NaN counts as 0, and 100 % of the raised maxS gives S1.
    const Case cases[] = {
        {"power above 100 %", 150, 1000, "G1 X40 S1000 F1000"},
        {"negative power", -5, 1000, "G1 X40 S0 F1000"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 1000, "G1 X40 S0 F1000"},
        {"maxS below 1", 100, 0, "G1 X40 S1 F1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusCfg cfg;
        cfg.power = c.power;
        // Index 8 is the first burn: six setup lines, a Z move and a travel precede it.
        EXPECT_EQ(focusTestGcode(cfg, c.maxS)[8], c.burn);
    }
}

TEST(FocusTest, Ramp) {
    TestDesign d = focusRampElements({});
    // One ramp line and 11 ticks: a 100 mm ramp with a tick every 10 mm, counting both ends.
    ASSERT_EQ(d.elements.size(), 12u);
    const DesignElement& ramp = d.elements[0];
    EXPECT_EQ(ramp.type, "polyline");
    EXPECT_EQ(*ramp.name, "focus ramp");
    EXPECT_EQ(ramp.mode, "cut");
    ASSERT_TRUE(ramp.points);
    EXPECT_EQ(ramp.points->at(1).x, 120);
    EXPECT_EQ(d.elements[11].x, 120);
    EXPECT_EQ(d.elements[11].points->at(0).y, 17);
    EXPECT_EQ(d.elements[11].points->at(1).y, 19);
    EXPECT_EQ(d.layers, (std::vector<LayerParams>{{.index = 0,
                                                   .mode = "line",
                                                   .speed = 1000,
                                                   .power = 60,
                                                   .minPower = 0,
                                                   .passes = 1,
                                                   .interval = 0.1,
                                                   .output = true,
                                                   .show = true,
                                                   .air = false,
                                                   .tabsOn = {},
                                                   .tabSkipInner = {}}}));
    FocusCfg fine;
    fine.tick = 0.2;
    // The spacing of 0.2 is raised to 1 mm, which gives 101 ticks plus the ramp.
    TestDesign ticks = focusRampElements(fine);
    ASSERT_EQ(ticks.elements.size(), 102u);
    EXPECT_EQ(ticks.elements[2].x - ticks.elements[1].x, 1);
    FocusCfg backwards;
    backwards.rampLength = -5;
    // A negative length leaves no room for ticks, but the ramp itself is still produced.
    EXPECT_EQ(focusRampElements(backwards).elements.size(), 1u);
}

TEST(LaserTestCfg, JsonRoundTripAndStrictDecoding) {
    MaterialCfg cfg;
    cfg.cols = 7;
    cfg.mode = "line";
    std::string text = encodeJsonText(cfg).value();
    std::optional<MaterialCfg> back = decodeJsonText<MaterialCfg>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, cfg);
    std::string missing = text;
    // Renaming the key leaves valid JSON without cols. Decoding must refuse such a record instead
    // of quietly filling in the default.
    missing.replace(missing.find("\"cols\""), 6, "\"kols\"");
    EXPECT_FALSE(decodeJsonText<MaterialCfg>(missing));
    // An empty optional never equals a value, so a failed decode fails these comparisons too.
    EXPECT_EQ(decodeJsonText<FocusCfg>(encodeJsonText(FocusCfg{}).value()), FocusCfg{});
    EXPECT_EQ(decodeJsonText<IntervalCfg>(encodeJsonText(IntervalCfg{}).value()), IntervalCfg{});
}

}  // namespace
}  // namespace pelkor::LaserToolsGen
