// tool_dialogs_test.cpp - The tool dialogs over the workspace window: opened through the tools,
// typed past their ranges, dismissed with Escape, applied with Return; pictures of each.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <filesystem>
#include <memory>

#include "desktop/bars/bar_widgets.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/tools/adjust_dialog.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/trace_dialog.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/tools/dlg_row_views.h"
#include "desktop/tools/image_dialog_views.h"
#include "desktop/tools/mac_tools_host.h"
#include "desktop/tools/shape_dialog_views.h"
#include "desktop/ui_fixture.h"
#include "geometry/region_fixtures.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

using test::saveShot;

// Opens each tool dialog over a real workspace window, works its controls with keys and mouse, and
// checks the tools' shown state, the project's elements and the undo stack. A test calls
// openWorkspace first, which fills the app, main and view members that openDialog and the checks
// rely on. openDialog then sets the selection, opens the dialog and returns the host's sheet, in
// which the test finds the dialog it expects. Picture dialogs load and compute while events run,
// so their tests wait with waitFor before reading results.
class ToolDialogsTest : public test::UiTest {
  protected:
    ToolDialogsTest() { MacOOBToast::installShared(&toast); }
    ~ToolDialogsTest() override {
        // Tears down in the order of use: the app, then the shared pointer to the toast, then the
        // style, which would otherwise carry over into the next test.
        app.reset();
        MacOOBToast::installShared(nullptr);
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    // Returns nothing because ASSERT_ macros work only in void functions; the results are left in
    // members instead.
    void openWorkspace(std::vector<DesignElement> elements, const std::string& language = "en",
                       const std::string& theme = "light") {
        openWorkspaceStore(language, theme, [&](Project& p) { p.elements = elements; });
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        app = std::make_unique<PELKORApp>(*store);
        main = &app->showMainWindow();
        main->resize(1400, 900);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        settle();
        // The cast gives null when the root view shows something other than the workspace, and the
        // assertion below catches that.
        view = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->toolsHost(), nullptr);
    }
    // Opens the dialog through the tools on the selection; the host's sheet.
    QDialog* openDialog(const std::string& id, IdSet selection) {
        // The dialogs act on the current selection, so it is set before opening.
        app->workspace().setSel(std::move(selection));
        app->tools().openToolDialog(id);
        settle();
        return view->toolsHost()->sheet();
    }
    // Reads the active project afresh on each call, so call it again after an edit instead of
    // keeping the reference.
    const std::vector<DesignElement>& elements() const { return store->activeProject()->elements; }
    // Replaces the whole text but sends no Return, so a value outside the range stays until the
    // test commits it.
    void typeInto(QLineEdit* field, const char* text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // A 200 × 200 PNG: white with a dark disc, written by the test.
    std::string discPicture() {
        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // A grey of 30 on white 255: dark enough for ordinary thresholds, but still above the
        // threshold of 5 that the trace test uses to lose the disc.
        painter.setBrush(QColor(30, 30, 30));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(100, 100), 60, 60);
        // The painter must let go of the image before it is saved.
        painter.end();
        const std::filesystem::path file = tmp.path() / "disc.png";
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file.string();
    }
    DesignElement photo(const std::string& src) {
        // Starts from a 40 by 40 mm rectangle and turns it into a picture element, so the size is
        // known to the sample checks.
        DesignElement e = test::rect("photo", 30, 30, 40, 40);
        e.type = "image";
        e.src = src;
        return e;
    }
    bool waitFor(const std::function<bool()>& done) { return settleUntil(done); }

    // Declared first and so destroyed last: the picture files outlive the app that reads them.
    test::TempDir tmp;
    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
    MacWorkspaceView* view = nullptr;
};

