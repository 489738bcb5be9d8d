// text_dialog_test.cpp - The Edit Text sheet's OK and Cancel on a real workspace.
#include <gtest/gtest.h>

#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/tools/text_dialog.h"
#include "desktop_model/workspace_fixture.h"
#include "geometry/text/text_measure.h"

namespace pelkor::test {
namespace {

class TextDialogTest : public WorkspaceTest {
  protected:
    // A text element "t" of "Hi" with its box measured, at x 20 and y 30, and the dialog open
    // on it as the canvas's double click leaves it.
    TextDialog& openOn(std::optional<VarText> vt = std::nullopt, double fontSize = 10) {
        DesignElement t = textAt("t", 20, 30, "Hi");
        t.vt = std::move(vt);
        t.fontSize = fontSize;
        const Gcode::TextSize size = Gcode::measureText(t);
        t.w = size.width;
        t.h = size.height;
        openWithElements({t, rectAt("r", 0, 0, 5, 5)});
        prefs = std::make_unique<MacPrefs>(kv, *ws);
        ws->setSel({"r"});
        prefs->setTextDialogId("t");
        prefs->setTextDialogDraft(t.vt ? t.vt->templateText : *t.text);
        ws->setSheet("textdlg");
        dialog = std::make_unique<TextDialog>(*prefs, *ws);
        return *dialog;
    }
    void expectClosed() {
        EXPECT_EQ(prefs->textDialogId(), std::nullopt);
        EXPECT_EQ(ws->sheet(), std::nullopt);
    }

    std::unique_ptr<MacPrefs> prefs;
    std::unique_ptr<TextDialog> dialog;
};

TEST_F(TextDialogTest, TwoLinesKeepXAndTheEdgeAtYPlusH) {
    TextDialog& d = openOn();
    const DesignElement before = element("t");
    d.setDraft("Hi\nthere");
    d.commit();
    expectClosed();
    const DesignElement& after = element("t");
    EXPECT_EQ(after.text, "Hi\nthere");
    EXPECT_EQ(after.x, before.x);
    EXPECT_NEAR(after.y + after.h, before.y + before.h, 1e-9);
    EXPECT_GT(after.h, 1.5 * before.h);
    EXPECT_EQ(ws->sel(), IdSet{"t"});

    ASSERT_EQ(ws->undoStack().size(), 1u);
    ws->undo();
    EXPECT_EQ(element("t"), before);
}

TEST_F(TextDialogTest, AnEmptyDraftGivesAFourByFourBox) {
    // An empty line still measures about one character of the font; at 2 mm that is below
    // the 4 mm floor.
    TextDialog& d = openOn(std::nullopt, 2);
    const DesignElement before = element("t");
    d.setDraft("");
    d.commit();
    const DesignElement& after = element("t");
    EXPECT_EQ(after.text, "");
    EXPECT_EQ(after.w, 4);
    EXPECT_EQ(after.h, 4);
    EXPECT_NEAR(after.y + after.h, before.y + before.h, 1e-9);
}

TEST_F(TextDialogTest, VariableTextTakesTheDraftAsTemplate) {
    VarText vt;
    vt.templateText = "No. {n}";
    TextDialog& d = openOn(vt);
    EXPECT_EQ(d.draft(), "No. {n}");
    d.setDraft("Lot {n}");
    d.commit();
    EXPECT_EQ(element("t").text, "Lot {n}");
    ASSERT_TRUE(element("t").vt);
    EXPECT_EQ(element("t").vt->templateText, "Lot {n}");
}

TEST_F(TextDialogTest, CancelWritesNothing) {
    TextDialog& d = openOn();
    const DesignElement before = element("t");
    d.setDraft("changed");
    d.cancel();
    expectClosed();
    EXPECT_EQ(element("t"), before);
    EXPECT_EQ(ws->sel(), IdSet{"r"});
    EXPECT_TRUE(ws->undoStack().empty());
}

TEST_F(TextDialogTest, AnElementGoneMeanwhileChangesNothing) {
    TextDialog& d = openOn();
    prefs->setTextDialogId("gone");
    d.setDraft("x");
    d.commit();
    expectClosed();
    EXPECT_EQ(element("t").text, "Hi");
    EXPECT_EQ(ws->sel(), IdSet{"gone"});
}

}  // namespace
}  // namespace pelkor::test
