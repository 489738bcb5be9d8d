// text_tool_test.cpp - Typing text on the canvas: begin, update, commit and the undo history.
#include <gtest/gtest.h>

#include "desktop_model/workspace_fixture.h"
#include "geometry/text/text_measure.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Drives a text edit through the workspace: beginning it on an empty spot or an existing element,
// updating it with the typed text and committing it. Updates write straight into the project's
// element, while the open edit keeps its id, its top edge and the original to compare with.
// Beginning takes the undo snapshot, and the commit decides whether that step stays, so the tests
// follow the size of the undo stack through each stage. The edited() helper reads the id from the
// open edit and therefore works only between begin and commit.
class TextTool : public WorkspaceTest {
  protected:
    MacWS& openPlain() {
        MacWS& w = openWithElements({rectAt("r", 0, 0, 10, 10)});
        w.setTool("text");
        return w;
    }
    const DesignElement& edited() const { return element(ws->textEdit()->elId); }
};

TEST_F(TextTool, TypingKeepsTheTopLeftCorner) {
    MacWS& w = openPlain();
    w.beginTextAt({100, 50});
    ASSERT_TRUE(w.textEdit());
    EXPECT_TRUE(w.textEdit()->isNew);
    EXPECT_TRUE(w.fieldFocused());
    EXPECT_EQ(w.sel(), IdSet{w.textEdit()->elId});
    EXPECT_EQ(w.undoStack().size(), 1u);

    // A copy holding one letter gives the height of a single line. The new text's top lies half of
    // that above the clicked y = 50, which centres the first line on the click.
    DesignElement x = edited();
    x.text = "X";
    const double top = 50 + Gcode::measureText(x).height / 2;
    EXPECT_DOUBLE_EQ(w.textEdit()->top, top);
    // A fresh element has its measured size, without the 4 mm minimum.
    const Gcode::TextSize empty = Gcode::measureText(edited());
    EXPECT_DOUBLE_EQ(edited().w, empty.width);
    EXPECT_DOUBLE_EQ(edited().y + edited().h, top);
    EXPECT_TRUE(edited().fill);
    EXPECT_EQ(edited().fontSize, 16);

    w.updateTextEdit("Hello");
    const double oneLine = edited().h;
    w.updateTextEdit("Hello\nWorld");
    // The left edge and the top, y + h, stay put while h grows, so a second line extends the box
    // downwards.
    EXPECT_EQ(edited().x, 100);
    EXPECT_DOUBLE_EQ(edited().y + edited().h, top);
    EXPECT_GT(edited().h, oneLine);
    // Still the one snapshot from the beginning: typing adds no steps, so the undo below takes
    // back the whole text and leaves the rectangle.
    EXPECT_EQ(w.undoStack().size(), 1u);

    // Saved now because the id is gone with the edit once it is committed.
    const std::string id = w.textEdit()->elId;
    w.commitTextEdit();
    EXPECT_FALSE(w.textEdit());
    EXPECT_FALSE(w.fieldFocused());
    EXPECT_EQ(w.tool(), "select");
    EXPECT_EQ(element(id).text, "Hello\nWorld");
    EXPECT_EQ(w.undoStack().size(), 1u);
    w.undo();
    EXPECT_EQ(active().elements.size(), 1u);
}

TEST_F(TextTool, AnAbandonedNewTextLeavesNoTrace) {
    MacWS& w = openPlain();
    w.moveSelection(true, 0, 0);  // no selection: nothing
    w.setSel({"r"});
    // Puts one genuine step on the stack, to show that dropping the abandoned texts' snapshots
    // leaves earlier history in place.
    w.moveSelection(true, 1, 0);
    ASSERT_EQ(w.undoStack().size(), 1u);
    w.beginTextAt({10, 10});
    // Spaces, a line feed and the line separator U+2028 together still count as blank.
    w.updateTextEdit(" \n\u2028 ");
    w.beginTextAt({50, 50});  // commits the first
    // The rectangle and the second text. Had the first one stayed, there would be three elements
    // and three undo steps.
    EXPECT_EQ(active().elements.size(), 2u);
    EXPECT_EQ(w.undoStack().size(), 2u);
    w.commitTextEdit();
    EXPECT_EQ(active().elements.size(), 1u);
    EXPECT_EQ(w.undoStack().size(), 1u);
    EXPECT_TRUE(w.sel().empty());
}

TEST_F(TextTool, ReopeningWithoutAChangeMakesNoUndoStep) {
    DesignElement t = textAt("t", 20, 20, "Word");
    t.w = Gcode::measureText(t).width;
    t.h = Gcode::measureText(t).height;
    MacWS& w = openWithElements({t});
    w.beginTextEdit("t");
    ASSERT_TRUE(w.textEdit());
    EXPECT_FALSE(w.textEdit()->isNew);
    EXPECT_EQ(w.textEdit()->original, t);
    // The snapshot exists while the edit is open; the commit takes it back when the element equals
    // the original.
    EXPECT_EQ(w.undoStack().size(), 1u);
    w.beginTextEdit("t");  // already open: nothing
    EXPECT_EQ(w.undoStack().size(), 1u);
    w.commitTextEdit();
    EXPECT_TRUE(w.undoStack().empty());
    EXPECT_EQ(element("t"), t);
}

