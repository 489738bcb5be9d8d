// edit_bar_text_test.cpp - The property bar's text section: defaults or the selected text,
// height, styles, distort, spacing clamps, alignment and the variable-text mode.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/bars/edit_bar_text.h"
#include "desktop/model/dock/var_text_edit.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor {
namespace {

using test::rectAt;
using test::textAt;
using test::WorkspaceTest;

// Text bar tests share this fixture. Both pointers are null until openTexts has run, so each test
// calls it first. The menu is declared before the bar built on it, so the bar is destroyed first
// when the fixture goes.
class EditBarTextTest : public WorkspaceTest {
  protected:
    // Opens a project with two texts and selects the given ids. The selection is set once the
    // elements exist, and the menu is made before the bar because the bar's constructor takes it.
    // "t" comes first in the list, which lets a test reach it as elements[0].
    void openTexts(IdSet selection) {
        openWithElements({textAt("t", 20, 20, "Hello World"), textAt("u", 80, 20, "second")});
        ws->setSel(std::move(selection));
        menu = std::make_unique<MacMenu>(kv, *ws, 1920);
        text = std::make_unique<EditBarText>(*ws, *menu);
    }

    std::unique_ptr<MacMenu> menu;
    std::unique_ptr<EditBarText> text;
};

TEST_F(EditBarTextTest, HeightBoldAndFontReachTheTextAndTheDefaults) {
    openTexts({"t"});
    const double width = element("t").w;
    // The typed 1 is raised to 2, and that raised value reaches the element, the workspace default
    // and the stored setting alike. The last argument is true in the calls made with one selected
    // text and false in those made with two.
    text->commitTextHeight(1, true);
    EXPECT_EQ(element("t").fontSize, 2) << "a text is at least 2 mm high";
    EXPECT_EQ(ws->textSize(), 2);
    EXPECT_EQ(kv.getDouble("macText.size"), 2.0);
    EXPECT_LT(element("t").w, width) << "the box is fitted to the smaller text";
    text->setBold(true, true);
    text->setItalic(true, true);
    text->pickFont("serif", std::string("Bold"), true);
    EXPECT_TRUE(element("t").bold && element("t").italic);
    EXPECT_EQ(element("t").fontFamily, "serif");
    EXPECT_EQ(ws->textFamily(), "serif");
    EXPECT_EQ(kv.getString("macText.face"), "Bold");
    // Height, bold, italic and font add up to four undo steps; the changes to the defaults add
    // none of their own.
    EXPECT_EQ(ws->undoStack().size(), 4u);

    // Without a single text only the defaults change.
    ws->setSel({"t", "u"});
    text->commitTextHeight(7, false);
    text->setBold(false, false);
    // Picking a family without a face removes the stored "Bold", so a face of the old family is
    // not kept for the new one.
    text->pickFont("sans", std::nullopt, false);
    EXPECT_EQ(ws->textSize(), 7);
    EXPECT_FALSE(ws->textBold());
    EXPECT_FALSE(kv.getString("macText.face").has_value());
    EXPECT_EQ(element("t").fontSize, 2);
    // Still four: changing defaults is not an undoable edit of the project.
    EXPECT_EQ(ws->undoStack().size(), 4u);
}

TEST_F(EditBarTextTest, CapsDistortAndWeld) {
    openTexts({"t"});
    // Caps rewrites the characters of the text itself instead of setting a flag, so switching it
    // off can only lower them all.
    text->setCaps(true);
    EXPECT_EQ(element("t").text, "HELLO WORLD");
    EXPECT_TRUE(capsShown(element("t")));
    text->setCaps(false);
    EXPECT_EQ(element("t").text, "hello world") << "the mixed case does not come back";
    EXPECT_FALSE(capsShown(element("t")));
    // The caps state is read from the text. Digits alone count as caps, while an empty text or no
    // text at all does not.
    EXPECT_TRUE(capsShown(textAt("d", 0, 0, "2024")));
    EXPECT_FALSE(capsShown(textAt("e", 0, 0, "")));
    EXPECT_FALSE(capsShown(std::nullopt));

    // Plants a stretch directly in the project, so that switching distort off has something to
    // clear.
    ws->edit(false, [](Project& p) { p.elements[0].textScaleX = 1.5; });
    text->setDistort(true);
    EXPECT_EQ(element("t").distort, std::optional<bool>(true));
    text->setDistort(false);
    // Off is stored as a missing value, not as false, and it takes the horizontal stretch with it.
    // Weld below is stored the same way.
    EXPECT_FALSE(element("t").distort.has_value());
    EXPECT_FALSE(element("t").textScaleX.has_value());
    text->setDistort(true);
    EXPECT_FALSE(element("t").textScaleX.has_value()) << "the stretch does not come back";
    text->setWeld(true);
    EXPECT_EQ(element("t").weld, std::optional<bool>(true));
    text->setWeld(false);
    EXPECT_FALSE(element("t").weld.has_value());
}

TEST_F(EditBarTextTest, SpacingIsClearedNearZeroAndClamped) {
    // One typed spacing: letters selects commitHSpace, otherwise commitVSpace is called. An empty
    // stored value means that the element keeps no spacing.
    struct Case {
        bool letters;
        double typed;
        std::optional<double> stored;
    };
    // The upper limits differ: letter spacing typed as 80 becomes 50, while line spacing typed as
    // 150 becomes 100. Both stop at -50 below. A value as small as 1e-10 counts as zero and is
    // stored as nothing.
    const std::vector<Case> cases = {
        {true, 0, std::nullopt}, {true, 1e-10, std::nullopt},
        {true, 80, 50.0},        {true, -70, -50.0},
        {true, 1.5, 1.5},        {false, 150, 100.0},
        {false, -70, -50.0},     {false, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letters ? "letters " : "lines ") + std::to_string(c.typed));
        // Reopened for each case, so that a spacing stored by the case before cannot decide the
        // result.
        openTexts({"t"});
        c.letters ? text->commitHSpace(c.typed) : text->commitVSpace(c.typed);
        EXPECT_EQ(c.letters ? element("t").hSpace : element("t").vSpace, c.stored);
    }
}

