// arrange_test.cpp - Arrangement options, rotated bounds, units with inner objects, selections.
#include <gtest/gtest.h>

#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/bars/arrange_units.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::anchor;
using test::ellipseAt;
using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

using Arrange = WorkspaceTest;

// The cases check three things: the arrangement options and their storage, the grouping of
// elements into units that move together, and the split of a selection into moving units and
// obstacles. Option and selection cases run on the workspace fixture, while the unit and bounds
// cases work on plain element lists and need no store. This helper strips units down to their ids
// and keeps the order of units and of ids within them, so a comparison also fails when only the
// order changes. Boxes are compared apart from the ids, with a tolerance.
std::vector<std::vector<std::string>> unitIds(const std::vector<MacArrange::Unit>& units) {
    std::vector<std::vector<std::string>> out;
    for (const MacArrange::Unit& u : units) {
        out.push_back(u.ids);
    }
    return out;
}

// Turned boxes come out of sines and cosines, so exact equality would fail on rounding. Each side
// is its own non-fatal check: a failure names the side that is off and the rest still run.
void expectRectNear(const Rect& a, const Rect& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.width, b.width, tolerance);
    EXPECT_NEAR(a.height, b.height, tolerance);
}

TEST_F(Arrange, OptionsStartFromTheirDefaultsAndAreStored) {
    EXPECT_TRUE(arrange.moveAsGroup());
    EXPECT_EQ(arrange.padding(), 0);
    EXPECT_EQ(arrange.edgeBuffer(), 0);
    EXPECT_TRUE(arrange.lockInner());
    EXPECT_TRUE(arrange.lockRotation());
    EXPECT_FALSE(arrange.showBar());
    EXPECT_FALSE(arrange.previewInline());

    // Seven setters below bring a new value and count once each; the eighth call repeats one and
    // must not raise the count.
    int notices = 0;
    Connection c = arrange.changed().connect([&] { ++notices; });
    arrange.setMoveAsGroup(false);
    arrange.setPadding(2.5);
    arrange.setEdgeBuffer(-1);
    arrange.setLockInner(false);
    arrange.setLockRotation(false);
    arrange.setShowBar(true);
    arrange.setPreviewInline(true);
    arrange.setLockRotation(false);  // unchanged: no notice, still written
    EXPECT_EQ(notices, 7);
    EXPECT_EQ(kv.getBool("arr.rotLock"), false);

    // A second object over the same key-value store stands for the next start: what it reports can
    // only come from stored values or defaults.
    MacArrange again(kv);
    EXPECT_FALSE(again.moveAsGroup());
    EXPECT_EQ(again.padding(), 2.5);
    EXPECT_EQ(again.edgeBuffer(), -1);
    EXPECT_FALSE(again.lockInner());
    EXPECT_FALSE(again.lockRotation());
    // Both were set to true above, yet a new object starts with false: these two options last no
    // longer than the object, unlike the five before them.
    EXPECT_FALSE(again.showBar());
    EXPECT_FALSE(again.previewInline());
}

// Each stored value would change the result if it were converted: 0 and "false" would turn a true
// default off, "3" and true would give a padding or buffer other than 0. Getting the defaults
// therefore shows that the type is checked on reading.
TEST_F(Arrange, StoredValuesOfAnotherTypeGiveTheDefaults) {
    kv.setInt("arr.group", 0);
    kv.setString("arr.inner", "false");
    kv.setString("arr.padding", "3");
    kv.setBool("arr.buffer", true);
    kv.setInt("arr.rotLock", 0);
    MacArrange a(kv);
    EXPECT_TRUE(a.moveAsGroup());
    EXPECT_TRUE(a.lockInner());
    EXPECT_EQ(a.padding(), 0);
    EXPECT_EQ(a.edgeBuffer(), 0);
    EXPECT_TRUE(a.lockRotation());
    // An integer does count as a number for the padding, so 4 is taken where the text "3" was not.
    kv.setInt("arr.padding", 4);
    EXPECT_EQ(MacArrange(kv).padding(), 4);
}