// A box larger or smaller than its text draws the text centred in it; typing must not move it.
TEST_F(TextTool, TypingInABoxThatDoesNotFitItsTextKeepsTheTextWhereItIsDrawn) {
    DesignElement t = textAt("t", 70, 100, "PELKOR");
    t.w = 40;
    t.h = 30;
    MacWS& w = openWithElements({t});
    // The box the text really fills, centred in the 40 × 30 one. Its left edge and top are what
    // typing must hold; the extra letter may widen it to the right only.
    const DesignElement before = Gcode::textBoxOrigin(t);

    w.beginTextEdit("t");
    w.updateTextEdit("PELKORX");
    const DesignElement typed = Gcode::textBoxOrigin(element("t"));
    EXPECT_NEAR(typed.x, before.x, 1e-9);
    EXPECT_NEAR(typed.y + typed.h, before.y + before.h, 1e-9);
    EXPECT_GT(typed.w, before.w);
    w.commitTextEdit();
    EXPECT_NEAR(element("t").x, before.x, 1e-9);
    EXPECT_NEAR(element("t").y + element("t").h, before.y + before.h, 1e-9);
    EXPECT_EQ(w.undoStack().size(), 1u);

    // Reopened and closed unchanged: the element stays exactly as it was, with no undo step.
    w.undo();
    ASSERT_EQ(element("t"), t);
    w.beginTextEdit("t");
    // The text changes and returns to what it was. The commit must then restore the original 40 ×
    // 30 box too, not leave one refitted to the text, or the comparison and the empty undo stack
    // would both fail.
    w.updateTextEdit("PELKORX");
    w.updateTextEdit("PELKOR");
    w.commitTextEdit();
    EXPECT_EQ(element("t"), t);
    EXPECT_TRUE(w.undoStack().empty());
}

TEST_F(TextTool, CleaningAndDeletingAnExistingText) {
    MacWS& w = openWithElements({textAt("t", 20, 20, "Word")});
    w.beginTextEdit("t");
    // Trailing spaces and line breaks are cut on commit, while the two leading spaces are kept
    // because they shift the visible text.
    w.updateTextEdit("  Word  \n");
    w.commitTextEdit();
    EXPECT_EQ(element("t").text, "  Word");
    EXPECT_GE(element("t").w, 4);
    EXPECT_GE(element("t").h, 4);
    EXPECT_EQ(w.undoStack().size(), 1u);

    w.beginTextEdit("t");
    w.updateTextEdit("   ");
    w.commitTextEdit();
    EXPECT_TRUE(active().elements.empty());
    // Emptying a text that existed before deletes it but keeps the undo step, unlike a new text
    // left blank, so the undo below can bring it back.
    EXPECT_EQ(w.undoStack().size(), 2u);
    w.undo();
    EXPECT_EQ(element("t").text, "  Word");
}

// The test fonts have no outline for the crab emoji (U+1F980) nor for Chinese.
TEST_F(TextTool, EmojiAreDroppedOnCommitOnly) {
    MacWS& w = openPlain();
    w.beginTextAt({10, 10});
    const std::string id = w.textEdit()->elId;
    w.updateTextEdit("Hi \U0001F980 \u4e2d");
    EXPECT_EQ(element(id).text, "Hi \U0001F980 \u4e2d");
    EXPECT_FALSE(store->flash());
    w.commitTextEdit();
    // Both characters without an outline go, and the spaces left behind them are trimmed as
    // trailing ones, which leaves "Hi".
    EXPECT_EQ(element(id).text, "Hi");
    EXPECT_EQ(store->flash(), "Emoji can't be engraved and were removed");
}

TEST_F(TextTool, VariableTextFollowsTheTypedText) {
    DesignElement t = textAt("t", 20, 20, "A");
    t.vt.emplace();
    MacWS& w = openWithElements({t});
    w.beginTextEdit("t");
    w.updateTextEdit("No {n}");
    // The template is updated with each change of the text, not first at the commit.
    EXPECT_EQ(element("t").vt->templateText, "No {n}");
    w.commitTextEdit();
    EXPECT_EQ(element("t").vt->templateText, "No {n}");
}

TEST_F(TextTool, LockedOrNonTextElementsDoNotOpenButCommitTheOpenEdit) {
    DesignElement locked = textAt("locked", 0, 0, "L");
    locked.locked = true;
    MacWS& w = openWithElements({locked, rectAt("r", 0, 0, 5, 5), textAt("t", 9, 9, "T")});
    w.beginTextEdit("t");
    // The request closes the edit of "t" before it is refused, so afterwards no edit is open at
    // all.
    w.beginTextEdit("locked");
    EXPECT_FALSE(w.textEdit());
    EXPECT_EQ(w.tool(), "select");
    w.beginTextEdit("r");
    EXPECT_FALSE(w.textEdit());
    EXPECT_FALSE(w.fieldFocused());
}

}  // namespace
}  // namespace pelkor
