// photo_raster_test.cpp - Photo rows: power levels, runs, gap splits, leads, the scan shift,
// the start side, turned and mirrored pictures, the line limit and the outline fallback.
#include "gcode/emit/photo_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "gcode/emit/precision_settings.h"
#include "model/device/device_profile.h"
#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor::Gcode::PhotoRaster {
namespace {

using Lines = std::vector<std::string>;

DesignElement photo(double w, double h) {
    DesignElement e;
    e.type = "image";
    e.x = 0;
    e.y = 0;
    e.w = w;
    e.h = h;
    e.src = "grid-only.png";
    return e;
}

GreyBitmap bitmap(int width, const std::vector<std::uint8_t>& bytes) {
    GreyBitmap g(width, static_cast<int>(bytes.size()) / width);
    std::copy(bytes.begin(), bytes.end(), g.bytes().begin());
    return g;
}

std::set<std::string> sWords(const Lines& lines) {
    std::set<std::string> out;
    for (const std::string& l : lines) {
        if (l.starts_with("G1 ")) {
            std::size_t at = l.find(" S");
            out.insert(l.substr(at + 1, l.find(' ', at + 1) - at - 1));
        }
    }
    return out;
}

class PhotoRasterTest : public ::testing::Test {
  protected:
    RasterInput input(const DesignElement& e, const GreyBitmap* grid) {
        RasterInput in;
        in.outlineS = 300;
        in.feed = 3000;
        in.rasterS = 1000;
        in.powerPercent = 50;
        in.box = {e.x, e.y, e.w, e.h};
        in.grid = grid;
        return in;
    }

    // The machine's scan-offset table: `shift` mm for reverse lines at every speed.
    void scanShift(double shift) {
        DeviceProfile profile = DeviceProfile::load(store, precisionDeviceType(store));
        profile.scanOn = true;
        profile.scanLaser = 1;
        ScanOffsetRow row;
        row.speed = 50;
        row.shift = shift;
        profile.scan = {row};
        ASSERT_TRUE(profile.save(store, precisionDeviceType(store)));
    }

    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

// The lines after the comments (those starting with ';').
Lines moves(const Lines& lines) {
    Lines out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return !l.starts_with(';'); });
    return out;
}

TEST_F(PhotoRasterTest, RowRunsFollowTheLevels) {
    // 0 is black, 1 white; skipWhite 0.9; levels step by 100 at maxLevel 1000.
    std::vector<double> row{0.0, 0.0, 1.0, 0.5, 0.5, 0.95, 0.0};
    EXPECT_EQ(rowRuns(row, true, 1000, 40, 0.9),
              (std::vector<PhotoRaster::Run>{{0, 1, 1000}, {3, 4, 500}, {6, 6, 1000}}));
    EXPECT_EQ(rowRuns(row, false, 1000, 40, 0.9),
              (std::vector<PhotoRaster::Run>{{6, 6, 1000}, {4, 3, 500}, {1, 0, 1000}}));
    // A pale sample is raised to the lowest level, then to its step.
    EXPECT_EQ(rowRuns(std::vector<double>{0.89}, true, 1000, 40, 0.9),
              (std::vector<PhotoRaster::Run>{{0, 0, 100}}));
    EXPECT_TRUE(rowRuns(std::vector<double>{1.0, 0.92}, true, 1000, 40, 0.9).empty());
}

TEST_F(PhotoRasterTest, RasterRowsAndFallbacks) {
    DesignElement e = photo(10, 2);
    GreyBitmap grid = bitmap(10, std::vector<std::uint8_t>(20, 0));
    Lines lines = emit(store, e, input(e, &grid));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "; image raster photo 10x2 profile=photo");
    EXPECT_EQ(lines[1], "; interval≈0.100mm skipWhite=0.93");
    EXPECT_EQ(lines[2], "G0 X0.050 Y1.500 S0");
    EXPECT_EQ(lines[3], "G1 X9.9500 Y1.5000 S1000 F3000");
    EXPECT_EQ(lines[4], "G0 X9.950 Y0.500 S0");  // the second row runs back
    EXPECT_EQ(sWords(lines), (std::set<std::string>{"S1000"}));

    Lines outline{"; image outline photo",          "G0 X0.000 Y0.000 S0",
                  "G1 X10.0000 Y0.0000 S300 F3000", "G1 X10.0000 Y2.0000 S300 F3000",
                  "G1 X0.0000 Y2.0000 S300 F3000",  "G1 X0.0000 Y0.0000 S300 F3000"};
    GreyBitmap white = bitmap(10, std::vector<std::uint8_t>(20, 255));
    struct Case {
        const char* name;
        DesignElement element;
        const GreyBitmap* grid;
    } cases[] = {{"white picture", e, &white}, {"no grid, no file", e, nullptr}};
    cases[0].element.mode = "engrave";
    DesignElement cut = e;
    cut.mode = "Cut";
    DesignElement noSrc = e;
    noSrc.src = "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(emit(store, c.element, input(c.element, c.grid)), outline);
    }
    EXPECT_EQ(emit(store, cut, input(cut, &grid)), outline);
    EXPECT_EQ(emit(store, noSrc, input(noSrc, &grid)), outline);
}