// The items are asked for without passing a language, so they follow the open store's setting. The
// second call after the edit shows that titles are built per call and not kept from the first.
TEST_F(Arrange, MenuItemsInTheStoreLanguage) {
    openWith({});
    std::vector<MacArrange::Item> items = MacArrange::menuItems();
    ASSERT_EQ(items.size(), 5u);
    std::vector<std::string> ids;
    for (const auto& item : items) {
        ids.push_back(item.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"left", "right", "top", "bottom", "pack"}));
    EXPECT_EQ(items[0].title, "Move to Left Edge");
    EXPECT_EQ(items[3].detail, items[0].detail);
    EXPECT_EQ(items[4].title, "Pack Selected Objects");
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    EXPECT_EQ(MacArrange::menuItems()[2].title, "移到上边缘");
}

TEST(RotatedBounds, ShapesByTheirOutlineOthersByTheirTurnedBox) {
    DesignElement r = rectAt("el_r", 0, 0, 40, 10);
    r.rotation = 90;
    // The 40 × 10 shape turns about its centre (20, 5). At 90 degrees it is 10 wide and 40 high,
    // so it starts at 20 - 5 = 15 and 5 - 20 = -15.
    expectRectNear(elementsRotatedBounds(r), {15, -15, 10, 40});

    DesignElement img = rectAt("el_i", 0, 0, 40, 10);
    img.type = "image";
    img.rotation = 90;
    expectRectNear(elementsRotatedBounds(img), {15, -15, 10, 40});
    img.rotation = 0;
    expectRectNear(elementsRotatedBounds(img), {0, 0, 40, 10});
}

TEST(ArrangeUnits, AGroupIsOneUnitWhateverTheOptions) {
    DesignElement a = rectAt("el_a", 0, 0, 10, 10);
    DesignElement b = rectAt("el_b", 50, 20, 10, 10);
    a.groupId = "grp_1";
    b.groupId = "grp_1";
    // The group's members stand on both sides of el_c on purpose: the unit takes the place of its
    // first member, and el_c follows it.
    const std::vector<DesignElement> elements = {a, rectAt("el_c", 100, 0, 5, 5), b};
    for (bool lockInner : {false, true}) {
        SCOPED_TRACE(lockInner);
        auto units = arrangeUnitsForEdgeMove(elements, lockInner);
        EXPECT_EQ(unitIds(units),
                  (std::vector<std::vector<std::string>>{{"el_a", "el_b"}, {"el_c"}}));
        // The unit's box is the union of its members: x from 0 to 60, y from 0 to 30. Its centre,
        // (30, 15), is what both members get below.
        expectRectNear(units[0].box, {0, 0, 60, 30});
    }
    const auto centres = groupCentresById(elements, true);
    EXPECT_EQ(centres.at("el_a"), (Point{30, 15}));
    EXPECT_EQ(centres.at("el_b"), (Point{30, 15}));
    EXPECT_EQ(centres.at("el_c"), (Point{102.5, 2.5}));
}