TEST_F(ToolDialogsTest, OffsetClampsOnReturnClosesOnEscapeAndAppliesOnReturn) {
    openWorkspace({test::rect("sq", 20, 20, 10, 10)});
    QDialog* sheet = openDialog("offset", {"sq"});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    auto* dialog = sheet->findChild<MacOffsetDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->distance()->field()->text(), QStringLiteral("2"));
    saveShot(*sheet, "tool_dialog_offset_en_light.png");

    typeInto(dialog->distance()->field(), "150");
    // The out-of-range number reaches the shared state while typing; only Return brings it back to
    // 100.
    EXPECT_EQ(app->tools().shown().ofDist, 150) << "typed values stay until Return";
    QTest::keyClick(dialog->distance()->field(), Qt::Key_Return);
    EXPECT_EQ(app->tools().shown().ofDist, 100);
    EXPECT_EQ(dialog->distance()->field()->text(), QStringLiteral("100"));
    EXPECT_TRUE(sheet->isVisible()) << "Return in a number field only clamps";
    typeInto(dialog->distance()->field(), "-250");
    QTest::keyClick(dialog->distance()->field(), Qt::Key_Return);
    // The range is the same on the negative side, so -250 becomes -100.
    EXPECT_EQ(app->tools().shown().ofDist, -100);

    // Plants a two-point preview by hand, so that the check after Escape proves that closing
    // clears it.
    app->tools().update([](ToolsShown& s) { s.tracePreview = {{{0, 0}, {5, 5}}}; });
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    EXPECT_TRUE(app->tools().shown().tracePreview.empty());
    EXPECT_EQ(elements().size(), 1u);

    sheet = openDialog("offset", {"sq"});
    dialog = sheet->findChild<MacOffsetDialog*>();
    typeInto(dialog->distance()->field(), "-2");
    // This Return goes to the field and only commits the number. The next one goes to the sheet
    // and applies it.
    QTest::keyClick(dialog->distance()->field(), Qt::Key_Return);
    QTest::keyClick(sheet, Qt::Key_Return);  // outside the number fields Return runs OK
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    // The source square stays and the new outline is added at the end of the list, all in one undo
    // step.
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements().back().name, "Offset");
    EXPECT_EQ(app->workspace().undoStack().size(), 1u);
}