TEST_F(EditBarTextTest, AlignmentMiddleStoresNothing) {
    openTexts({"t"});
    text->setAlignX("left");
    text->setAlignY("bottom");
    EXPECT_EQ(element("t").alignX, std::optional<std::string>("left"));
    EXPECT_EQ(element("t").alignY, std::optional<std::string>("bottom"));
    // The middle is the default and is stored as a missing value, so choosing it removes the
    // earlier "left".
    text->setAlignX("middle");
    EXPECT_FALSE(element("t").alignX.has_value());
    EXPECT_EQ(optionTitle(alignXOptions(), "middle"), "Middle");
    EXPECT_EQ(optionTitle(alignXOptions(), "odd"), "odd") << "an unknown value shows itself";
}

TEST_F(EditBarTextTest, SerialModeTakesTheTextAsTemplateAndOpensThePanel) {
    openTexts({"t"});
    // The element passed in is the text shown in the bar. Its plain text becomes the template,
    // since the element had no variable-text data of its own to start from.
    text->setVarTextMode("serial", element("t"));
    ASSERT_TRUE(element("t").vt.has_value());
    EXPECT_EQ(element("t").vt->mode, "serial");
    EXPECT_EQ(element("t").vt->templateText, "Hello World");
    EXPECT_EQ(ws->topTab(), "vartext");
    EXPECT_TRUE(menu->showRight());

    // Moves away from the variable-text tab first; otherwise the check below could not tell
    // whether normal mode had opened it.
    ws->setTopTab("layers");
    text->setVarTextMode("normal", element("t"));
    EXPECT_EQ(element("t").vt->mode, "normal");
    EXPECT_EQ(element("t").vt->templateText, "Hello World") << "the template stays";
    EXPECT_EQ(ws->topTab(), "layers") << "normal opens no panel";
    text->setVarTextMode("csv", std::nullopt);
    EXPECT_EQ(element("t").vt->mode, "normal") << "nothing without a shown text";
    // Serial and normal made one step each, and the refused csv call made none.
    EXPECT_EQ(ws->undoStack().size(), 2u);
}

TEST(VarTextElementEdit, ShowsTheResolvedTextAndRefitsTheBox) {
    // The callback below sets the mode, number and digits but no template. The template expected
    // afterwards must therefore have been taken from this text by varTextElementEdit.
    DesignElement e = textAt("t", 0, 0, "No {n}");
    const double before = e.w;
    varTextElementEdit(e, [](VarText& vt) {
        vt.mode = "serial";
        vt.current = 123456;
        vt.digits = 6;
    });
    EXPECT_EQ(e.vt->templateText, "No {n}");
    // The placeholder gives way to the number: 123456 already has the six digits asked for, so "No
    // {n}" reads "No 123456". The longer text is why the box must grow.
    EXPECT_EQ(e.text, "No 123456");
    EXPECT_GT(e.w, before);
}

}  // namespace
}  // namespace pelkor
