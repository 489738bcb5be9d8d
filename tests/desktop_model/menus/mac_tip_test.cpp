// mac_tip_test.cpp - Hover tips: the table, the 500/60/120 ms timing on virtual time and the
// card's place.
#include <gtest/gtest.h>

#include "desktop/model/menus/key_label.h"
#include "desktop/model/menus/mac_tip.h"
#include "i18n/mac_i18n.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Checks the hover tips: the shortcut and text table, the delays before a card appears, changes or
// goes, and where the card is placed. tip() makes a card with a title, a rectangle to point at and
// a flag for placing it beside that rectangle. The timing test drives one MacTip on a virtual
// executor, so each delay is tested to the millisecond without real waiting.
MacTipInfo tip(std::string title, Rect rect = {10, 10, 30, 20}, bool side = false) {
    return {std::move(title), "", "", rect, side};
}

TEST(MacTip, TableRowsAndLinuxShortcuts) {
    EXPECT_EQ(macTipShortcut("t.polygon"), "Ctrl+Alt+6");
    EXPECT_EQ(macTipShortcut("t.ellipse"), "Ctrl+Alt+5");
    EXPECT_EQ(macTipShortcut("redo"), "Ctrl+Shift+Z");
    EXPECT_EQ(macTipShortcut("delete"), "Backspace");
    // An id with a row but no shortcut and an id with no row both give an empty string;
    // macTipRow() is what tells them apart.
    EXPECT_EQ(macTipShortcut("t.trim"), "");
    EXPECT_EQ(macTipShortcut("nothing"), "");
    EXPECT_EQ(macTipText("nothing"), "");
    EXPECT_NE(macTipRow("t.adjustImg"), nullptr);
    const MacTipRow* trim = macTipRow("t.trim");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->zh, "点击线段，剪掉到最近交点的部分");
    EXPECT_EQ(trim->en, "Click a segment to cut it back to the nearest intersections");
    EXPECT_EQ(linuxKeyText("⌥⌘`"), "Ctrl+Alt+`");
    // The control sign turns into Meta and the command sign into Ctrl, in the order they are
    // written.
    EXPECT_EQ(linuxKeyText("⌃⌘H"), "Meta+Ctrl+H");
    EXPECT_EQ(linuxKeyText(""), "");
}

TEST(MacTip, ShowsAfter500SwitchesAfter60HidesAfter120) {
    VirtualExecutor executor;
    MacTip t(executor);
    t.hover(true, tip("Rect"));
    executor.advance(400ms);
    EXPECT_FALSE(t.info());
    t.hover(false, tip("Rect"));  // left after 400 ms: nothing ever shows
    executor.advance(1000ms);
    EXPECT_FALSE(t.info());

    t.hover(true, tip("Rect"));
    // Stops one millisecond short of the limit, then steps over it, so a delay of 499 or 501 ms
    // would fail.
    executor.advance(499ms);
    EXPECT_FALSE(t.info());
    executor.advance(1ms);
    ASSERT_TRUE(t.info());
    EXPECT_EQ(t.info()->title, "Rect");

    // Straight to the next control: the card changes after 60 ms, never disappearing.
    t.hover(false, tip("Rect"));
    // No time passes between leaving and entering, so the pending hide must give way to the
    // switch.
    t.hover(true, tip("Text"));
    executor.advance(59ms);
    ASSERT_TRUE(t.info());
    EXPECT_EQ(t.info()->title, "Rect");
    executor.advance(1ms);
    EXPECT_EQ(t.info()->title, "Text");

    t.hover(false, tip("Text"));
    executor.advance(119ms);
    EXPECT_TRUE(t.info());
    executor.advance(1ms);
    EXPECT_FALSE(t.info());
}

TEST(MacTip, PlacementCases) {
    const ViewSize area{800, 600};
    struct Case {
        const char* name;
        MacTipInfo info;
        ViewSize card;
        Point centre;
    };
    // Sizes are x, y, width, height. Below: 10 + 20 + a gap of 6 + half the card's 40 gives 56.
    // Near the bottom 580 + 6 + 40 passes 600, so the card goes above: 560 - 6 - 20 = 534. Beside:
    // 60 + 8 + 100 = 168. Cards stay 4 from the edges: 600 - 4 - 20 = 576, 4 + 150 = 154 and 800 -
    // 4 - 150 = 646.
    const Case cases[] = {
        {"below", tip("a", {100, 10, 40, 20}), {100, 40}, {120, 56}},
        {"above near the bottom", tip("a", {100, 560, 40, 20}), {100, 40}, {120, 534}},
        {"beside", tip("a", {0, 100, 60, 40}, true), {200, 40}, {168, 120}},
        {"beside pulled up", tip("a", {0, 570, 60, 30}, true), {200, 40}, {168, 576}},
        {"kept inside on the left", tip("a", {0, 10, 20, 20}), {300, 40}, {154, 56}},
        {"kept inside on the right", tip("a", {780, 10, 20, 20}), {300, 40}, {646, 56}},
    };
    for (const Case& c : cases) {
        const Point p = macTipPlacement(c.info, c.card, area);
        EXPECT_DOUBLE_EQ(p.x, c.centre.x) << c.name;
        EXPECT_DOUBLE_EQ(p.y, c.centre.y) << c.name;
    }
}

}  // namespace
}  // namespace pelkor