TEST_F(PhotoRasterTest, AdjustedPictureBurnsTwoLevels) {
    DesignElement e = photo(10, 2);
    ImageAdjust adjust;
    adjust.dither = "threshold";
    e.adjust = adjust;
    GreyBitmap grid = bitmap(10, std::vector<std::uint8_t>(20, 0));
    Lines lines = emit(store, e, input(e, &grid));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "; image adjusted threshold 10x2 interval=0.100mm dpi=254");
    EXPECT_EQ(lines[1], "G0 X0.000 Y1.500 S0");
    EXPECT_EQ(lines[2], "G1 X10.0000 Y1.5000 S1000 F3000");
    EXPECT_EQ(sWords(lines), (std::set<std::string>{"S1000"}));
}

// An owner that closes (the simulation tab, the program) does not wait for the rest of a large
// photo: each way of writing rows looks at the token before its next row.
TEST_F(PhotoRasterTest, ACancelledOwnerEndsTheRasterBeforeItsNextRow) {
    GreyBitmap grid = bitmap(10, std::vector<std::uint8_t>(40, 0));
    DesignElement toned = photo(10, 4);
    DesignElement adjusted = toned;
    adjusted.adjust = ImageAdjust{};
    adjusted.adjust->dither = "threshold";
    struct Case {
        const char* name;
        DesignElement element;
        bool bidirectional;
    };
    const CancelToken cancelled;
    cancelled.cancel();
    const CancelToken live;
    for (const Case& c : {Case{"toned", toned, false}, Case{"both ways", toned, true},
                          Case{"adjusted", adjusted, false}}) {
        SCOPED_TRACE(c.name);
        RasterInput in = input(c.element, &grid);
        in.bidirectional = c.bidirectional;
        const Lines whole = emit(store, c.element, in);
        in.stop = &live;
        EXPECT_EQ(emit(store, c.element, in), whole);
        in.stop = &cancelled;
        EXPECT_THROW(emit(store, c.element, in), CancelledError);
    }
}

TEST_F(PhotoRasterTest, BidirectionalSplitsAtLongGaps) {
    // One row of 10 samples, 1 mm each: black, 2 white, black, 1 white, black, rest white.
    DesignElement e = photo(10, 1);
    GreyBitmap grid = bitmap(10, {0, 255, 255, 0, 255, 0, 255, 255, 255, 255});
    RasterInput in = input(e, &grid);
    in.bidirectional = true;
    Lines lines = emit(store, e, in);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "; scan bidirectional");
    // The 2 mm gap ends the first segment; the 1 mm gap stays as an S0 move inside the second.
    EXPECT_EQ(Lines(lines.begin() + 3, lines.end()),
              (Lines{"G0 X0.000 Y0.500 S0", "G1 X1.0000 Y0.5000 S1000 F3000", "G0 X3.000 Y0.500 S0",
                     "G1 X4.0000 Y0.5000 S1000 F3000", "G1 X5.0000 Y0.5000 S0 F3000",
                     "G1 X6.0000 Y0.5000 S1000 F3000"}));
}

TEST_F(PhotoRasterTest, OverscanLeadsStayOnTheBed) {
    DesignElement e = photo(10, 1);
    e.x = 1;
    GreyBitmap grid = bitmap(10, std::vector<std::uint8_t>(10, 0));
    RasterInput in = input(e, &grid);
    in.overscan = 2;
    in.bedW = 400;
    in.bedH = 400;
    Lines lines = emit(store, e, in);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2], "G0 X0.000 Y0.500 S0");
    EXPECT_EQ(lines[3], "G1 X1.0500 Y0.5000 S0 F3000");
    EXPECT_EQ(lines[4], "G1 X10.9500 Y0.5000 S1000 F3000");
    EXPECT_EQ(lines[5], "G1 X12.9500 Y0.5000 S0 F3000");
}