TEST_F(ToolDialogsTest, CircularArrayCountIsClampedAndOkMakesTheCopies) {
    openWorkspace({test::rect("a", 60, 60, 10, 10)});
    QDialog* sheet = openDialog("circArray", {"a"});
    ASSERT_NE(sheet, nullptr);
    auto* dialog = sheet->findChild<MacCircArrayDialog*>();
    ASSERT_NE(dialog, nullptr);
    saveShot(*sheet, "tool_dialog_circ_array_en_light.png");

    typeInto(dialog->count()->field(), "900");
    QTest::keyClick(dialog->count()->field(), Qt::Key_Return);
    // 900 is cut to the upper limit of 500, which sets up the stepper check at the limit.
    EXPECT_EQ(app->tools().shown().caCount, 500);
    MacNumSpin* stepper = dialog->count()->stepper();
    // Three pixels below the top edge hits the upper half of the stepper, which counts up. The
    // later press three pixels above the bottom counts down.
    const QPoint up(stepper->width() / 2, 3);
    QTest::mousePress(stepper, Qt::LeftButton, {}, up);
    QTest::mouseRelease(stepper, Qt::LeftButton, {}, up);
    EXPECT_EQ(app->tools().shown().caCount, 500) << "the stepper stays inside the range";
    QTest::mousePress(stepper, Qt::LeftButton, {},
                      QPoint(stepper->width() / 2, stepper->height() - 3));
    QTest::mouseRelease(stepper, Qt::LeftButton, {},
                        QPoint(stepper->width() / 2, stepper->height() - 3));
    // One step down from 500. The press up at the limit left no hidden surplus that would have to
    // be undone first.
    EXPECT_EQ(app->tools().shown().caCount, 499);
    EXPECT_EQ(dialog->count()->field()->text(), QStringLiteral("499"));
    typeInto(dialog->count()->field(), "4");
    QTest::keyClick(dialog->count()->field(), Qt::Key_Return);
    QTest::mouseClick(dialog->buttons()->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    // The count includes the original, so 4 means three new copies, and all four end up selected.
    EXPECT_EQ(elements().size(), 4u);
    EXPECT_EQ(app->workspace().sel().size(), 4u);
}

TEST_F(ToolDialogsTest, AnUnknownIdShowsAnEmptySheetUntilClosed) {
    openWorkspace({test::rect("a", 60, 60, 10, 10)});
    // Writes the id straight into the shown state, so the host has to react to the state alone.
    app->tools().update([](ToolsShown& s) { s.dialog = "whatever"; });
    settle();
    QDialog* sheet = view->toolsHost()->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(view->toolsHost()->content()->objectName(), QStringLiteral("emptyToolDialog"));
    // Rejecting the sheet clears the dialog id, and the host then drops the sheet, so the pointer
    // must not be used afterwards.
    sheet->reject();
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    EXPECT_EQ(view->toolsHost()->sheet(), nullptr);
}

TEST_F(ToolDialogsTest, TraceShowsLoopsMirrorsThemAndAddsThePath) {
    openWorkspace({photo(discPicture())});
    QDialog* sheet = openDialog("trace", {"photo"});
    ASSERT_NE(sheet, nullptr);
    auto* dialog = sheet->findChild<MacTraceDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Waits for both conditions because the checks below need a finished run as well as its loops.
    ASSERT_TRUE(
        waitFor([&] { return !dialog->model().busy() && !dialog->model().loops().empty(); }));
    // The picture is only 200 pixels wide, so the 480 samples a side are the tracer's own grid and
    // not the picture's size.
    EXPECT_EQ(dialog->status()->text(), QStringLiteral("1 contours · 480×480 samples"));
    EXPECT_FALSE(app->tools().shown().tracePreview.empty());
    EXPECT_FALSE(dialog->busyMark()->isVisible());
    saveShot(*sheet, "tool_dialog_trace_en_light.png");

    dialog->threshold()->slider()->setValue(20);  // levels 0 … 5: too dark for the disc
    // The slider counts in its own units: position 20 arrives as threshold 5.
    EXPECT_EQ(app->tools().shown().tr.threshold, 5);
    // Here only the end of the run can be awaited, since no loops are expected.
    ASSERT_TRUE(waitFor([&] { return !dialog->model().busy(); }));
    EXPECT_TRUE(dialog->model().loops().empty());
    QTest::mouseClick(dialog->buttons()->okButton(), Qt::LeftButton);
    // With nothing found, OK reports it and leaves the sheet open for another try.
    EXPECT_EQ(store->flash(), "Nothing to trace");
    EXPECT_TRUE(sheet->isVisible());

    // Moves the threshold back up so that the disc is found again, then waits for the new run
    // before applying.
    dialog->threshold()->slider()->setValue(500);
    ASSERT_TRUE(waitFor([&] { return !dialog->model().busy(); }));
    // Sent to the sheet and not to a number field, so Return runs OK.
    QTest::keyClick(sheet, Qt::Key_Return);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    // Applying clears the canvas preview just as Escape does; only the added path remains.
    EXPECT_TRUE(app->tools().shown().tracePreview.empty());
    ASSERT_EQ(elements().size(), 2u);
    EXPECT_EQ(elements().back().name, "Trace");
}

TEST_F(ToolDialogsTest, EscapeEndsATraceAndItsCanvasPreview) {
    openWorkspace({photo(discPicture())});
    QDialog* sheet = openDialog("trace", {"photo"});
    auto* dialog = sheet->findChild<MacTraceDialog*>();
    ASSERT_TRUE(waitFor([&] { return !dialog->model().loops().empty(); }));
    // Makes sure that there is a preview to lose before Escape is pressed.
    ASSERT_FALSE(app->tools().shown().tracePreview.empty());
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    EXPECT_TRUE(app->tools().shown().tracePreview.empty());
    EXPECT_EQ(elements().size(), 1u);
}

TEST_F(ToolDialogsTest, TraceOfAnUnreadablePictureShowsWhy) {
    // The path lies in the temporary folder, but no file is ever written there.
    openWorkspace({photo((tmp.path() / "gone.png").string())});
    QDialog* sheet = openDialog("trace", {"photo"});
    auto* dialog = sheet->findChild<MacTraceDialog*>();
    // Waits on loading instead of loops, because a failed read never yields any.
    ASSERT_TRUE(waitFor([&] { return !dialog->model().loading(); }));
    EXPECT_EQ(dialog->model().error(), "The picture could not be read");
    EXPECT_EQ(dialog->status()->text(), QStringLiteral("0 contours · 0×0 samples"));
    QTest::mouseClick(dialog->buttons()->okButton(), Qt::LeftButton);
    settle();
    // Unlike a readable picture without contours, a failed read lets OK close the dialog.
    EXPECT_FALSE(app->tools().shown().dialog);
}

TEST_F(ToolDialogsTest, TraceInChineseDark) {
    openWorkspace({photo(discPicture())}, "zh", "dark");
    QDialog* sheet = openDialog("trace", {"photo"});
    auto* dialog = sheet->findChild<MacTraceDialog*>();
    ASSERT_TRUE(waitFor([&] { return !dialog->model().loops().empty(); }));
    EXPECT_EQ(dialog->status()->text(), QStringLiteral("轮廓 1 条 · 采样 480×480"));
    saveShot(*sheet, "tool_dialog_trace_zh_dark.png");
}

TEST_F(ToolDialogsTest, AdjustPreviewsFollowTheControlsAndApplyIsOneUndo) {
    openWorkspace({photo(discPicture())});
    QDialog* sheet = openDialog("adjustImg", {"photo"});
    ASSERT_NE(sheet, nullptr);
    auto* dialog = sheet->findChild<MacAdjustDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The model has no element until the picture is ready; the checks below depend on it.
    ASSERT_TRUE(waitFor([&] { return dialog->model().element().has_value(); }));
    EXPECT_EQ(dialog->sampleText()->text(), QStringLiteral("Preview 400×400 samples"));
    EXPECT_FALSE(dialog->thresholdRow()->isVisible());
    EXPECT_EQ(dialog->processedBox()->picture().format(), QImage::Format_Grayscale8);

    dialog->mode()->setFocus();
    QTest::keyClick(dialog->mode(), Qt::Key_Down);  // the next mode: Threshold
    // The change is in the dialog's draft. The element itself receives its settings only with OK.
    EXPECT_EQ(dialog->model().draft().dither, "threshold");
    EXPECT_TRUE(dialog->thresholdRow()->isVisible());
    saveShot(*sheet, "tool_dialog_adjust_en_light.png");

    QLineEdit* dpi = dialog->dpi()->field();
    typeInto(dpi, "5000");
    QTest::keyClick(dpi, Qt::Key_Return);
    // 5000 is cut to the upper limit of 1000 on Return.
    EXPECT_EQ(dialog->model().draft().dpi, 1000);
    // 40 mm at 1000 dpi would be 40 / 25.4 * 1000, about 1575 samples a side. The preview stays at
    // 420, so it is smaller than the full result.
    EXPECT_EQ(dialog->sampleText()->text(), QStringLiteral("Preview 420×420 samples"));

    QTest::mouseClick(dialog->buttons()->okButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(app->tools().shown().dialog);
    ASSERT_TRUE(elements().front().adjust);
    EXPECT_EQ(elements().front().adjust->dither, "threshold");
    // The new mode and the new resolution go in together as one undo step.
    EXPECT_EQ(app->workspace().undoStack().size(), 1u);

    // A new opening brings a new sheet, so both pointers are fetched again.
    sheet = openDialog("adjustImg", {"photo"});
    dialog = sheet->findChild<MacAdjustDialog*>();
    ASSERT_TRUE(waitFor([&] { return dialog->model().element().has_value(); }));
    QTest::mouseClick(dialog->resetButton(), Qt::LeftButton);
    settle();
    // Reset removes the settings altogether instead of storing default ones, and it counts as a
    // second undo step.
    EXPECT_FALSE(elements().front().adjust);
    EXPECT_EQ(app->workspace().undoStack().size(), 2u);
}

}  // namespace
}  // namespace pelkor
