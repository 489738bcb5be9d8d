// text_editor_pointer_test.cpp - The canvas pointer while a text is open for editing, with the
// real editing tools: presses in the editor's box keep the edit, others commit it, and the
// pointer shows the I-beam over the box.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/model/select/handle_cursor.h"
#include "desktop_model/tools_pointer_fixture.h"
#include "geometry/text/text_measure.h"

namespace pelkor {
namespace {

class TextEditorPointerTest : public test::ToolsPointerTest {
  protected:
    // "Engrave" turned by 90°, open for editing: its editor box stands upright on the screen.
    void openTurnedText() {
        DesignElement t = test::textAt("t", 60, 60, "Engrave");
        t.fontSize = 12;
        t.rotation = 90;
        Gcode::refitTextBox(t);
        openTools({t, test::rectAt("r", 200, 20, 20, 20)});
        ws->beginTextEdit("t");
        ASSERT_TRUE(ws->textEdit());
        const DesignElement e = element("t");
        centre = v(e.x + e.w / 2, e.y + e.h / 2);
        length = e.w * ws->scale();
    }

    Point centre;
    double length = 0;  // the text's length on the screen
};

TEST_F(TextEditorPointerTest, PressesInTheBoxKeepTheEditAndTheBoxShowsTheIBeam) {
    openTurnedText();
    struct Case {
        const char* where;
        Point offset;  // view points from the text's centre
        bool inside;
    };
    // Turned upright, the text runs along the screen's vertical: its far end is inside the box,
    // the same distance sideways is not.
    const double along = length / 2 - 2;
    for (const Case c :
         {Case{"centre", {0, 0}, true}, Case{"far end", {0, -along}, true},
          Case{"near end", {0, along}, true}, Case{"sideways", {along + 60, 0}, false}}) {
        pointer->hover(centre + c.offset);
        EXPECT_EQ(pointer->cursorName() == "text", c.inside) << c.where;
        EXPECT_EQ(tools->insideTextEditor(centre + c.offset), c.inside) << c.where;
    }
    EXPECT_EQ(cursorShapeOf("text"), CursorShape::IBeam);

    pointer->simulateClick(centre + Point{0, -along});
    EXPECT_TRUE(ws->textEdit()) << "a click in the box places the caret, the edit stays open";
    EXPECT_TRUE(ws->sel().empty() || ws->sel() == IdSet{"t"});

    pointer->simulateClick(v(210, 30));
    EXPECT_FALSE(ws->textEdit()) << "a click outside commits";
    EXPECT_FALSE(ws->sel().contains("r")) << "and does nothing else";
    pointer->hover(centre);
    EXPECT_NE(pointer->cursorName(), "text") << "no editor, no I-beam";
}

}  // namespace
}  // namespace pelkor