TEST(ArrangeUnits, InnerObjects) {
    using Units = std::vector<std::vector<std::string>>;
    DesignElement frame;
    frame.id = "el_path";
    frame.type = "path";
    frame.paths = std::vector<std::vector<PointF>>{
        {anchor(0, 0), anchor(100, 0), anchor(100, 100), anchor(0, 100)}};
    DesignElement bigText = textAt("el_big_text", 0, 0, "W");
    bigText.fontSize = 120;
    // Turned by 45 degrees, its box grows to about 14.14 a side, while its corners stay 7.07 from
    // the centre. The ring of 14.5 has a radius of 7.25, so the outline alone would fit, but its
    // area of about 165 is less than the box's 200 and the two stay apart. The ring of 30 is large
    // enough.
    DesignElement diamond = rectAt("el_diamond", 95, -5, 10, 10);  // centre (100, 0)
    diamond.rotation = 45;

    struct Case {
        const char* name;
        std::vector<DesignElement> elements;
        bool lockInner;
        Units units;
    };
    // Expected ids follow the element list, not the nesting: in the nested case the smallest
    // object comes first because it is listed first.
    const Case cases[] = {
        {"a circle inside a square joins it",
         {rectAt("el_sq", 0, 0, 100, 100), ellipseAt("el_c", 40, 40, 20, 20)},
         true,
         {{"el_sq", "el_c"}}},
        {"without the lock it is its own unit",
         {rectAt("el_sq", 0, 0, 100, 100), ellipseAt("el_c", 40, 40, 20, 20)},
         false,
         {{"el_sq"}, {"el_c"}}},
        {"a circle across the edge stays apart",
         {rectAt("el_sq", 0, 0, 100, 100), ellipseAt("el_c", 90, 40, 20, 20)},
         true,
         {{"el_sq"}, {"el_c"}}},
        {"a text inside a closed path joins it",
         {frame, textAt("el_t", 30, 40, "Hi")},
         true,
         {{"el_path", "el_t"}}},
        {"a text is never a container",
         {bigText, rectAt("el_dot", 20, 20, 2, 2)},
         true,
         {{"el_big_text"}, {"el_dot"}}},
        {"nested: the smallest container, all three in one unit",
         {ellipseAt("el_small", 50, 50, 10, 10), rectAt("el_mid", 20, 20, 100, 100),
          rectAt("el_big", 0, 0, 200, 200)},
         true,
         {{"el_small", "el_mid", "el_big"}}},
        {"a container smaller than the turned box is never joined",
         {ellipseAt("el_ring", 92.75, -7.25, 14.5, 14.5), diamond},
         true,
         {{"el_ring"}, {"el_diamond"}}},
        {"a large enough container is",
         {ellipseAt("el_ring", 85, -15, 30, 30), diamond},
         true,
         {{"el_ring", "el_diamond"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unitIds(arrangeUnitsForEdgeMove(c.elements, c.lockInner)), c.units);
    }
}

// One member inside the frame is enough to bring in its whole group, as a group must not be torn
// apart. The joint box then reaches beyond the frame, to el_b's right edge at 205.
TEST(ArrangeUnits, AWholeGroupJoinsItsContainer) {
    DesignElement a = rectAt("el_a", 10, 10, 5, 5);
    DesignElement b = rectAt("el_b", 200, 10, 5, 5);  // outside the frame
    a.groupId = "grp_1";
    b.groupId = "grp_1";
    const std::vector<DesignElement> elements = {rectAt("el_frame", 0, 0, 50, 50), a, b};
    auto units = arrangeUnitsForEdgeMove(elements, true);
    EXPECT_EQ(unitIds(units),
              (std::vector<std::vector<std::string>>{{"el_frame", "el_a", "el_b"}}));
    expectRectNear(units[0].box, {0, 0, 205, 50});
}

TEST_F(Arrange, TheSelectionMovesAndTheRestBlocks) {
    DesignElement locked = rectAt("el_locked", 50, 0, 10, 10);
    locked.locked = true;
    DesignElement hidden = rectAt("el_hidden", 100, 0, 10, 10);
    hidden.visible = false;
    MacWS& w = openWithElements(
        {rectAt("el_a", 0, 0, 10, 10), locked, hidden, rectAt("el_other", 150, 0, 10, 10)});
    // The locked element is selected too, but it stays where it is and so counts among the
    // obstacles. The hidden one at x = 100 neither moves nor blocks.
    w.setSel({"el_a", "el_locked"});
    std::optional<ArrangeSelection> s = arrangeSelection(w);
    ASSERT_TRUE(s.has_value());
    ASSERT_EQ(s->moving.size(), 1u);
    EXPECT_EQ(s->moving[0].id, "el_a");
    ASSERT_EQ(s->obstacles.size(), 2u);
    expectRectNear(s->obstacles[0], {50, 0, 10, 10});
    expectRectNear(s->obstacles[1], {150, 0, 10, 10});
    EXPECT_EQ(store->flash(), std::nullopt);

    // With only a locked element selected nothing can move, so the result is empty and the user
    // gets a message; the successful call above left none.
    w.setSel({"el_locked"});
    EXPECT_FALSE(arrangeSelection(w).has_value());
    EXPECT_EQ(store->flash(), "Select shapes first");
}

TEST_F(Arrange, WithoutAStoreNothingIsArrangedOrShown) {
    MacWS& w = makeWorkspace();
    w.setSel({"el_a"});
    EXPECT_FALSE(arrangeSelection(w).has_value());
    macFlash(w, "请先选择图形", "Select shapes first");  // no store: nothing to show it in
}

TEST_F(Arrange, OffsetsBelowTheThresholdMoveNothing) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10), rectAt("el_b", 20, 0, 10, 10)});
    // The pairs are offsets by id, not positions. When all of them are negligible the call returns
    // false and leaves no undo step; one real offset, such as el_b's 4, is enough for a single
    // step.
    EXPECT_FALSE(applyArrangeFrames(w, {{"el_a", {1e-10, -1e-10}}}));
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_TRUE(applyArrangeFrames(w, {{"el_a", {1e-10, 0}}, {"el_b", {0, 4}}}));
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_EQ(element("el_b").y, 4);
}

}  // namespace
}  // namespace pelkor
