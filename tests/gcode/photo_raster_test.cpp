// photo_raster_test.cpp - Photo rows: power levels, runs, gap splits, leads and the outline
// fallback.
#include "gcode/photo_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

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

}  // namespace
}  // namespace pelkor::Gcode::PhotoRaster
