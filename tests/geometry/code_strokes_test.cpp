// code_strokes_test.cpp - QR and Code 128 symbols as module grids and engraving strokes.
#include "geometry/text/code_strokes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkor {
namespace {

std::size_t darkCount(const ModuleGrid& grid) {
    std::size_t n = 0;
    for (auto d : grid.dark) {
        n += d;
    }
    return n;
}

// The dark runs of the bar code's row: (first column, width).
std::vector<std::pair<int, int>> bars(const ModuleGrid& grid) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < grid.width;) {
        if (!grid.at(0, i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < grid.width && grid.at(0, j)) {
            ++j;
        }
        out.emplace_back(i, j - i);
        i = j;
    }
    return out;
}

TEST(QrCode, ModuleGridWithQuietZoneAndFinders) {
    std::optional<ModuleGrid> grid = qrModuleGrid("PELKOR");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->width, 21 + 2 * kQrQuietModules);  // version 1
    EXPECT_EQ(grid->height, grid->width);
    int q = kQrQuietModules;
    EXPECT_TRUE(qrFinderPatternAt(q, q, *grid));                     // bottom left
    EXPECT_TRUE(qrFinderPatternAt(grid->height - q - 7, q, *grid));  // top left
    EXPECT_FALSE(qrFinderPatternAt(0, 0, *grid));                    // quiet zone
    EXPECT_FALSE(qrFinderPatternAt(grid->height - 6, 0, *grid));     // would cross the edge
    EXPECT_FALSE(qrFinderPatternAt(-1, 0, *grid));
    EXPECT_FALSE(qrModuleGrid("\xff\xfe"));
}

TEST(QrCode, OrientationReversesRowsWhenTheFinderIsOnTop) {
    // A 7-wide grid of 9 rows with one finder square in rows 2 … 8.
    ModuleGrid grid{.width = 7, .height = 9, .dark = std::vector<std::uint8_t>(63, 0)};
    auto set = [&](int r, int c) { grid.dark[static_cast<std::size_t>(r * 7 + c)] = 1; };
    for (int k = 0; k < 7; ++k) {
        set(2, k);
        set(8, k);
        set(2 + k, 0);
        set(2 + k, 6);
    }
    set(5, 3);
    EXPECT_TRUE(qrFinderPatternAt(2, 0, grid));
    ModuleGrid turned = grid;
    orientQrModules(turned);
    EXPECT_TRUE(qrFinderPatternAt(0, 0, turned));
    EXPECT_TRUE(turned.at(3, 3));
    orientQrModules(turned);  // already at (0, 0): unchanged
    EXPECT_TRUE(qrFinderPatternAt(0, 0, turned));
}

TEST(QrCode, StrokesPerModuleAndSizeClamps) {
    std::optional<ModuleGrid> grid = qrModuleGrid("PELKOR");
    ASSERT_TRUE(grid);
    const double w = grid->width;
    struct Case {
        const char* name;
        double size;
        double module;
    };
    const Case cases[] = {
        {"below the smallest module", 5, 0.55},
        {"in range", 20, 20 / w},
        {"above the largest module", 100, 2.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<CodeStrokes> strokes = qrCodePaths("PELKOR", c.size);
        ASSERT_TRUE(strokes);
        EXPECT_DOUBLE_EQ(strokes->width, w * c.module);
        EXPECT_DOUBLE_EQ(strokes->height, w * c.module);
        ASSERT_EQ(strokes->points.size(), 6 * darkCount(*grid));
        // Each module: three left-to-right strokes at 1/6, 1/2 and 5/6 of its height.
        const auto& p = strokes->points;
        double m = c.module;
        double y0 = p[0].y - m / 6;
        EXPECT_NEAR(p[1].x - p[0].x, m, 1e-12);
        EXPECT_DOUBLE_EQ(p[0].y, p[1].y);
        EXPECT_NEAR(p[2].y - y0, m / 2, 1e-9);
        EXPECT_NEAR(p[4].y - y0, 5 * m / 6, 1e-9);
        EXPECT_FALSE(p[0].ix.has_value());
    }
}

TEST(Code128, SymbolValues) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> values;
    };
    const Case cases[] = {
        {"code set B", "PELKOR", {104, 48, 37, 44, 43, 47, 50, 35, 106}},
        {"digits in code set C", "123456", {105, 12, 34, 56, 44, 106}},
        {"trailing digits switch to C", "A12345", {104, 33, 17, 99, 23, 45, 64, 106}},
        {"short digit run stays in B", "A12B", {104, 33, 17, 18, 34, 52, 106}},
        {"control character by shift", "A\tB", {104, 33, 98, 73, 34, 70, 106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::vector<int>> values = code128Values(c.text);
        ASSERT_TRUE(values);
        EXPECT_EQ(*values, c.values);
    }
    EXPECT_FALSE(code128Values(""));
    EXPECT_FALSE(
        code128Values("Gr\xc3\xb6\xc3\x9f"
                      "e"));
    EXPECT_FALSE(
        code128Paths("Gr\xc3\xb6\xc3\x9f"
                     "e",
                     50));
}

TEST(Code128, BarsAndStrokes) {
    std::optional<ModuleGrid> grid = code128ModuleGrid("PELKOR");
    ASSERT_TRUE(grid);
    // Quiet zones, 8 symbols of 11 modules and the stop of 13.
    EXPECT_EQ(grid->width, 2 * kCode128QuietModules + 8 * 11 + 13);
    std::vector<std::pair<int, int>> runs = bars(*grid);
    EXPECT_EQ(runs.size(), 8u * 3 + 4);
    EXPECT_EQ(runs.front().first, kCode128QuietModules);
    EXPECT_EQ(runs.back().first + runs.back().second, grid->width - kCode128QuietModules);

    // At 100 mm the module is capped at 0.5 mm and bars at 18 mm: a bar of k modules spans
    // k · 0.5 + 0.001 mm and gets a stroke every 0.35 mm of it.
    std::optional<CodeStrokes> wide = code128Paths("PELKOR", 100);
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(wide->width, 0.5 * grid->width);
    EXPECT_EQ(wide->height, 18);
    const int strokesPerWidth[] = {0, 2, 3, 5, 6};
    std::size_t expected = 0;
    for (auto [first, w] : runs) {
        expected += static_cast<std::size_t>(strokesPerWidth[w]);
    }
    ASSERT_EQ(wide->points.size(), 2 * expected);
    EXPECT_EQ(wide->points[0].x, kCode128QuietModules * 0.5);
    EXPECT_EQ(wide->points[0].y, 0);
    EXPECT_EQ(wide->points[1].y, 18);

    // At 20 mm the module rises to 0.18 mm and the bars to 8 mm; one-module bars get one stroke.
    std::optional<CodeStrokes> narrow = code128Paths("PELKOR", 20);
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->height, 8);
    EXPECT_DOUBLE_EQ(narrow->width, 0.18 * grid->width);
    const int narrowPerWidth[] = {0, 1, 2, 2, 3};
    expected = 0;
    for (auto [first, w] : runs) {
        expected += static_cast<std::size_t>(narrowPerWidth[w]);
    }
    EXPECT_EQ(narrow->points.size(), 2 * expected);
}

}  // namespace
}  // namespace pelkor
