// edit_bar_test.cpp - The property bar offscreen: layouts by width, typed X, focus, the step
// buttons, and pictures of the full and the compact bar.
#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "desktop/bars/bar_widgets.h"
#include "desktop/bars/edit_bar_row.h"
#include "desktop/bars/mac_edit_bar.h"
#include "desktop/bars/num_field.h"
#include "desktop/dialogs/font_picker_view.h"
#include "desktop/model/bars/arrange_controls.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "desktop_model/workspace_fixture.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// Every test but the last two builds its scene with openBar, drives the bar through the row
// widgets or the workspace, and then reads the result back from the store, the workspace or the
// fields. Changes reach the widgets through queued work in many cases, so a test calls settle()
// before it looks at them. The members stand in the order in which each needs the ones before it,
// and closeBar takes them down the other way round.
class EditBarTest : public UiTest {
  protected:
    // The bar goes first, while the store it was built over still exists. Then the style is put
    // back to Unspecified, because openBar sets Light or Dark and the next test should not inherit
    // that choice.
    ~EditBarTest() override {
        closeBar();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }
    // The bar and its workspace go, last made first; the workspace lets go of the store before
    // the store does.
    void closeBar() {
        bar.reset();
        jog.reset();
        move.reset();
        menu.reset();
        // The workspace is null the first time, since openBar calls closeBar before it has built
        // anything.
        if (ws) {
            ws->setStore(nullptr);
        }
        ws.reset();
    }
    // A store in `language` and `theme` holding a text and a rectangle, and the bar over it.
    void openBar(const std::string& language, const std::string& theme, int width) {
        // Closing first lets one test open several bars in turn, as the picture test does for two
        // languages. The old widgets must be gone before openWorkspaceStore sets up the store for
        // the new ones.
        closeBar();
        // The tests rely on these ids and numbers: "r" starts at x 100, which the X field shows as
        // 100.000, and "t" carries the family that the font picker is expected to name.
        openWorkspaceStore(language, theme, [](Project& p) {
            DesignElement text = textAt("t", 20, 30, "PELKOR");
            text.fontFamily = "DejaVu Sans";
            text.fontSize = 12;
            text.w = 60;
            text.h = 15;
            p.elements = {text, rectAt("r", 100, 40, 30, 20)};
        });
        // Any theme name other than "dark" gets the light style.
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        ws = std::make_unique<MacWS>(kv, LaunchArguments{}, arrange);
        ws->setStore(store.get());
        menu = std::make_unique<MacMenu>(kv, *ws, 1920);
        move = std::make_unique<MacMove>(kv, *ws);
        jog = std::make_unique<MacJog>(*ws, *move);
        // The bar gets references and a plain pointer to objects that the fixture keeps, so all of
        // them must outlive it.
        bar = std::make_unique<MacEditBar>(MacEditBarParts{*store, *ws, arrange, *menu, jog.get()});
        // The height is the bar's own wish; only the width decides which row is shown.
        bar->resize(width, bar->sizeHint().height());
        bar->show();
        bar->activateWindow();
        // Qt gives a widget keyboard focus only in the active window, so the focus and key tests
        // would fail without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
        settle();
    }
    // Looks the element up anew on each call and returns a reference into the store's active
    // project. Use it at once and call again after an edit, as the tests do, rather than keeping
    // it. An unknown id throws, which fails the test instead of reading some other element.
    const DesignElement& element(const std::string& id) const {
        for (const DesignElement& e : store->activeProject()->elements) {
            if (e.id == id) {
                return e;
            }
        }
        throw std::out_of_range(id);
    }

    MacArrange arrange{kv};
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<MacMenu> menu;
    std::unique_ptr<MacMove> move;
    std::unique_ptr<MacJog> jog;
    std::unique_ptr<MacEditBar> bar;
};

