// dock_layout_test.cpp - The dock's arithmetic: layer colours and labels, flow placement, the
// lower area's height, tab routing and the strip's choice of layout.
#include <gtest/gtest.h>

#include "desktop/model/dialogs/flow_placement.h"
#include "desktop/model/dock/right_dock.h"
#include "i18n/layer_palette.h"
#include "i18n/mac_i18n.h"

namespace pelkor {
namespace {

// Colours and labels treat an index outside the palette differently. A colour is clamped to the
// nearest end, so 100 gives the colour of 31, while a label is not, so -1 stays "-1".
TEST(LayerPalette, ColoursAreClampedAndLabelsNumberThenName) {
    EXPECT_EQ(layerColorAt(-5), (Rgba{0, 0, 0, 1}));
    EXPECT_EQ(layerColorAt(31), (Rgba{12 / 255.0, 110 / 255.0, 240 / 255.0, 1}));
    EXPECT_EQ(layerColorAt(100), layerColorAt(31));
    EXPECT_EQ(layerColorAt(2), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(layerColorAt(1), (Rgba{0, 0, 1, 1}));
    EXPECT_EQ(layerColorAt(5), (Rgba{1, 128 / 255.0, 0, 1}));

    // Below 30 the label is the index padded to two digits. From 30 on it is T and the index less
    // 29, so 40 gives "T11".
    const std::pair<std::int64_t, const char*> labels[] = {
        {0, "00"},  {7, "07"},  {9, "09"},   {29, "29"},
        {30, "T1"}, {31, "T2"}, {40, "T11"}, {-1, "-1"},
    };
    for (const auto& [index, label] : labels) {
        EXPECT_EQ(layerLabel(index), label) << index;
    }
}

// One set of children laid out in one rectangle. The corners stand in the order of the children
// and in the coordinates of the bounds, so they include the origin of the bounds.
struct FlowCase {
    const char* name;
    std::vector<ViewSize> children;
    double spacing;
    Rect bounds;
    std::vector<Point> corners;
    ViewSize fits;  // for the bounds' width
};

// A child stays in its row while its right edge is at or before that of the bounds. Two children
// of 30 with spacing 2 end at 62, which fits a width of 62 and wraps at 61. The next row starts
// below the tallest child: heights 10 and 30 put the third child at 30 + 2 = 32.
TEST(FlowPlacement, WrapsWhenAChildPassesTheRightEdge) {
    const FlowCase cases[] = {
        {"no children", {}, 4, {0, 0, 100, 50}, {}, {0, 0}},
        {"one row",
         {{10, 5}, {20, 5}, {30, 5}},
         2,
         {0, 0, 100, 50},
         {{0, 0}, {12, 0}, {34, 0}},
         {66, 5}},
        {"exactly reaching the edge stays",
         {{30, 8}, {30, 8}},
         2,
         {0, 0, 62, 50},
         {{0, 0}, {32, 0}},
         {62, 8}},
        {"one point more wraps",
         {{30, 8}, {30, 8}},
         2,
         {0, 0, 61, 50},
         {{0, 0}, {0, 10}},
         {32, 18}},
        {"a first child wider than the bounds overhangs",
         {{150, 10}, {10, 10}},
         2,
         {5, 5, 100, 50},
         {{5, 5}, {5, 17}},
         {100, 22}},
        {"rows of different heights",
         {{40, 10}, {40, 30}, {40, 5}},
         2,
         {0, 0, 90, 80},
         {{0, 0}, {42, 0}, {0, 32}},
         {84, 37}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flowPlacement(c.children, c.spacing, c.bounds), c.corners);
        // The fitted width counts the spacing after the last child but is capped at the offered
        // width. The row of 10, 20 and 30 gives 12 + 22 + 32 = 66, while two children of 30 make
        // 64 and report 62. The height has no spacing after the last row.
        EXPECT_EQ(flowSizeThatFits(c.children, c.spacing, c.bounds.width), c.fits);
    }
    // Unbounded: one row, the spacing after the last child counted.
    EXPECT_EQ(flowSizeThatFits({{40, 10}, {40, 30}}, 2, std::nullopt), (ViewSize{84, 30}));
}

TEST(RightDock, TheLowerAreaGrowsToItsPanelWithinTheDock) {
    struct Case {
        double dockH, laserH, contentH, expected;
    };
    // The panel's height plus 16 competes with the stored height and the larger one wins, up to
    // 640. That is then cut to dockH - 220 and finally raised to 220. For the first row, 300 - 220
    // = 80, so the minimum decides.
    const Case cases[] = {
        {300, 430, 0, 220},     // the minimum wins over dockH - 220
        {1000, 430, 600, 616},  // the measured panel and its margin
        {700, 430, 600, 480},   // never beyond dockH - 220
        {1000, 430, 100, 430},  // the stored height when the panel is smaller
        {1200, 430, 900, 640},  // grown no further than the stored height may be
        {1200, 600, 100, 600},  // the user's own height
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowerAreaHeight(c.dockH, c.laserH, c.contentH), c.expected) << c.dockH;
    }
    // Taller titles and strips than the rules count on: the lower area gives way first, so the
    // upper panel keeps its 150.
    EXPECT_EQ(lowerAreaHeight(700, 430, 600, 160), 390);
    // Here 500 - 160 - 150 leaves 190, so the floor of 220 wins and the upper panel gets less than
    // its 150.
    EXPECT_EQ(lowerAreaHeight(500, 430, 600, 160), 220) << "but never under 220";
}

TEST(RightDock, UnknownTabsShowTheCutsPanelAndSelectNoTab) {
    // The expected titles are English, so the language is pinned before the tabs are built.
    setMacLanguageSource([] { return std::string("en"); });
    const std::vector<DockTab> upper = upperDockTabs();
    ASSERT_EQ(upper.size(), 7u);
    for (const char* old : {"layers", "", "Move", "cuts"}) {
        SCOPED_TRACE(old);
        EXPECT_EQ(upperPanelId(old), "cuts");
        EXPECT_EQ(dockTitle(upper, upperPanelId(old)), "Cuts / Layers");
    }
    // The panel falls back to cuts but the strip does not: an unknown id highlights no tab at all.
    EXPECT_EQ(selectedTabIndex(upper, "layers"), std::nullopt);
    EXPECT_EQ(selectedTabIndex(upper, "Move"), std::nullopt) << "ids compare case-sensitively";
    EXPECT_EQ(selectedTabIndex(upper, "console"), 3u);
    EXPECT_EQ(upperPanelId("vartext"), "vartext");
    EXPECT_EQ(lowerPanelId("library"), "library");
    EXPECT_EQ(lowerPanelId("Library"), "laser");
    EXPECT_EQ(dockTitle(lowerDockTabs(), lowerPanelId("x")), "Laser");

    EXPECT_EQ(upper[2].title, "Job Monitor");
    EXPECT_EQ(upper[2].shortTitle, "Monitor");
    EXPECT_EQ(upper[4].shortTitle, upper[4].title) << "macros has no short title";
    // Titles are looked up when the tabs are built, so the list has to be requested again after
    // the language changes.
    setMacLanguageSource([] { return std::string("zh"); });
    EXPECT_EQ(upperDockTabs()[2].shortTitle, "监控");
    EXPECT_EQ(upperDockTabs()[0].title, "切割 / 层");
    // The source is set for the whole process, so it is taken out again before other tests run.
    setMacLanguageSource(nullptr);
}

TEST(RightDock, TheStripShowsTheFirstLayoutThatFits) {
    // Rows: full 3 × (50 + 16) + 8 = 206, tight 3 × 58 + 8 = 182, short 3 × 28 + 8 = 92.
    const std::vector<double> titles{50, 50, 50};
    const std::vector<double> shorts{20, 20, 20};
    // Each threshold is tried at the width that just fits and at one point less, so a layout is
    // kept when the row fits exactly.
    const std::pair<double, TabStripLayout> cases[] = {
        {400, TabStripLayout::Full},   {206, TabStripLayout::Full},  {205, TabStripLayout::Tight},
        {182, TabStripLayout::Tight},  {181, TabStripLayout::Short}, {92, TabStripLayout::Short},
        {91, TabStripLayout::Wrapped}, {0, TabStripLayout::Wrapped},
    };
    for (const auto& [available, layout] : cases) {
        EXPECT_EQ(chooseTabStripLayout(titles, shorts, available), layout) << available;
    }

    notePanelTabLayout({{"cuts", "Cuts / Layers", "Cuts"}}, TabStripLayout::Short);
    notePanelTabLayout({}, TabStripLayout::Full);
    // Layouts are recorded as numbers, Full as 0, Short as 2 and Wrapped as 3, so renumbering the
    // enumerators breaks these checks.
    EXPECT_EQ(panelTabLayouts().at("cuts"), 2);
    EXPECT_EQ(panelTabLayouts().at(""), 0) << "an empty set is recorded under the empty text";
    notePanelTabLayout({{"cuts", "Cuts / Layers", "Cuts"}}, TabStripLayout::Wrapped);
    EXPECT_EQ(panelTabLayouts().at("cuts"), 3) << "a later layout replaces the entry";
}

}  // namespace
}  // namespace pelkor
