// selection_edits_test.cpp - The selection edits' common rule, text setters and text re-fits.
#include <gtest/gtest.h>

#include <functional>

#include "desktop_model/workspace_fixture.h"
#include "geometry/text/text_measure.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

using SelectionEdits = WorkspaceTest;

// The text laid out in its box, as the program keeps it.
DesignElement laidOutText(std::string id, double x, double y, std::string text) {
    // Running the element through textBoxOrigin gives it a box that already fits its text. Later
    // size and edge checks then measure the edit under test and not a first layout.
    return Gcode::textBoxOrigin(textAt(std::move(id), x, y, std::move(text)));
}

TEST_F(SelectionEdits, NothingSelectedDoesNothing) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10), laidOutText("el_t", 0, 50, "T")});
    int notices = 0;
    // Connected after the project is open, so notices from opening it are not counted.
    Connection c = w.changed().connect([&](WsChange) { ++notices; });
    const Project before = active();
    // The edits run one after another on the same workspace with an empty selection. None may
    // record a step, send a notice or alter the project, including those whose callback would
    // change an element if it were reached.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"move", [&] { w.moveSelection(true, 1, 1); }},
        {"align",
         [&] {
             w.alignSelection(true, "left", {0, 0, 10, 10});
         }},
        {"shift",
         [&] {
             w.shiftSelectionByMap(true, {{"el_a", 3}}, true);
         }},
        {"resize",
         [&] {
             w.resizeSelection(true, true, {0, 0, 5, 5}, [](DesignElement&, bool, const Rect&) {});
         }},
        {"double",
         [&] { w.setSelectionDouble(true, 3, [](DesignElement& e, double v) { e.x = v; }); }},
        {"flag",
         [&] { w.setSelectionFlag(true, true, [](DesignElement& e, bool v) { e.fill = v; }); }},
        {"font", [&] { w.setSelectionFont(true, "serif", std::nullopt); }},
        {"text", [&] { w.setSelectionText(true, "new"); }},
        {"spacing", [&] { w.setVSpace8(true); }},
        {"simple", [&] { w.editSelectedSimple(true, [](Project&, const IdSet&) {}); }},
        {"rotate", [&] { w.rotateSelection(true, 90); }},
    };
    for (const auto& [name, run] : edits) {
        SCOPED_TRACE(name);
        run();
        EXPECT_TRUE(w.undoStack().empty());
        EXPECT_EQ(notices, 0);
        EXPECT_EQ(active(), before);
    }
}

TEST_F(SelectionEdits, LockedElementsStayWhereTheyAre) {
    DesignElement locked = rectAt("el_l", 50, 50, 10, 10);
    locked.locked = true;
    MacWS& w =
        openWithElements({rectAt("el_a", 0, 0, 10, 10), locked, rectAt("el_o", 80, 0, 5, 5)});
    // Of the two selected elements only the unlocked one moves, and the unselected "el_o" stays
    // put. The whole call still counts as one step.
    w.setSel({"el_a", "el_l"});
    w.moveSelection(true, 5, -2);
    EXPECT_EQ(element("el_a").x, 5);
    EXPECT_EQ(element("el_a").y, -2);
    EXPECT_EQ(element("el_l").x, 50);
    EXPECT_EQ(element("el_o").x, 80);
    EXPECT_EQ(w.undoStack().size(), 1u);

    // Only locked elements selected: the edit still runs and records its step.
    w.setSel({"el_l"});
    w.moveSelection(true, 5, 5);
    EXPECT_EQ(element("el_l").x, 50);
    EXPECT_EQ(w.undoStack().size(), 2u);
}

