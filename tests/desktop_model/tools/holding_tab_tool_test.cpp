// holding_tab_tool_test.cpp - Holding tabs: placing them by count and spacing, the Tabs dialog's
// clamps and its remove, and the tabs tool's click, drag, hover and Delete through the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/store/app_store.h"
#include "desktop/model/tools/holding_tab_tool.h"
#include "desktop/model/tools/tabs_dialog.h"
#include "desktop_model/tools_pointer_fixture.h"
#include "gcode/check/word_value.h"
#include "gcode/emit/move_emitters.h"
#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"

namespace pelkor {
namespace {

using test::anchor;
using test::rectAt;

// A 40 mm square with a 20 mm square hole: contour 0 the outer one (160 mm), 1 the hole (80 mm).
DesignElement ring(std::string id) {
    DesignElement e = rectAt(std::move(id), 0, 0, 40, 40);
    e.type = "path";
    // These paths replace the rectangle's outline, and their order matters to the tabs. The whole
    // part of a tab position is the contour's index and the rest is the fraction of its length:
    // 0.25 is a quarter of the way round the outer square, 1.25 a quarter of the way round the
    // hole.
    e.paths = std::vector<std::vector<PointF>>{
        {anchor(0, 0), anchor(40, 0), anchor(40, 40), anchor(0, 40)},
        {anchor(10, 10), anchor(30, 10), anchor(30, 30), anchor(10, 30)}};
    return e;
}

void expectPositions(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A fatal check in a helper leaves only the helper, so the calling test goes on; here it keeps
    // the loop from reading past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << i;
    }
}

DesignElement lineOf(std::string id, double length) {
    return test::polylineOf(std::move(id), {anchor(0, 0), anchor(length, 0)});
}

class TabsTest : public test::ToolsPointerTest {
  protected:
    // Dialog settings over the defaults.
    ToolsShown settings(const std::function<void(ToolsShown&)>& change) const {
        ToolsShown s;
        change(s);
        return s;
    }
    std::vector<double> tabsOf(const std::string& id) const {
        // A missing list and an empty one look alike through this helper. Tests that need the
        // difference look at element(id).tabs itself.
        return element(id).tabs.value_or(std::vector<double>{});
    }
};

TEST_F(TabsTest, CountAndSpacingPlaceTabsInEqualParts) {
    openTools({rectAt("r", 0, 0, 100, 50)});
    Project p = active();
    EXPECT_EQ(elementTabPositions(p, {"r"}, settings([](ToolsShown&) {})), 4u);
    // Tabs sit at the middles of equal parts, 0.125, 0.375, 0.625 and 0.875, each multiplied by
    // 0.999999. The tolerance of 1e-12 is tight enough to notice if that factor is dropped.
    expectPositions(*p.elements[0].tabs, {0.124999875, 0.374999625, 0.624999375, 0.874999125});
    EXPECT_EQ(p.elements[0].tabWidth, 0.5);

    // In spacing mode the count is the length of 300 divided by the spacing and rounded, with at
    // least one tab: 50 gives 6, 120 gives 2.5 and so 3, and 2000 gives 0.15, raised to 1. A
    // spacing below 1 counts as 1, hence 300 tabs for both 0 and 0.5.
    const struct {
        const char* mode;
        double count;
        double spacing;
        std::size_t tabs;
    } cases[] = {{"spacing", 4, 50, 6},  {"spacing", 4, 0, 300},  {"spacing", 4, 0.5, 300},
                 {"spacing", 4, 120, 3}, {"spacing", 4, 2000, 1}, {"count", 1, 50, 1},
                 {"count", 2.5, 50, 3}};  // halves away from zero
    for (const auto& c : cases) {
        Project q = active();
        const ToolsShown s = settings([&](ToolsShown& t) {
            t.tbMode = c.mode;
            t.tbCount = c.count;
            t.tbSpacing = c.spacing;
        });
        EXPECT_EQ(elementTabPositions(q, {"r"}, s), c.tabs) << c.mode << " " << c.spacing;
        EXPECT_EQ(q.elements[0].tabs->size(), c.tabs);
        // A position of 1.0 or more would name the next contour, so even the last of 300 tabs has
        // to stay below it.
        EXPECT_LT(q.elements[0].tabs->back(), 1.0);
    }
}

TEST_F(TabsTest, OnlyContoursLongerThanThreeWidthsGetTabs) {
    openTools({lineOf("short", 1.5), lineOf("long", 1.6)});
    Project p = active();
    const ToolsShown bySpacing = settings([](ToolsShown& s) { s.tbMode = "spacing"; });
    // The returned number counts placed tabs, not shapes visited: the short line takes part but
    // adds nothing.
    EXPECT_EQ(elementTabPositions(p, {"short", "long"}, bySpacing), 1u);
    EXPECT_FALSE(p.elements[0].tabs) << "1.5 mm is not more than 3 × 0.5 mm";
    EXPECT_EQ(p.elements[0].tabWidth, 0.5) << "the width is set all the same";
    ASSERT_TRUE(p.elements[1].tabs);
    expectPositions(*p.elements[1].tabs, {0.4999995});
}

TEST_F(TabsTest, KeepingTheOldTabsDoublesThemAndSkipInnerSparesTheHole) {
    MacWS& w = openTools({ring("ring")});
    w.setSel({"ring"});
    tools->update([](ToolsShown& s) {
        s.tbCount = 2;
        s.tbClear = false;
    });
    addTabs(w, tools->shown());
    EXPECT_EQ(store->flash(), "Added 4 tabs");
    // The second run computes the same places again. With the old tabs kept, each position appears
    // twice, in sorted order, and no duplicates are removed.
    addTabs(w, tools->shown());
    expectPositions(tabsOf("ring"), {0.24999975, 0.24999975, 0.74999925, 0.74999925, 1.24999975,
                                     1.24999975, 1.74999925, 1.74999925});
    EXPECT_EQ(w.undoStack().size(), 2u);

    tools->update([](ToolsShown& s) {
        s.tbClear = true;
        s.tbSkipInner = true;
    });
    // Clearing covers every contour, the spared hole included: all eight old tabs go and only the
    // outer contour gets new ones. The message counts the tabs placed by this run, not those
    // removed.
    addTabs(w, tools->shown());
    expectPositions(tabsOf("ring"), {0.24999975, 0.74999925});
    EXPECT_EQ(store->flash(), "Added 2 tabs");
}

// With nothing selected the command stops with a message and adds no undo step. A selected image
// is accepted but left wholly unchanged, its tab width included, unlike a contour that is merely
// too short.
TEST_F(TabsTest, ImagesGetNoTabsAndAnEmptySelectionIsRefused) {
    MacWS& w = openTools({test::imageAt("photo", 0, 0, 50, 50)});
    addTabs(w, tools->shown());
    EXPECT_EQ(store->flash(), "Select shapes first");
    EXPECT_TRUE(w.undoStack().empty());

    w.setSel({"photo"});
    const DesignElement before = element("photo");
    addTabs(w, tools->shown());
    EXPECT_EQ(store->flash(), "Added 0 tabs");
    EXPECT_EQ(element("photo"), before);
}

TEST_F(TabsTest, TheDialogClampsItsNumbersAndRemovesTheSelectionsTabs) {
    MacWS& w = openTools({rectAt("r", 0, 0, 100, 50), rectAt("other", 0, 100, 10, 10)});
    w.setSel({"r"});
    // The count is held to 1 to 100, the spacing to 1 to 2000 and the width to 0.05 to 20. NaN
    // ends at the lower limit instead of passing through the comparisons.
    const struct {
        double count, spacing, width;
        double count2, spacing2, width2;
    } cases[] = {{0, 0.5, 0.01, 1, 1, 0.05},
                 {500, 5000, 25, 100, 2000, 20},
                 {std::nan(""), std::nan(""), std::nan(""), 1, 1, 0.05},
                 {7, 30, 1.5, 7, 30, 1.5}};
    for (const auto& c : cases) {
        tools->update([&](ToolsShown& s) {
            s.dialog = "tabs";
            s.tbCount = c.count;
            s.tbSpacing = c.spacing;
            s.tbWidth = c.width;
        });
        applyTabsDialog(w, *tools);
        EXPECT_EQ(tools->shown().tbCount, c.count2);
        EXPECT_EQ(tools->shown().tbSpacing, c.spacing2);
        EXPECT_EQ(tools->shown().tbWidth, c.width2);
        EXPECT_FALSE(tools->shown().dialog);
        // Each pass replaces the tabs of the pass before, because clearing is on by default. The
        // contour of 300 is longer than three of the widest tabs, 60, so no case loses its tabs to
        // the length rule.
        EXPECT_EQ(tabsOf("r").size(), static_cast<std::size_t>(c.count2));
        EXPECT_EQ(element("r").tabWidth, c.width2);
    }

    w.editElementTabs(false, "other", [](std::vector<double>& t) { t = {0.5}; });
    tools->update([](ToolsShown& s) { s.dialog = "tabs"; });
    // The undo steps are counted here because the passes above have added their own; only the
    // removal may add one more.
    const std::size_t steps = w.undoStack().size();
    removeTabsDialog(w, *tools);
    EXPECT_FALSE(element("r").tabs);
    EXPECT_EQ(element("r").tabWidth, 1.5) << "the width stays";
    EXPECT_EQ(tabsOf("other"), std::vector<double>{0.5}) << "not selected";
    EXPECT_EQ(w.undoStack().size(), steps + 1);
    EXPECT_FALSE(tools->shown().dialog);
}

TEST_F(TabsTest, AClickAddsATabAndAClickOnItRemovesItWithOneUndoStepEach) {
    MacWS& w = openTools({rectAt("r", 0, 0, 100, 50)});
    w.setTool("tabs");
    pointer->simulateClick(v(50, 1));  // 1 mm above the bottom edge
    ASSERT_EQ(tabsOf("r").size(), 1u);
    // The click snaps to the bottom edge, 50 along a perimeter of 300. A tab placed by hand keeps
    // its exact fraction, without the factor that tabs placed by count have.
    EXPECT_NEAR(tabsOf("r")[0], 50.0 / 300, 1e-12);
    EXPECT_EQ(element("r").tabWidth, 0.5);
    EXPECT_EQ(tools->shown().tabSel, (TabRef{"r", tabsOf("r")[0]}));
    EXPECT_EQ(w.undoStack().size(), 1u);

    // This lands about 1.4 from the tab at (50, 0), near enough to count as a click on it, so the
    // tab is removed and no second one is added beside it.
    pointer->simulateClick(v(51, -1));
    EXPECT_TRUE(element("r").tabs);
    EXPECT_TRUE(tabsOf("r").empty()) << "an emptied list stays as an empty list";
    EXPECT_FALSE(tools->shown().tabSel);
    EXPECT_EQ(store->flash(), "Tab removed");
    ASSERT_EQ(w.undoStack().size(), 2u);
    w.undo();
    EXPECT_EQ(tabsOf("r").size(), 1u);
}

TEST_F(TabsTest, DraggingATabCarriesItToTheOtherContourOfARing) {
    MacWS& w = openTools({ring("ring")});
    // On the outer contour of 160, 0.125 is the point (20, 0), where the drag begins, and 0.625 is
    // (20, 40), which must not move.
    w.editElementTabs(false, "ring", [](std::vector<double>& t) { t = {0.125, 0.625}; });
    w.setTool("tabs");
    pointer->simulateDrag(5, v(20, 1), v(9, 20));  // from the outer bottom to the hole's left
    // The nearest spot to (9, 20) is (10, 20) on the hole. That is 70 of its 80 along, or 0.875,
    // and contour 1 makes it 1.875. The list is kept sorted, so the dragged tab moves to the
    // second place and the selection has to follow its new value.
    expectPositions(tabsOf("ring"), {0.625, 1.875});
    EXPECT_EQ(tools->shown().tabSel, (TabRef{"ring", tabsOf("ring")[1]}));
    EXPECT_FALSE(tools->scratch().tabGrab);
    // The five moves of the drag share one undo step, and undoing it restores both positions
    // exactly.
    ASSERT_EQ(w.undoStack().size(), 1u);
    w.undo();
    EXPECT_EQ(tabsOf("ring"), (std::vector<double>{0.125, 0.625}));
}

TEST_F(TabsTest, APressOnEmptyCanvasClearsTheSelectedTabAndDeleteRemovesIt) {
    MacWS& w = openTools({rectAt("r", 0, 0, 100, 50), test::imageAt("photo", 0, 100, 50, 50)});
    w.setTool("tabs");
    pointer->simulateClick(v(50, 1));
    ASSERT_TRUE(tools->shown().tabSel);
    pointer->simulateClick(v(200, 180));
    EXPECT_FALSE(tools->shown().tabSel);
    pointer->simulateClick(v(25, 100));  // an image's edge takes no tab
    EXPECT_FALSE(element("photo").tabs);
    EXPECT_EQ(w.undoStack().size(), 1u);

    w.setSel({"r"});
    // 1/6 is the tab placed by the first click, so the reference is a valid one. Only the change
    // of tool and back can make the deletion below find nothing.
    tools->update([](ToolsShown& s) { s.tabSel = TabRef{"r", 1.0 / 6}; });
    w.setTool("select");
    w.setTool("tabs");
    EXPECT_FALSE(tools->deleteSelectedTab()) << "leaving the tool forgot the tab";
    tools->update([&](ToolsShown& s) { s.tabSel = TabRef{"r", tabsOf("r")[0]}; });
    // Both the shape and its tab are selected here, and the tab takes precedence. Removing the
    // last one this way leaves no list at all, whereas the click that removes a tab leaves an
    // empty list.
    w.deleteSelection();
    EXPECT_FALSE(element("r").tabs) << "an emptied list is stored as none";
    EXPECT_EQ(active().elements.size(), 2u) << "Delete took the tab, not the shape";
    EXPECT_FALSE(tools->shown().tabSel);
    EXPECT_EQ(w.undoStack().size(), 2u);
}

TEST_F(TabsTest, HoverShowsTheTabOrTheSpotAndChangesNoData) {
    DesignElement turned = rectAt("turned", 200, 0, 40, 10);
    turned.rotation = 90;  // spans x 215 to 225 and y -15 to 25
    MacWS& w = openTools({rectAt("r", 0, 0, 100, 50), turned});
    // 125 of 300 is 100 along the bottom and 25 up the right side, the point (100, 25). The first
    // case hovers at (99, 26), where the nearest outline spot would be (100, 26), so the result
    // shows that a tab close by wins over the bare outline.
    w.editElementTabs(false, "r", [](std::vector<double>& t) { t = {125.0 / 300}; });
    w.setTool("tabs");
    const Project before = active();
    const struct {
        Point at;
        std::optional<Point> hover;
    } cases[] = {{{99, 26}, Point{100, 25}},     // near the tab at half the perimeter
                 {{40, 2}, Point{40, 0}},        // an outline spot
                 {{225.5, 20}, Point{225, 20}},  // the turned shape's edge
                 {{50, 25}, std::nullopt}};      // inside, away from the edges
    for (const auto& c : cases) {
        tools->updateTabHover(c.at);
        ASSERT_EQ(tools->shown().tabHover.has_value(), c.hover.has_value()) << c.at.x;
        if (c.hover) {
            EXPECT_NEAR(tools->shown().tabHover->x, c.hover->x, 1e-9);
            EXPECT_NEAR(tools->shown().tabHover->y, c.hover->y, 1e-9);
        }
    }
    // The comparison covers the whole project, so a hover that stored a tab or a width would be
    // noticed even without an undo step.
    EXPECT_EQ(active(), before);
    EXPECT_TRUE(w.undoStack().empty());
}

// Tab drags take their snapshot through the capped history.
TEST_F(TabsTest, TabDragsKeepTheHistoryWithinItsLimit) {
    MacWS& w = openTools({rectAt("r", 0, 0, 100, 50)});
    w.editElementTabs(false, "r", [](std::vector<double>& t) { t = {1.0 / 6}; });
    w.setTool("tabs");
    // The drags go back and forth between x 50 and 60, each starting where the last one left the
    // tab, so every one moves it and takes a snapshot. There must be more drags than kUndoLimit,
    // or the cap would not be reached.
    for (int i = 0; i < 210; ++i) {
        const double x = 50 + (i % 2 == 0 ? 10 : 0);
        pointer->simulateDrag(2, v(i % 2 == 0 ? 50 : 60, 0), v(x, 0));
    }
    EXPECT_EQ(w.undoStack().size(), MacWS::kUndoLimit);
    EXPECT_EQ(tabsOf("r").size(), 1u);
}

// The G-code leaves each gap that cutTabs gives the canvas: the cut pieces end and start where
// the gaps do, and no burning move crosses a gap.
TEST_F(TabsTest, TheWriterLeavesTheGapsWhereTheCanvasShowsThem) {
    DesignElement r = rectAt("r", 10, 20, 100, 50);
    r.mode = "cut";
    Project p;
    p.elements = {r};
    // The four tabs of width 2 lie at about 37.5, 112.5, 187.5 and 262.5 along the perimeter of
    // 300, well away from the corners, so each gap is a straight stretch.
    ASSERT_EQ(elementTabPositions(p, {"r"}, settings([](ToolsShown& s) { s.tbWidth = 2; })), 4u);
    const DesignElement& tabbed = p.elements[0];

    const VectorOps::Contour outline = VectorOps::outline(tabbed).at(0);
    const std::vector<double> fractions = *tabbed.tabs;  // all on contour 0
    // cutTabs takes fractions of one contour. The stored positions can be passed as they are only
    // because their whole part is 0.
    const std::vector<std::vector<Point>> gaps =
        VectorOps::cutTabs(outline.pts, outline.closed, fractions, *tabbed.tabWidth).tabs;
    ASSERT_EQ(gaps.size(), 4u);

    std::vector<std::vector<Point>> pieces;
    for (const std::string& line :
         Gcode::tabbedOutlineMoves(tabbed, 800, 600, 1000, false, false)) {
        const std::optional<double> x = Gcode::wordValue('X', line);
        const std::optional<double> y = Gcode::wordValue('Y', line);
        // A G0 with both coordinates begins a piece and each G1 with both extends it; other lines
        // are passed over. The reading relies on moves that carry X and Y together.
        if (line.starts_with("G0 ") && x && y) {
            pieces.push_back({{*x, *y}});
        } else if (line.starts_with("G1 ") && x && y && !pieces.empty()) {
            pieces.back().push_back({*x, *y});
        }
    }
    // Four gaps in a closed outline leave four pieces. A closed contour that was split at its
    // starting point would give five.
    ASSERT_EQ(pieces.size(), 4u);
    // The coordinates have been through G-code text, so they are compared to within 0.001 and not
    // exactly.
    const auto near = [](Point a, Point b) { return distance(a, b) < 1e-3; };
    for (const std::vector<Point>& gap : gaps) {
        EXPECT_NEAR(VectorOps::contourLength(gap), 2, 1e-9);
        // A piece ends where the gap starts and the next begins where it ends.
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const auto& piece) {
            return near(piece.back(), gap.front());
        }));
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), [&](const auto& piece) {
            return near(piece.front(), gap.back());
        }));
        const Point middle = lerp(gap.front(), gap.back(), 0.5);
        for (const std::vector<Point>& piece : pieces) {
            for (std::size_t i = 1; i < piece.size(); ++i) {
                // The middle of a gap of 2 is 1 away from both of its ends. A burning move across
                // the gap would pass at distance 0, so a limit of 0.5 tells the two apart with
                // room for rounding.
                EXPECT_GT(distanceToSegment(middle, piece[i - 1], piece[i]), 0.5);
            }
        }
    }
}

}  // namespace
}  // namespace pelkor
