// laser_tool_sheet_view_test.cpp - The laser tool sheet in the workspace window on the
// simulated machine: Send to Laser and its failed write, Save GCode…, Add to Canvas and Undo,
// the rotary OK, print and cut, Escape, and pictures of each kind.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "desktop/house/lb_num.h"
#include "desktop/house/lb_switch.h"
#include "desktop/laser/focus_test_form.h"
#include "desktop/laser/laser_test_forms.h"
#include "desktop/laser/laser_test_preview_card.h"
#include "desktop/laser/mac_laser_tool_sheet.h"
#include "desktop/laser/print_cut_form.h"
#include "desktop/laser/rotary_form.h"
#include "desktop/model/files/gcode_doc.h"
#include "desktop/model/laser/laser_tool_sheet.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/shot_file.h"
#include "desktop/simulator_window_fixture.h"
#include "desktop/tools/dlg_row_views.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"
#include "gcode/emit/rotary_cfg.h"
#include "geometry/region_fixtures.h"
#include "platform/paths.h"

namespace pelkor {
namespace {

using test::saveShot;

// Types into a house number field and commits it by leaving the field (Return would also run
// the sheet's default action).
void typeInto(LBNum& field, const QString& text) {
    // The field needs the focus first, because losing it at the end is what commits the number.
    field.field()->setFocus();
    // Selects the old number, so that the typed text replaces it instead of being added to it.
    field.field()->selectAll();
    QTest::keyClicks(field.field(), text);
    field.field()->clearFocus();
}

// Ends each line with a newline, the last one too, so that "G21" and "M5" give "G21\nM5\n", the
// form in which a program's text is compared. An empty list gives an empty text.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Points TMPDIR at a regular file, so that no temporary folder can be made, and takes the
// process's folder away; both come back at the end.
class UnwritableTemp {
  public:
    // The blocker is written and the process's folder removed while the old TMPDIR still holds.
    // The variable is changed last, so that privateTempDir is asked under the old setting.
    explicit UnwritableTemp(const std::filesystem::path& blocker) {
        if (const char* old = std::getenv("TMPDIR")) {
            old_ = old;
        }
        GcodeDoc{"not a folder"}.write(blocker);
        std::filesystem::remove_all(privateTempDir());
        ::setenv("TMPDIR", blocker.c_str(), 1);
    }
    // Runs on leaving the scope, also when a check returns early, so a later test does not inherit
    // the blocked folder. A variable that was not set before is removed again and not left empty.
    ~UnwritableTemp() {
        if (old_) {
            ::setenv("TMPDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // A copy would restore the variable a second time, perhaps in the middle of another block.
    UnwritableTemp(const UnwritableTemp&) = delete;
    UnwritableTemp& operator=(const UnwritableTemp&) = delete;

  private:
    // Empty when TMPDIR was not set at all.
    std::optional<std::string> old_;
};

// Opens a sheet by its kind and reaches its form by type. References from these helpers hold only
// as long as the sheet is open, so tests that reopen it fetch them again.
class LaserToolSheetViewTest : public test::SimulatorWindowTest {
  protected:
    // The workspace window over a square at (20, 20) and a mark at (120, 60), 10 mm each.
    void openWorkspace(const std::string& language = "en", const std::string& theme = "light") {
        // The centres are at (25, 25) and (125, 65), which the print and cut test relies on.
        openWindow({test::rect("sq", 20, 20, 10, 10), test::rect("mark", 120, 60, 10, 10)},
                   language, theme);
    }
    // Opens the sheet as the Laser Tools menu does.
    MacLaserToolSheet& open(const std::string& kind) {
        app->workspace().setSheet(kind);
        settleUi();
        auto* sheet = dynamic_cast<MacLaserToolSheet*>(workspaceView().presenter().sheetScreen());
        if (sheet == nullptr) {
            // Throws with the kind in the message, since an ASSERT cannot be used in a method that
            // returns a reference.
            throw std::runtime_error("no laser tool sheet for " + kind);
        }
        return *sheet;
    }
    // The dialog around the sheet, for pictures and key presses. It is dereferenced unchecked, so
    // a sheet has to be open.
    QDialog& sheetWindow() const { return *workspaceView().presenter().sheet(); }
    // Refers to the project in the store that is active at the moment of the call. A test that
    // compares before and after takes a copy.
    const Project& active() const { return *store->activeProject(); }
    // The cast checks that the open kind brought the expected form. Asking for the wrong one
    // throws instead of giving a bad reference.
    template <typename Form>
    Form& formOf(MacLaserToolSheet& sheet) {
        auto* form = dynamic_cast<Form*>(sheet.form());
        if (form == nullptr) {
            throw std::runtime_error("another form");
        }
        return *form;
    }
};

TEST_F(LaserToolSheetViewTest, SendToLaserImportsTheProgramAndAsksToStart) {
    openWorkspace();
    MacLaserToolSheet* sheet = &open("focustest");
    // Button 0 saves the program and button 1 sends it to the laser.
    ASSERT_EQ(sheet->actionButtons().size(), 2u);
    EXPECT_EQ(sheet->actionButtons()[1]->text(), QStringLiteral("Send to Laser"));
    EXPECT_FALSE(sheet->actionButtons()[1]->isEnabled()) << "no machine yet";
    saveShot(sheetWindow(), "laser-tools-focustest-en-light.png");

    connectSimulator();
    settleUi();
    // The open sheet follows the connection, so the button comes alive without the sheet being
    // opened again.
    ASSERT_TRUE(sheet->actionButtons()[1]->isEnabled());
    app->workspace().setSel({"sq"});
    // Taken before the press, because sending closes the sheet and its model may go with it.
    const std::string program = sheet->model().focusProgramText();
    QTest::mouseClick(sheet->actionButtons()[1], Qt::LeftButton);
    ASSERT_TRUE(executor.runUntil([&] { return app->workspace().confirmStart(); }));
    settleUi();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt) << "the sheet closed";
    EXPECT_NE(active().id, projectId) << "a new project";
    ASSERT_TRUE(active().importedGcode);
    // The project keeps the program as separate lines, so they are joined again to compare them
    // with the text the sheet made.
    EXPECT_EQ(joined(*active().importedGcode), program);
    // The selection made above named an element of the earlier project, so it must not carry over
    // to the new one.
    EXPECT_TRUE(app->workspace().sel().empty());
    EXPECT_TRUE(app->workspace().fitted());
    QMessageBox* question = workspaceView().presenter().startConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
}

TEST_F(LaserToolSheetViewTest, AFailedWriteSaysSoAndImportsNothing) {
    openWorkspace();
    connectSimulator();
    settleUi();
    MacLaserToolSheet& sheet = open("focustest");
    // Counted before the press, so that a project added by mistake would show even if the active
    // one stayed the same.
    const std::size_t projects = store->state().projects.size();
    {
        // The block covers the press and the work that settleUi runs after it, and the closing
        // brace gives the temporary folder back before the results are checked.
        UnwritableTemp blocked(temp.path() / "blocker");
        QTest::mouseClick(sheet.actionButtons()[1], Qt::LeftButton);
        settleUi();
    }
    settleUi();
    EXPECT_EQ(store->flash(), "Could not save the G-code file.");
    EXPECT_EQ(store->state().projects.size(), projects) << "nothing imported";
    EXPECT_EQ(active().id, projectId);
    EXPECT_FALSE(app->workspace().confirmStart());
    EXPECT_EQ(app->workspace().sheet(), "focustest") << "the sheet stays open";
}

TEST_F(LaserToolSheetViewTest, SaveGcodeWritesTheProgramAndKeepsTheSheet) {
    openWorkspace();
    MacLaserToolSheet& sheet = open("focustest");
    auto& form = formOf<FocusTestForm>(sheet);
    // From -2 to 2 in steps of 0.5 gives 4 / 0.5 + 1 = 9 heights.
    EXPECT_EQ(form.heightsLine()->text(),
              QStringLiteral("Z: -2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2 mm"));
    EXPECT_TRUE(form.zRows()->isVisible());
    EXPECT_FALSE(form.rampRows()->isVisible());

    QTest::mouseClick(sheet.actionButtons()[0], Qt::LeftButton);
    QFileDialog* dialog = sheet.exportDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("focusGcodeExport"));
    const std::filesystem::path file = temp.path() / "focus-test.gcode";
    dialog->selectFile(QString::fromStdString(file.string()));
    static_cast<QDialog*>(dialog)->accept();
    // Written on a worker; the outcome is told once the main thread runs again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The worker's result has to be taken in on the main thread, so each look at the
            // message first lets the interface run.
            settleUi();
            return store->flash() == std::optional<std::string>("G-code saved");
        },
        test::kHangGuardMs));
    EXPECT_EQ(GcodeDoc::read(file).text, sheet.model().focusProgramText());
    EXPECT_EQ(app->workspace().sheet(), "focustest") << "the sheet stays open";