TEST_F(SelectionEdits, WhileATextIsOpenEditsRecordNothingAndRefitTheText) {
    MacWS& w =
        openWithElements({laidOutText("el_t", 10, 60, "Hello"), rectAt("el_r", 0, 0, 10, 10)});
    w.setSel({"el_t", "el_r"});
    // The open text edit carries its own anchor: 50 is the x position and 80 the top edge that the
    // text must hold while it is open.
    w.setTextEdit(MacWS::TextEdit{"el_t", false, 50, 80, std::nullopt});
    // The rectangle moves from 0 to 10 as usual, but the open text does not end at 10 + 10 = 20.
    // It is fitted again to the anchor, so x is 50 and y + h is 80. No undo step is recorded while
    // the text edit is open.
    w.moveSelection(true, 10, 0);
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_EQ(element("el_r").x, 10);
    const DesignElement& t = element("el_t");
    const Gcode::TextSize size = Gcode::measureText(t);
    EXPECT_EQ(t.x, 50);
    // The box is as wide as the measured text, but never narrower than 4.
    EXPECT_DOUBLE_EQ(t.w, std::max(size.width, 4.0));
    EXPECT_DOUBLE_EQ(t.y + t.h, 80);
}

TEST_F(SelectionEdits, HorizontalAlignmentMiddleMeansCentred) {
    MacWS& w = openWithElements({laidOutText("el_t", 10, 60, "Hello")});
    w.setSel({"el_t"});
    w.setSelectionAlignX(true, "left");
    EXPECT_EQ(element("el_t").alignX, "left");
    // Centred is stored as an absent value, not as the word "middle". Code that reads alignX must
    // therefore treat nullopt as centred.
    w.setSelectionAlignX(true, "middle");
    EXPECT_EQ(element("el_t").alignX, std::nullopt);
}

TEST_F(SelectionEdits, ATinyTextGetsAFourMillimetreBox) {
    DesignElement t = textAt("el_t", 10, 60, ".");
    // At font size 1 a comma measures less than 4 in both directions, so both sides of the box end
    // at the lower limit.
    t.fontSize = 1;
    MacWS& w = openWithElements({t});
    w.setSel({"el_t"});
    // The text is replaced, not merely selected, because setting the text is what triggers the new
    // fit.
    w.setSelectionText(true, ",");
    EXPECT_EQ(element("el_t").w, 4);
    EXPECT_EQ(element("el_t").h, 4);
}

TEST_F(SelectionEdits, NewTextKeepsTheTopEdgeAndUpdatesTheTemplate) {
    DesignElement t = laidOutText("el_t", 10, 60, "One");
    // With a variable text present, the new wording has to reach both text and templateText, or
    // the two would disagree.
    t.vt = VarText{};
    t.vt->templateText = "One";
    // The y axis points up, so the top edge is y + h. When three lines replace one, h grows and y
    // must drop by the same amount to hold that edge.
    const double top = t.y + t.h;
    MacWS& w = openWithElements({t});
    w.setSel({"el_t"});
    w.setSelectionText(true, "One\nTwo\nThree");
    const DesignElement& after = element("el_t");
    EXPECT_EQ(after.text, "One\nTwo\nThree");
    EXPECT_EQ(after.vt->templateText, "One\nTwo\nThree");
    EXPECT_EQ(after.x, t.x);
    EXPECT_GT(after.h, t.h);
    EXPECT_DOUBLE_EQ(after.y + after.h, top);
}