TEST_F(PhotoRasterTest, TheScanShiftMovesEveryReversedRowOnly) {
    scanShift(0.3);
    DesignElement e = photo(10, 2);
    GreyBitmap grid = bitmap(10, std::vector<std::uint8_t>(20, 0));
    RasterInput in = input(e, &grid);
    // Two-way rows: the second row runs back, shifted by 0.3 mm at both ends.
    in.bidirectional = true;
    EXPECT_EQ(moves(emit(store, e, in)),
              (Lines{"G0 X0.000 Y1.500 S0", "G1 X10.0000 Y1.5000 S1000 F3000",
                     "G0 X10.300 Y0.500 S0", "G1 X0.3000 Y0.5000 S1000 F3000"}));
    // One-way tone rows are never shifted.
    in.bidirectional = false;
    EXPECT_EQ(moves(emit(store, e, in)),
              (Lines{"G0 X0.050 Y1.500 S0", "G1 X9.9500 Y1.5000 S1000 F3000", "G0 X9.950 Y0.500 S0",
                     "G1 X0.0500 Y0.5000 S1000 F3000"}));
    // An adjusted picture shifts its reversed rows with or without two-way scanning.
    e.adjust = ImageAdjust{};
    EXPECT_EQ(moves(emit(store, e, in)),
              (Lines{"G0 X0.000 Y1.500 S0", "G1 X10.0000 Y1.5000 S1000 F3000",
                     "G0 X10.300 Y0.500 S0", "G1 X0.3000 Y0.5000 S1000 F3000"}));
}