    // The ramp swaps the buttons at once; back to Z steps the rows keep their values.
    form.method()->button(1)->click();
    settleUi();
    // The ramp offers a single action, so button 0 now adds to the canvas instead of saving. A
    // test has to read the list again after a change of method.
    ASSERT_EQ(sheet.actionButtons().size(), 1u);
    EXPECT_EQ(sheet.actionButtons()[0]->text(), QStringLiteral("Add to Canvas"));
    EXPECT_FALSE(form.zRows()->isVisible());
    EXPECT_TRUE(form.rampRows()->isVisible());
    form.method()->button(0)->click();
    settleUi();
    EXPECT_EQ(sheet.actionButtons().size(), 2u);
    EXPECT_EQ(form.heightsLine()->text(),
              QStringLiteral("Z: -2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2 mm"));
}

TEST_F(LaserToolSheetViewTest, AddToCanvasSelectsTheTestAndOneUndoRemovesIt) {
    openWorkspace();
    MacLaserToolSheet& sheet = open("mattest");
    auto& form = formOf<MaterialTestForm>(sheet);
    EXPECT_FALSE(form.preview()->design().elements.empty());
    saveShot(sheetWindow(), "laser-tools-mattest-en-light.png");

    // A copy and not a reference, because the active project changes with the next press.
    const Project before = active();
    QTest::mouseClick(sheet.actionButtons()[0], Qt::LeftButton);
    settleUi();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    const std::size_t added = active().elements.size() - before.elements.size();
    EXPECT_GT(added, 10u);
    // As many elements are selected as were added, so the square and the mark that were there
    // before are not part of the selection.
    EXPECT_EQ(app->workspace().sel().size(), added);
    // A single step has to take back the elements and the layers together.
    app->workspace().undo();
    settleUi();
    EXPECT_EQ(active().elements, before.elements);
    EXPECT_EQ(active().layers, before.layers);
}