TEST_F(SelectionEdits, GrowingLineSpacingKeepsTheAlignedEdge) {
    struct Case {
        const char* name;
        std::optional<std::string> alignY;
        double kept;  // share of the height that stays put: 1 top, 0 bottom, 0.5 middle
    };
    const Case cases[] = {
        {"top", "top", 1},
        {"bottom", "bottom", 0},
        {"middle", std::nullopt, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement t = textAt("el_t", 10, 60, "A\nB\nC");
        t.alignY = c.alignY;
        // The vertical alignment is set before this layout, so the starting box already follows it
        // and the comparison below is fair.
        t = Gcode::textBoxOrigin(t);
        MacWS& w = openWithElements({t});
        w.setSel({"el_t"});
        w.setVSpace8(true);
        const DesignElement& after = element("el_t");
        EXPECT_EQ(after.vSpace, 8);
        // Asking for clear growth catches an edit that stores the new spacing but does not lay the
        // text out again.
        EXPECT_GT(after.h, t.h + 10);
        // y + h * kept picks the edge or line that must not move: with 1 it is the top, with 0 the
        // bottom and with 0.5 the middle. The tolerance allows for rounding in the layout.
        EXPECT_NEAR(after.y + after.h * c.kept, t.y + t.h * c.kept, 1e-9);
    }
}

TEST_F(SelectionEdits, SpacingResetsAndAlignmentSetters) {
    DesignElement t = laidOutText("el_t", 10, 60, "A\nB");
    t.hSpace = 3;
    t.alignX = "right";
    MacWS& w = openWithElements({t});
    w.setSel({"el_t"});
    // Setting a vertical alignment also writes a line spacing of 2, although the test gave the
    // text none.
    w.setSelectionAlignY(true, "top");
    EXPECT_EQ(element("el_t").alignY, "top");
    EXPECT_EQ(element("el_t").vSpace, 2);
    w.setHSpace1(true);
    EXPECT_EQ(element("el_t").hSpace, 1);
    // The reset goes beyond the two spacings and clears both alignments as well, including the
    // "right" set at the start. Alignment, letter spacing and reset make the three steps counted
    // below.
    w.resetTextSpacing(true);
    const DesignElement& after = element("el_t");
    EXPECT_EQ(after.hSpace, std::nullopt);
    EXPECT_EQ(after.vSpace, std::nullopt);
    EXPECT_EQ(after.alignX, std::nullopt);
    EXPECT_EQ(after.alignY, std::nullopt);
    EXPECT_EQ(w.undoStack().size(), 3u);
}

TEST_F(SelectionEdits, OnlyTextsTakeAFont) {
    DesignElement code = rectAt("el_code", 0, 0, 20, 20);
    code.type = "barcode";
    code.fontFamily = "qr";
    MacWS& w = openWithElements({laidOutText("el_t", 10, 60, "Wide text"), code});
    w.setSel({"el_t", "el_code"});
    // A copy, not a reference, since the edit changes the element inside the project and the old
    // box is needed afterwards.
    const DesignElement before = element("el_t");
    w.setSelectionFont(true, "mono", "Bold");
    // The barcode is selected too and has a font family of its own, "qr". Comparing the whole
    // element shows that the font edit passes it over completely.
    EXPECT_EQ(element("el_code"), code);
    EXPECT_EQ(element("el_t").fontFamily, "mono");
    EXPECT_EQ(element("el_t").fontFace, "Bold");
    EXPECT_NE(element("el_t").w, before.w);  // laid out again in the new font
    // The text has no horizontal alignment set, so the new width spreads evenly around the old
    // centre.
    EXPECT_NEAR(element("el_t").x + element("el_t").w / 2, before.x + before.w / 2, 1e-9);
}

TEST_F(SelectionEdits, BodiesSeeTheSelectionAndTheValue) {
    MacWS& w = openWithElements({rectAt("el_a", 0, 0, 10, 10), rectAt("el_b", 0, 0, 10, 10)});
    w.setSel({"el_b"});
    IdSet seen;
    double value = 0;
    // The body receives exactly the selected ids and the value passed in. It changes nothing in
    // the project, yet the call still records one step.
    w.editSelectedDouble(true, 2.5, [&](Project&, const IdSet& ids, double v) {
        seen = ids;
        value = v;
    });
    EXPECT_EQ(seen, (IdSet{"el_b"}));
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(w.undoStack().size(), 1u);
}

TEST_F(SelectionEdits, TheTextToolSettingsGoIntoNewText) {
    MacWS& w = makeWorkspace();
    w.setTextFamily("serif");
    w.setTextFace("Italic");
    w.setTextSize(30);
    w.setTextBold(true);
    // The element starts with the defaults of textAt, and the tool settings overwrite them. Italic
    // was never switched on, so it must stay false while bold becomes true.
    DesignElement e = textAt("el_t", 0, 0, "x");
    w.applyTextToolSettings(e);
    EXPECT_EQ(e.fontFamily, "serif");
    EXPECT_EQ(e.fontFace, "Italic");
    EXPECT_EQ(e.fontSize, 30);
    EXPECT_TRUE(e.bold);
    EXPECT_FALSE(e.italic);
}

}  // namespace
}  // namespace pelkor