TEST_F(PhotoRasterTest, TheStartSideIsTheEndNearerTheHead) {
    DesignElement e = photo(10, 2);
    GreyBitmap grid = bitmap(10, std::vector<std::uint8_t>(20, 0));
    const Lines fromLeft{"G0 X0.000 Y1.500 S0", "G1 X10.0000 Y1.5000 S1000 F3000",
                         "G0 X10.000 Y0.500 S0", "G1 X0.0000 Y0.5000 S1000 F3000"};
    const Lines fromRight{"G0 X10.000 Y1.500 S0", "G1 X0.0000 Y1.5000 S1000 F3000",
                          "G0 X0.000 Y0.500 S0", "G1 X10.0000 Y0.5000 S1000 F3000"};
    struct Case {
        const char* name;
        bool adjusted;
        double curX;
        const Lines* expected;
    } cases[] = {
        {"head at the left", false, 0, &fromLeft},
        {"head at the right", false, 20, &fromRight},
        {"head in the middle stays left", false, 5, &fromLeft},
        {"adjusted, head at the left", true, -5, &fromLeft},
        {"adjusted, head at the right", true, 12, &fromRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement element = e;
        if (c.adjusted) {
            element.adjust = ImageAdjust{};
        }
        RasterInput in = input(element, &grid);
        in.bidirectional = true;
        in.curX = c.curX;
        in.curY = 2;
        EXPECT_EQ(moves(emit(store, element, in)), *c.expected);
    }

    // The first row with something to burn decides, by its own dark span, and starts at the
    // nearer end though it is an odd row.
    GreyBitmap lowerRight = bitmap(10, {255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  //
                                        255, 255, 255, 255, 255, 255, 0,   0,   0,   0});
    RasterInput in = input(e, &lowerRight);
    in.bidirectional = true;
    in.curX = 7;
    in.curY = 0.5;
    EXPECT_EQ(moves(emit(store, e, in)),
              (Lines{"G0 X6.000 Y0.500 S0", "G1 X10.0000 Y0.5000 S1000 F3000"}));
    // An adjusted picture judges by the row's whole width: the right end is nearer here.
    DesignElement adjusted = e;
    adjusted.adjust = ImageAdjust{};
    in.curX = 12;
    EXPECT_EQ(moves(emit(store, adjusted, in)),
              (Lines{"G0 X10.000 Y0.500 S0", "G1 X6.0000 Y0.5000 S1000 F3000"}));
}

TEST_F(PhotoRasterTest, TurnedAndMirroredPicturesMapEveryRow) {
    // Left half black: the burn runs from 0.05 to 4.95 mm along the single row at y 0.5.
    DesignElement e = photo(10, 1);
    GreyBitmap grid = bitmap(10, {0, 0, 0, 0, 0, 255, 255, 255, 255, 255});
    struct Case {
        const char* name;
        bool flipH;
        bool flipV;
        double rotation;
        Lines expected;
    } cases[] = {
        {"as drawn", false, false, 0, {"G0 X0.050 Y0.500 S0", "G1 X4.9500 Y0.5000 S1000 F3000"}},
        {"mirrored left to right",
         true,
         false,
         0,
         {"G0 X9.950 Y0.500 S0", "G1 X5.0500 Y0.5000 S1000 F3000"}},
        {"mirrored top to bottom",
         false,
         true,
         0,
         {"G0 X0.050 Y0.500 S0", "G1 X4.9500 Y0.5000 S1000 F3000"}},
        {"turned 90 degrees",
         false,
         false,
         90,
         {"G0 X5.000 Y-4.450 S0", "G1 X5.0000 Y0.4500 S1000 F3000"}},
        {"turned 180 degrees",
         false,
         false,
         180,
         {"G0 X9.950 Y0.500 S0", "G1 X5.0500 Y0.5000 S1000 F3000"}},
        {"mirrored, then turned 90 degrees",
         true,
         false,
         90,
         {"G0 X5.000 Y5.450 S0", "G1 X5.0000 Y0.5500 S1000 F3000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement element = e;
        element.flipH = c.flipH;
        element.flipV = c.flipV;
        element.rotation = c.rotation;
        EXPECT_EQ(moves(emit(store, element, input(element, &grid))), c.expected);
    }

    // Two rows turned a quarter: the rows become columns, the second one running back.
    DesignElement tall = photo(10, 2);
    tall.rotation = 90;
    GreyBitmap black = bitmap(10, std::vector<std::uint8_t>(20, 0));
    EXPECT_EQ(moves(emit(store, tall, input(tall, &black))),
              (Lines{"G0 X4.500 Y-3.950 S0", "G1 X4.5000 Y5.9500 S1000 F3000",
                     "G0 X5.500 Y5.950 S0", "G1 X5.5000 Y-3.9500 S1000 F3000"}));
}

TEST_F(PhotoRasterTest, GreyLevelsKeepTheMinimumPower) {
    // Tone rows, ten steps of 100 at maxLevel 1000: a pale sample is raised to the minimum
    // power, then rounded to its step (1 when that rounds to nothing).
    struct ToneCase {
        const char* name;
        double value;
        std::int64_t minLevel;
        std::int64_t level;
    } tones[] = {
        {"black", 0.0, 40, 1000},
        {"mid grey", 0.5, 40, 500},
        {"rounded up", 0.34, 40, 700},
        {"pale, raised to 60", 0.97, 60, 100},
        {"pale without a minimum", 0.97, 0, 1},
        {"white enough to skip", 0.99, 60, 0},
    };
    for (const ToneCase& c : tones) {
        SCOPED_TRACE(c.name);
        const std::vector<PhotoRaster::Run> runs =
            rowRuns(std::vector<double>{c.value}, true, 1000, c.minLevel, 0.98);
        if (c.level == 0) {
            EXPECT_TRUE(runs.empty());
        } else {
            EXPECT_EQ(runs, (std::vector<PhotoRaster::Run>{{0, 0, c.level}}));
        }
    }

    // An adjusted grey picture, twenty steps of 50: the minimum power (4 % of 1000) holds for
    // the palest grey that still burns.
    DesignElement e = photo(5, 1);
    e.adjust = ImageAdjust{};
    GreyBitmap grid = bitmap(5, {0, 128, 248, 249, 250});
    Lines lines = moves(emit(store, e, input(e, &grid)));
    EXPECT_EQ(lines, (Lines{"G0 X0.000 Y0.500 S0", "G1 X1.0000 Y0.5000 S1000 F3000",
                            "G1 X2.0000 Y0.5000 S500 F3000", "G1 X3.0000 Y0.5000 S50 F3000",
                            "G1 X4.0000 Y0.5000 S40 F3000"}));
}

TEST_F(PhotoRasterTest, ALongRasterIsCutAtThreeMillionLines) {
    // Every other sample black: each black sample is one run of a travel and a burn.
    const int cols = 2000;
    const int rows = 1600;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(cols) * rows);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = i % 2 == 0 ? 0 : 255;
    }
    GreyBitmap grid = bitmap(cols, bytes);
    DesignElement e = photo(200, 160);
    const std::string warning = "; warn: image raster truncated at 3,000,000 lines";

    // Run by run: two comments and two lines a run; the check follows every run.
    Lines lines = emit(store, e, input(e, &grid));
    EXPECT_EQ(lines.size(), 3'000'003u);
    EXPECT_EQ(lines.back(), warning);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("G1 "));
    lines = {};

    // Two-way: a row is one segment of a travel and 1999 runs; the check follows every row.
    RasterInput in = input(e, &grid);
    in.bidirectional = true;
    lines = emit(store, e, in);
    const std::size_t perRow = 2000;
    const std::size_t fullRows = (3'000'000 - 3) / perRow + 1;
    EXPECT_EQ(lines.size(), 3 + fullRows * perRow + 1);
    EXPECT_EQ(lines.back(), warning);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), 1);
}

}  // namespace
}  // namespace pelkor::Gcode::PhotoRaster