TEST_F(LaserToolSheetViewTest, TheIntervalFormPreviewsWhatItWouldAdd) {
    openWorkspace();
    MacLaserToolSheet& sheet = open("inttest");
    auto& form = formOf<IntervalTestForm>(sheet);
    const std::size_t withLabels = form.preview()->design().elements.size();
    saveShot(sheetWindow(), "laser-tools-inttest-en-light.png");
    // Takes the first switch found in the form. That it is the one for the labels is confirmed by
    // the model's flag at the end.
    auto* labels = sheet.form()->findChild<LBSwitch*>();
    ASSERT_NE(labels, nullptr);
    labels->click();
    settleUi();
    // The preview shows what would be added, so without labels it must hold fewer elements.
    EXPECT_LT(form.preview()->design().elements.size(), withLabels) << "the labels went";
    EXPECT_FALSE(sheet.model().itv.labels);
}

TEST_F(LaserToolSheetViewTest, RotaryOkStoresTheSetUpAndTheSheetReopensWithIt) {
    openWorkspace();
    MacLaserToolSheet* sheet = &open("rotary");
    EXPECT_EQ(sheet->title()->text(), QStringLiteral("Rotary Setup"));
    auto* form = &formOf<RotaryForm>(*sheet);
    // The figures hang together: 62.832 is π × 20, the Y scale is 40 / 62.832 = 0.63662, and
    // 188.50 is π × 60.
    EXPECT_EQ(form->infoLine()->text(),
              QStringLiteral("40.000 mm per rotation · circumference 62.832 mm · Y scale 0.63662 "
                             "· object circumference 188.50 mm"));
    saveShot(sheetWindow(), "laser-tools-rotary-en-light.png");
    // Button 1 is the chuck, as the stored type shows once the sheet has been opened again.
    form->type()->button(1)->click();
    settleUi();
    EXPECT_FALSE(form->rollerRow()->isVisible()) << "a chuck has no rollers";
    form->enable()->click();
    settleUi();
    QTest::mouseClick(sheet->actionButtons()[0], Qt::LeftButton);
    settleUi();
    EXPECT_EQ(store->flash(), "Rotary enabled");
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);

    // The first sheet closed with OK, so both pointers are set again before they are used.
    sheet = &open("rotary");
    form = &formOf<RotaryForm>(*sheet);
    EXPECT_TRUE(form->enable()->isOn());
    EXPECT_TRUE(form->type()->button(1)->isChecked());
    EXPECT_TRUE(sheet->model().rot.enabled);
    EXPECT_EQ(sheet->model().rot.type, "chuck");

    // Cancel drops the edits.
    form->enable()->click();
    sheet->cancelButton()->click();
    settleUi();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    // Read from the store of settings and not from the sheet: the switch was turned off before
    // Cancel, but the stored set-up is still on.
    EXPECT_TRUE(RotaryCfg::load(kv).enabled);
}