// Walks through the three layouts by width alone: 0 is the full row, 1 the compact row, and 2 the
// one used when even the compact row does not fit. editBarRecords() has to agree with the bar at
// each step.
TEST_F(EditBarTest, NarrowingTheWindowChangesTheLayout) {
    openBar("en", "light", 2400);
    EXPECT_EQ(bar->shownLayout(), 0);
    EXPECT_EQ(editBarRecords().shownLayout, 0);
    const int full = bar->row(0)->sizeHint().width();
    const int compact = bar->row(1)->sizeHint().width();
    ASSERT_LT(compact, full) << "the compact row is narrower";
    // Ten pixels more than the compact row needs: enough for layout 1, and expected to be too
    // little for the full row.
    bar->resize(compact + 10, bar->height());
    settle();
    EXPECT_EQ(bar->shownLayout(), 1);
    EXPECT_EQ(editBarRecords().shownLayout, 1);
    // What each row needs, not the room it was given.
    EXPECT_EQ(editBarRecords().widths.at(0), full);
    EXPECT_EQ(editBarRecords().widths.at(1), compact);
    // Unlike the widths above, this one is the width the bar was actually given.
    EXPECT_EQ(editBarRecords().lastWidth, compact + 10);
    // A hundred pixels less than the compact row needs, so neither of the first two layouts fits.
    bar->resize(compact - 100, bar->height());
    settle();
    EXPECT_EQ(bar->shownLayout(), 2);
    EXPECT_EQ(editBarRecords().shownLayout, 2);
    // The full row's width stays on record while another row is showing.
    EXPECT_EQ(editBarRecords().widths.count(0), 1u);
    EXPECT_EQ(arrangeActionCount(), 5);
}

// Follows a typed number from the field into the element, the undo stack and back into the field,
// and checks that the workspace knows whenever a field has the keyboard.
TEST_F(EditBarTest, TypedXMovesTheSelectionInOneStepAndFocusIsShared) {
    openBar("en", "light", 2400);
    ws->setSel({"r"});
    // With anchor 0 the X field shows the rectangle's stored x, hence 100.000 below.
    ws->setAnchor(0);
    settle();
    NumField* x = bar->row(0)->xField();
    EXPECT_FALSE(ws->fieldFocused()) << "showing the window puts no field in charge of the keys";
    EXPECT_EQ(x->field()->text(), QStringLiteral("100.000"));
    x->field()->setFocus();
    EXPECT_TRUE(ws->fieldFocused());
    // Selecting everything makes the typed text replace the old number instead of being added to
    // it.
    x->field()->selectAll();
    // A comma counts as the decimal sign: "150,5" becomes 150.5.
    QTest::keyClicks(x->field(), "150,5");
    QTest::keyClick(x->field(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(element("r").x, 150.5);
    EXPECT_EQ(ws->undoStack().size(), 1u);
    // Moving the focus to another field makes X show the stored value in its own format, so the
    // typed "150,5" now reads 150.500.
    bar->row(0)->rotationField()->field()->setFocus();
    EXPECT_EQ(x->field()->text(), QStringLiteral("150.500"));
    // The bar itself takes the focus, which leaves no field holding it.
    bar->setFocus();
    EXPECT_FALSE(ws->fieldFocused());
}

// Up and Down in the focused Rotate field turn the shape and the field shows each new angle.
TEST_F(EditBarTest, TheFocusedRotateFieldShowsEachStep) {
    openBar("en", "light", 2400);
    ws->setSel({"r"});
    settle();
    NumField* rotate = bar->row(0)->rotationField();
    rotate->field()->setFocus();
    ASSERT_TRUE(rotate->field()->hasFocus());
    EXPECT_EQ(rotate->field()->text(), QStringLiteral("0.00"));
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double angle;
    };
    // The angles add up from one step to the next: 0 + 1 = 1, then 2, then Shift makes the step 15
    // for 17, then Down gives 16. The order of the steps therefore matters.
    for (const Step& step :
         {Step{Qt::Key_Up, Qt::NoModifier, 1}, Step{Qt::Key_Up, Qt::NoModifier, 2},
          Step{Qt::Key_Up, Qt::ShiftModifier, 17}, Step{Qt::Key_Down, Qt::NoModifier, 16}}) {
        QTest::keyClick(rotate->field(), step.key, step.modifiers);
        // Lets the new angle travel from the store back to the field before its text is read.
        settle();
        EXPECT_DOUBLE_EQ(element("r").rotation, step.angle);
        EXPECT_EQ(rotate->field()->text(), QString::number(step.angle, 'f', 2));
        EXPECT_TRUE(rotate->field()->hasFocus());
    }
}

// The same press is made twice, first with nothing selected and then with the rectangle selected,
// so that the first half fails only if the disabled state is ignored.
TEST_F(EditBarTest, ADisabledSpinIgnoresPresses) {
    openBar("en", "light", 2400);
    MacNumSpin* spin = bar->row(0)->rotationSpin();
    EXPECT_FALSE(spin->isEnabled()) << "nothing selected";
    // This point lies on the part of the spin that raises the value, as the rising angle further
    // down shows.
    QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(9, 5));
    QTest::mouseRelease(spin, Qt::LeftButton, {}, QPoint(9, 5));
    EXPECT_TRUE(ws->undoStack().empty());

    ws->setSel({"r"});
    settle();
    ASSERT_TRUE(spin->isEnabled());
    QTest::mousePress(spin, Qt::LeftButton, {}, QPoint(9, 5));
    // The repeats run on the fixture's executor, so the held time is stepped forward without real
    // waiting. It must happen between press and release: the first step comes with the press and
    // three more follow by 540 ms, which makes 4 degrees.
    executor.advance(std::chrono::milliseconds(540));
    QTest::mouseRelease(spin, Qt::LeftButton, {}, QPoint(9, 5));
    EXPECT_EQ(element("r").rotation, 4) << "at once, 400 ms, 470 ms, 540 ms";
    EXPECT_EQ(ws->undoStack().size(), 1u) << "a held button is one undo step";
}