TEST_F(LaserToolSheetViewTest, PrintAndCutTakesTheSelectionAndAligns) {
    openWorkspace();
    MacLaserToolSheet& sheet = open("printcut");
    auto& form = formOf<PrintCutForm>(sheet);
    // Nothing is selected yet, so there are no marks to take points from.
    EXPECT_FALSE(form.useSelection()->isEnabled());
    EXPECT_FALSE(form.firstPoint()->isEnabled()) << "no machine";
    EXPECT_EQ(form.previewLine()->text(),
              QStringLiteral("Rotate 0.00°, scale 1.0000, move X 0.00 Y 0.00 mm"));
    saveShot(sheetWindow(), "laser-tools-printcut-en-light.png");

    app->workspace().setSel({"sq", "mark"});
    settleUi();
    ASSERT_TRUE(form.useSelection()->isEnabled());
    form.useSelection()->click();
    settleUi();
    // The selection fills in the centres of its two elements: 20 + 10 / 2 = 25 for the first x
    // here, and 60 + 10 / 2 = 65 for the second y below.
    EXPECT_EQ(form.field(0)->value(), 25);
    EXPECT_EQ(form.field(3)->value(), 65);

    // The laser's second point onto its first: nothing to align.
    typeInto(*form.field(6), QStringLiteral("20"));
    // Fields 6 and 7 hold the laser's second point, fields 4 and 5 its first. With both points in
    // one place there is no direction or distance to work out, so the action is disabled.
    typeInto(*form.field(7), QStringLiteral("20"));
    settleUi();
    EXPECT_EQ(form.previewLine()->text(), QStringLiteral("The two points are too close"));
    EXPECT_FALSE(sheet.actionButtons()[0]->isEnabled());

    // Laser points 5 mm right of the marks: everything selected moves by 5 mm.
    typeInto(*form.field(4), QStringLiteral("30"));
    // The marks are at (25, 25) and (125, 65), the laser's points at (30, 25) and (130, 65). Both
    // pairs lie equally far apart in the same direction, so there is no turn and no scaling, just
    // a move of 5 mm in x.
    typeInto(*form.field(5), QStringLiteral("25"));
    typeInto(*form.field(6), QStringLiteral("130"));
    typeInto(*form.field(7), QStringLiteral("65"));
    settleUi();
    ASSERT_TRUE(sheet.actionButtons()[0]->isEnabled());
    QTest::mouseClick(sheet.actionButtons()[0], Qt::LeftButton);
    settleUi();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    // The square goes from x = 20 to 25 and, in the next line, the mark from 120 to 125. The small
    // tolerance allows for floating-point rounding.
    EXPECT_NEAR(active().elements[0].x, 25, 1e-9);
    EXPECT_NEAR(active().elements[1].x, 125, 1e-9);
    EXPECT_EQ(store->flash(), "Aligned to the printed marks");
}

TEST_F(LaserToolSheetViewTest, EscapeLeavesEverythingAsItWas) {
    openWorkspace("zh", "dark");
    MacLaserToolSheet& sheet = open("mattest");
    EXPECT_EQ(sheet.title()->text(), QStringLiteral("材料测试"));
    EXPECT_EQ(sheet.actionButtons()[0]->text(), QStringLiteral("添加到画布"));
    saveShot(sheetWindow(), "laser-tools-mattest-zh-dark.png");
    const Project before = active();
    // The key goes to the dialog's window and not to a field of the form.
    QTest::keyClick(&sheetWindow(), Qt::Key_Escape);
    settleUi();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    EXPECT_EQ(active(), before);
    // Besides an unchanged project, no step may be left behind for Undo.
    EXPECT_TRUE(app->workspace().undoStack().empty());
}

TEST_F(LaserToolSheetViewTest, ArabicRunsRightToLeft) {
    openWorkspace("ar");
    MacLaserToolSheet& sheet = open("rotary");
    EXPECT_TRUE(sheet.isRightToLeft());
    // Shows that the title is translated, without tying the test to the Arabic wording.
    EXPECT_NE(sheet.title()->text(), QStringLiteral("Rotary Setup"));
    saveShot(sheetWindow(), "laser-tools-rotary-ar-light.png");
}

}  // namespace
}  // namespace pelkor