// Takes two pictures for each case, and asserts the layout before each so that a picture never
// shows the wrong row under its file name.
TEST_F(EditBarTest, PicturesOfTheFullAndCompactBar) {
    struct Case {
        const char* language;
        const char* theme;
    };
    for (const Case& c : {Case{"en", "light"}, Case{"zh", "dark"}}) {
        SCOPED_TRACE(c.language);
        openBar(c.language, c.theme, 2400);
        ws->setSel({"t"});
        // Just wide enough for the full row, so the picture has little empty space at the end.
        bar->resize(bar->row(0)->sizeHint().width() + 8, bar->height());
        settle();
        ASSERT_EQ(bar->shownLayout(), 0);
        // For the first case this gives "en_light.png", and so the file
        // edit_bar_full_en_light.png.
        const std::string suffix = std::string(c.language) + "_" + c.theme + ".png";
        saveShot(bar->grab().toImage(), "edit_bar_full_" + suffix);

        bar->resize(bar->row(1)->sizeHint().width() + 10, bar->height());
        settle();
        ASSERT_EQ(bar->shownLayout(), 1);
        EditBarRow* compact = bar->row(1);
        QTest::mouseClick(compact->textHandle(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(compact->textPopover()->isVisible());
        // The bar with its popover under the handle, as one picture.
        const QImage row = bar->grab().toImage();
        const QImage pop = compact->textPopover()->grab().toImage();
        // Centres the popover on the handle's left edge and keeps it inside the picture. With a
        // row 900 wide, a popover 300 wide and the handle at 850, 850 - 150 = 700 is cut back to
        // 600. The inner max keeps the upper bound from falling below 0 when the popover is the
        // wider one, since std::clamp needs ordered bounds.
        const int left =
            std::clamp(compact->textHandle()->mapTo(bar.get(), QPoint(0, 0)).x() - pop.width() / 2,
                       0, std::max(0, row.width() - pop.width()));
        // As wide as the wider of the two, with a gap of 4 pixels between them.
        QImage both(std::max(row.width(), pop.width()), row.height() + pop.height() + 4,
                    QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so the gap and the area beside the narrower picture
        // need filling.
        both.fill(bar->palette().color(QPalette::Window));
        QPainter painter(&both);
        painter.drawImage(0, 0, row);
        painter.drawImage(left, row.height() + 4, pop);
        // The painter has to finish before the image it draws on is saved.
        painter.end();
        saveShot(both, "edit_bar_compact_" + suffix);
        compact->textPopover()->hide();
    }
}

// The room a line edit gives its text: its contents less the edit's own margins, as the edit
// lays its text out; a text that needs more scrolls and loses its first characters.
int textRoom(const QLineEdit& edit) {
    // The style computes the contents from this option, so it takes the edit's state and size
    // first and then the frame width, which is 0 for an edit without a frame.
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    // The last term is 2 pixels on the left and 2 on the right. Contents 60 wide with text margins
    // of 3 on each side leave 60 - 6 - 4 = 50 for the text.
    return contents.marginsRemoved(edit.textMargins()).width() - 2 * 2;
}

// Gathers the number fields of all three rows and their popovers, then compares the measured text
// width with the room for it, in a left-to-right and a right-to-left language.
TEST_F(EditBarTest, EveryFieldShowsItsWholeValue) {
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        bar.reset();
        openBar(language, "light", 2400);
        std::vector<NumField*> fields;
        for (int layout = 0; layout < 3; ++layout) {
            EditBarRow* row = bar->row(layout);
            // The cast gives the braced list one element type, as the row and its popovers are of
            // different classes.
            for (QWidget* host :
                 {static_cast<QWidget*>(row), row->textPopover(), row->arrangePopover()}) {
                // A row may have no such popover, in which case the pointer is null.
                if (host != nullptr) {
                    // Our widgets carry no meta-object of their own: findChildren cannot tell.
                    for (QWidget* child : host->findChildren<QWidget*>()) {
                        if (auto* field = dynamic_cast<NumField*>(child)) {
                            fields.push_back(field);
                        }
                    }
                }
            }
        }
        // Without this check the loops below would pass if the search found no fields at all.
        ASSERT_GE(fields.size(), 13u) << "position, size, percent, rotation, text and arrange";
        // The minus sign makes the second value the longer text; each field rounds it to its own
        // number of digits.
        for (double value : {999.999, -999.999}) {
            for (NumField* field : fields) {
                field->setValue(value);
                QLineEdit* edit = field->field();
                // Asks for one pixel more than the text's advance, so a text that only just fits
                // does not pass.
                const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + 1;
                EXPECT_LE(needed, textRoom(*edit))
                    << edit->text().toStdString() << " in the field labelled "
                    << field->findChild<QLabel*>()->text().toStdString();
            }
        }
    }
}

// The two popovers keep their open flags in different places: the text one in the bar's model, the
// arrange one in MacArrange. Calling close() on the popover itself, not clicking its handle,
// checks that each flag follows the popover.
TEST_F(EditBarTest, ClosingTheTextPopoverElsewhereClearsItsFlag) {
    openBar("en", "light", 2400);
    bar->resize(bar->row(1)->sizeHint().width() + 10, bar->height());
    settle();
    QTest::mouseClick(bar->row(1)->textHandle(), Qt::LeftButton);
    EXPECT_TRUE(bar->model().showMore());
    bar->row(1)->textPopover()->close();
    EXPECT_FALSE(bar->model().showMore());
    QTest::mouseClick(bar->row(1)->arrangeHandle(), Qt::LeftButton);
    EXPECT_TRUE(arrange.showBar());
    bar->row(1)->arrangePopover()->close();
    EXPECT_FALSE(arrange.showBar());
}

// The first half uses a bar with ample room, where the options widen the full row and leave no
// trace once switched off. The second half uses a bar that fits the compact row only without them.
TEST_F(EditBarTest, TheInlinePreviewLaysTheArrangeOptionsIntoTheBar) {
    openBar("en", "light", 2400);
    ASSERT_EQ(bar->shownLayout(), 0);
    EditBarRow* row = bar->row(0);
    // Measured before the options appear, so the end of the first half can check that the row
    // returns to exactly this width.
    const int plainWidth = row->sizeHint().width();
    EXPECT_FALSE(row->inlineArrangePanel()->isVisible());

    arrange.setPreviewInline(true);
    settle();
    ASSERT_TRUE(row->inlineArrangePanel()->isVisible());
    EXPECT_GT(row->sizeHint().width(), plainWidth) << "the options take room in the row";
    arrange.setPadding(3.5);
    settle();
    EXPECT_EQ(row->inlineArrangePanel()->padding()->field()->text(), QStringLiteral("3.5"));
    // The row has grown, so the bar is fitted to the new width before the picture is taken.
    bar->resize(row->sizeHint().width(), bar->height());
    settle();
    saveShot(bar->grab().toImage(), "edit_bar_arrange_inline_en_light.png");

    arrange.setPreviewInline(false);
    settle();
    EXPECT_FALSE(row->inlineArrangePanel()->isVisible());
    EXPECT_EQ(row->sizeHint().width(), plainWidth);

    // Where the compact row fits only without them, the bar scrolls the options into view.
    bar->resize(bar->row(1)->sizeHint().width() + 10, bar->height());
    settle();
    ASSERT_EQ(bar->shownLayout(), 1);
    // Only 10 pixels are spare, less than the options need, so layout 1 no longer fits. The next
    // check comes before settle() on purpose: the choice must not wait for queued work.
    arrange.setPreviewInline(true);
    EXPECT_EQ(bar->shownLayout(), 2) << "chosen at once, with the options' width";
    settle();
    const MacArrangeBar* panel = bar->row(2)->inlineArrangePanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_GE(panel->width(), panel->sizeHint().width()) << "not squeezed";
    // Mapped into the bar's coordinates, so any scrolling is already counted and the check covers
    // both ends of the panel.
    const QRect inBar(panel->mapTo(bar.get(), QPoint(0, 0)), panel->size());
    EXPECT_TRUE(bar->rect().contains(inBar))
        << "wholly in view: " << inBar.x() << ".." << inBar.right() << " of " << bar->width();
    saveShot(bar->grab().toImage(), "edit_bar_arrange_inline_scrolled_en_light.png");
}

TEST_F(EditBarTest, TextsFollowTheLanguage) {
    openBar("en", "light", 2400);
    // Collects the texts afresh on every call, so the same lambda serves before and after the
    // change of language.
    auto switchTexts = [&] {
        QStringList texts;
        for (const BarSwitch* s : bar->row(0)->findChildren<BarSwitch*>()) {
            texts << s->text();
        }
        return texts;
    };
    EXPECT_TRUE(switchTexts().contains(QStringLiteral("Bold")));
    // The language is changed in the store under a living bar; the existing widgets have to take
    // the new texts.
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    settle();
    EXPECT_TRUE(switchTexts().contains(QStringLiteral("粗体")));
    EXPECT_FALSE(switchTexts().contains(QStringLiteral("Bold")));
    EXPECT_EQ(bar->row(0)->rotationField()->findChild<QLabel*>()->text(), QStringLiteral("旋转"));
}

// Covers the combinations of tool and selection that matter: the text rows open for the text tool
// even with nothing selected, while the layout group waits for a selection.
TEST_F(EditBarTest, TheTextToolEnablesTheTextRowsForItsDefaults) {
    openBar("en", "light", 2400);
    EditBarRow* row = bar->row(0);
    EXPECT_FALSE(row->textSection()->isEnabled()) << "select tool, nothing selected";
    ws->setTool("text");
    settle();
    EXPECT_TRUE(row->textSection()->isEnabled());
    EXPECT_FALSE(row->layoutGroup()->isEnabled());
    ws->setSel({"t"});
    settle();
    EXPECT_TRUE(row->layoutGroup()->isEnabled());
    ws->setTool("select");
    ws->setSel({"t", "r"});
    settle();
    EXPECT_FALSE(row->textSection()->isEnabled()) << "two elements: only the text tool enables it";
}

// Goes through the picker as a user would and checks three places after the choice: the element,
// the workspace's text family and the picker's own model.
TEST_F(EditBarTest, TheFontPickerSetsTheSelectedTextsFamilyAndFace) {
    openBar("en", "light", 2400);
    ws->setSel({"t"});
    settle();
    MacFontPicker* picker = bar->row(0)->fontPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->model().family(), "DejaVu Sans");
    EXPECT_EQ(picker->familyButton()->toolTip(), "DejaVu Sans");

    QTest::mouseClick(picker->familyButton(), Qt::LeftButton);
    ASSERT_NE(picker->popup(), nullptr);
    // The search takes part of a name and ignores case: "sans mono" leads to "DejaVu Sans Mono".
    QTest::keyClicks(picker->popup()->search(), "sans mono");
    QTest::keyClick(picker->popup()->search(), Qt::Key_Return);
    settle();
    EXPECT_EQ(picker->popup(), nullptr);
    EXPECT_EQ(element("t").fontFamily, "DejaVu Sans Mono");
    // The choice is also kept in the workspace, not only in the selected element.
    EXPECT_EQ(ws->textFamily(), "DejaVu Sans Mono");
    EXPECT_EQ(picker->model().family(), "DejaVu Sans Mono");  // the bar shows it again

    // A face from the menu: the family's first upright face after "Default".
    ASSERT_TRUE(picker->faceButton()->isVisible());
    const QList<QAction*> faces = picker->faceMenu()->actions();
    ASSERT_GE(faces.size(), 3);
    EXPECT_EQ(faces[0]->text(), "Default");
    // The entry after "Default" stores a definite face in the element, so fontFace has a value
    // from here on.
    faces[1]->trigger();
    settle();
    EXPECT_TRUE(element("t").fontFace.has_value());
    EXPECT_EQ(picker->model().face(), element("t").fontFace);
    // The face was a step of its own: one undo removes it and leaves the family chosen before.
    ws->undo();
    settle();
    EXPECT_EQ(element("t").fontFamily, "DejaVu Sans Mono");
    EXPECT_FALSE(element("t").fontFace.has_value());
}

TEST_F(EditBarTest, AMenuSurvivesTheMachinesStatusAndAligns) {
    openBar("en", "light", 2400);
    ws->setSel({"r"});
    settle();
    // The lists hold pointers, so comparing them later tells whether the very same actions are
    // still there, not merely equal texts.
    const QList<QAction*> before = bar->row(0)->alignMenu()->menu()->actions();
    store->edit([](AppState& s) { s.device.mposX = 12; });  // a status report
    settle();
    const QList<QAction*> after = bar->row(0)->alignMenu()->menu()->actions();
    ASSERT_EQ(after, before) << "an open menu keeps its items";
    ASSERT_EQ(after[1]->text(), QStringLiteral("Align Left"));
    // The rectangle's left edge moves from 100 to 0.
    after[1]->trigger();
    EXPECT_EQ(element("r").x, 0) << "one element aligns to the work area";
    EXPECT_TRUE(after[0]->text().endsWith(QStringLiteral("Alt+Home")));
}

// Uses the switch on its own, so open() is enough and no bar is built.
TEST_F(EditBarTest, TheLaserPanelSwitchTogglesOnlyWhenEnabled) {
    open();
    LinuxSwitch largest(1.25);
    EXPECT_EQ(largest.size(), QSize(29, 16));
    std::vector<bool> heard;
    largest.onToggle = [&](bool on) { heard.push_back(on); };
    largest.show();
    QTest::mouseClick(&largest, Qt::LeftButton);
    QTest::mouseClick(&largest, Qt::LeftButton);
    largest.setEnabled(false);
    QTest::mouseClick(&largest, Qt::LeftButton);
    // Three clicks but two reports: the last one falls on a disabled switch, which also keeps its
    // off state.
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    EXPECT_FALSE(largest.isOn());
}

// A click takes effect at once while the knob slides over 0.12 s; a second click mid-way turns
// it back from where it is; at rest no timer runs.
TEST_F(EditBarTest, TheLaserPanelSwitchSlidesItsKnobOnlyWhileItMoves) {
    open();
    LinuxSwitch sw(1.0);
    sw.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sw));
    // The track beside the knob: at the on end while off, at the off end while on.
    const auto trackColour = [&sw] {
        // The sampled end changes with isOn(), so the knob at rest does not cover the sampled
        // pixel in either state.
        return sw.grab().toImage().pixelColor(sw.isOn() ? 3 : sw.width() - 4, sw.height() / 2);
    };
    EXPECT_FALSE(sw.sliding());
    EXPECT_EQ(sw.knobPosition(), 0);
    EXPECT_GT(trackColour().red(), trackColour().green()) << "off: red";

    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.isOn());
    EXPECT_TRUE(sw.sliding());
    // The slide runs in real time here, so the test polls until it ends, with a limit in case it
    // never does.
    QTRY_VERIFY_WITH_TIMEOUT(!sw.sliding(), kHangGuardMs);
    EXPECT_EQ(sw.knobPosition(), 1);
    EXPECT_GT(trackColour().green(), trackColour().red()) << "on: green";

    // Two clicks in a row: the second turns the slide back (the model's tests time it).
    QTest::mouseClick(&sw, Qt::LeftButton);
    // The switch was on: the first click turns it off, this one turns it on again before the knob
    // has arrived.
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_TRUE(sw.isOn());
    EXPECT_TRUE(sw.sliding());
    QTRY_VERIFY_WITH_TIMEOUT(!sw.sliding(), kHangGuardMs);
    EXPECT_EQ(sw.knobPosition(), 1);

    // The owner setting the value shows it at once, without a slide.
    sw.setOn(false);
    EXPECT_FALSE(sw.sliding());
    EXPECT_EQ(sw.knobPosition(), 0);
    sw.setEnabled(false);
    // Disabled, the switch neither changes nor starts a slide.
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_FALSE(sw.sliding());
    EXPECT_FALSE(sw.isOn());
}

}  // namespace
}  // namespace pelkor::test
