// workspace_window_test.cpp - The workspace window as widgets: the column, the dock and its
// splitter, rebuilding, sheets, the phone-style cover and the start confirmation.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/import/import_blob.h"
#include "desktop/bars/edit_bar_row.h"
#include "desktop/bars/mac_edit_bar.h"
#include "desktop/bars/mac_tool_strip_view.h"
#include "desktop/bars/mac_toolbar_view.h"
#include "desktop/bars/num_field.h"
#include "desktop/canvas/mac_canvas_view.h"
#include "desktop/connect/connect_window.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/mac_text_dialog.h"
#include "desktop/dock/mac_splitter_view.h"
#include "desktop/house/lb_footer.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_oob_toast_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "desktop/workspace_window_fixture.h"
#include "geometry/region_fixtures.h"
#include "geometry/text/text_measure.h"
#include "i18n/contrast.h"
#include "model/design/project.h"
#include "phone/create/cases_catalog_view.h"
#include "phone/create/create_controls.h"
#include "phone/create/create_view.h"
#include "phone/device/monitor_view.h"
#include "phone/device/presets_view.h"
#include "phone/home/history_view.h"
#include "phone/me/app_settings_view.h"

namespace pelkor {
namespace {

using test::saveShot;

// A press at `from`, moves to each point, and a release, with global positions, on `widget`.
void drag(QWidget& widget, QPoint from, std::initializer_list<QPoint> to) {
    // sendEvent runs the widget's handler before it returns, so a caller can check the outcome of
    // a drag without settling first. The global position is worked out at each step from where the
    // widget stands at that moment.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (QPoint at : to) {
        send(QEvent::MouseMove, at, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, *std::data(to), Qt::NoButton);
}

// Nothing is opened by the constructor: a test picks its language and theme through
// openWorkspace(), which creates the application and sets main. Both stay empty until then, and
// main must not be used after app.reset().
class WorkspaceWindowTest : public test::UiTest {
  protected:
    // The shared toast is installed before an application exists, so messages shown from the start
    // on land in an object the tests can read.
    WorkspaceWindowTest() { MacOOBToast::installShared(&toast); }
    ~WorkspaceWindowTest() override {
        // The order matters: the application goes while the shared toast is still installed, and
        // the toast is uninstalled before this member is destroyed, so no pointer to it is left
        // behind.
        app.reset();
        MacOOBToast::installShared(nullptr);
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    // The main window on the workspace with a small design; the right-hand square leaves the
    // bed by half.
    MacWorkspaceView& openWorkspace(const std::string& language = "en",
                                    const std::string& theme = "light") {
        openWorkspaceStore(language, theme, [](Project& p) {
            // In bed units, disc covers 30 to 70 both ways with its centre at (50, 50), tag covers
            // 90 to 140 across and 40 to 70 down, and half runs from 180 to 220 on a bed that ends
            // at 200. Tests that click on the canvas depend on these places.
            p.bedW = 200;
            p.bedH = 120;
            p.elements = {test::rect("disc", 30, 30, 40, 40), test::rect("tag", 90, 40, 50, 30),
                          test::rect("half", 180, 60, 40, 30)};
        });
        app = std::make_unique<PELKORApp>(*store);
        // The call fills main with the window, so tests can use main only after openWorkspace().
        return test::showWorkspaceWindow(*app, main, 1600, 1000, [this] { settle(); });
    }

    // Declared before app, so it outlives the application when the members are destroyed.
    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

// The sheet "textdlg" is the Edit Text dialog over the window; OK writes the text and ends the
// request.
TEST_F(WorkspaceWindowTest, TheTextSheetIsTheEditTextDialog) {
    MacWorkspaceView& view = openWorkspace();
    DesignElement text;
    text.id = "t";
    text.type = "text";
    text.x = 20;
    text.y = 80;
    text.text = "Hi";
    text.fontSize = 10;
    // The box of a text follows from its letters and size, so it is measured instead of being made
    // up.
    const Gcode::TextSize size = Gcode::measureText(text);
    text.w = size.width;
    text.h = size.height;
    app->workspace().addElement(false, text);
    settle();

    // What the canvas's double click with the preference on does (tested with the pointer).
    app->prefs().setTextDialogId("t");
    app->prefs().setTextDialogDraft("Hi");
    // The id and the draft are set before the sheet is asked for, because the dialog is expected
    // to open with "Hi" already in it.
    app->workspace().setSheet("textdlg");
    settle();
    ASSERT_EQ(app->workspace().sheet(), "textdlg");
    auto* dialog = dynamic_cast<MacTextDialog*>(view.presenter().textDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->editor()->toPlainText(), QStringLiteral("Hi"));
    // With the old text selected, typing replaces it. Without this, "Ho" would be added to "Hi".
    dialog->editor()->selectAll();
    QTest::keyClicks(dialog->editor(), "Ho");
    QTest::mouseClick(dialog->footer()->okButton(), Qt::LeftButton);
    settle();
    // An empty sheet() means that no sheet is requested. The presenter must have dropped its
    // dialog as well, not just hidden it.
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    EXPECT_EQ(view.presenter().textDialog(), nullptr);
    // The text was the last element added, so it is still at the back of the list.
    EXPECT_EQ(store->activeProject()->elements.back().text, "Ho");
}

// The sheet "history" lists the ended jobs; its own Cancel ends the request.
TEST_F(WorkspaceWindowTest, TheHistorySheetListsTheEndedJobs) {
    MacWorkspaceView& view = openWorkspace();
    store->edit([](AppState& s) {
        // Neither the outcome nor the progress is set, so the row's "done · 100%" shows the
        // defaults of a JobHistoryItem.
        JobHistoryItem item;
        item.projectName = "Coasters";
        item.material = "Oak";
        item.transport = "wifi";
        s.jobHistory = {item};
    });
    app->workspace().setSheet("history");
    settle();
    HistoryView* history = view.presenter().history();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    // The history screen has a Cancel of its own, so the one the sheet frame offers stays hidden
    // and there are not two.
    EXPECT_FALSE(view.presenter().sheetCancel()->isVisible());
    const QList<QWidget*> rows = history->findChildren<QWidget*>(QStringLiteral("historyRow"));
    ASSERT_EQ(rows.size(), 1);
    QStringList texts;
    for (const QLabel* label : rows.front()->findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The labels are compared as a list, so their order counts too: name, summary, then transport,
    // with the stored "wifi" shown as "Wi-Fi".
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Coasters"), QStringLiteral("done · 100% · Oak"),
                                  QStringLiteral("Wi-Fi")}));
    QTest::mouseClick(history->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
}

// The sheet "cases" is the Create screen; a design opened from its catalogue closes the sheet,
// clears the selection and shows the whole bed.
TEST_F(WorkspaceWindowTest, TheCasesSheetOpensANewDesignFitted) {
    MacWorkspaceView& view = openWorkspace();
    MacWS& ws = app->workspace();
    // A selection and a zoom are set up beforehand, so that clearing the one and resetting the
    // other can be seen at the end.
    ws.setSel({"disc"});
    ws.zoom(2.5);
    const double zoomed = ws.scale();
    ws.setSheet("cases");
    settle();
    CreateView* create = view.presenter().createView();
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isVisible());
    EXPECT_TRUE(view.presenter().sheetCancel()->isVisible());

    // The screens open one inside the other, from Create to the catalogue to the details of a
    // case. Each click has to settle before the next screen can be looked up.
    QTest::mouseClick(create->casesCard(), Qt::LeftButton);
    settle();
    ASSERT_NE(create->casesSheet(), nullptr);
    auto* cases = create->casesSheet()->findChild<CasesCatalogView*>();
    ASSERT_NE(cases, nullptr);
    QTest::mouseClick(cases->caseCard("case-coaster"), Qt::LeftButton);
    settle();
    ASSERT_NE(cases->detailSheet(), nullptr);
    // Counted as late as possible, so that the difference of one belongs to the click that
    // follows.
    const std::size_t before = store->projects().size();
    QTest::mouseClick(
        cases->detailSheet()->findChild<QPushButton*>(QStringLiteral("caseApplyOpen")),
        Qt::LeftButton);
    settle();
    EXPECT_EQ(ws.sheet(), std::nullopt);
    EXPECT_EQ(view.presenter().sheet(), nullptr);
    EXPECT_EQ(store->projects().size(), before + 1);
    EXPECT_EQ(store->activeProject()->name, "Slate coaster");
    EXPECT_TRUE(ws.sel().empty());
    // Fitted: a further fit changes nothing, and the zoom is gone.
    const double scale = ws.scale();
    const Point offset = ws.offset();
    EXPECT_NE(scale, zoomed);
    ws.fitToBed();
    EXPECT_DOUBLE_EQ(ws.scale(), scale);
    EXPECT_DOUBLE_EQ(ws.offset().x, offset.x);
    EXPECT_DOUBLE_EQ(ws.offset().y, offset.y);
}

// The window hands its canvas the application's pointer: a drag with the rectangle tool draws.
TEST_F(WorkspaceWindowTest, ADragOnTheCanvasDrawsWithTheCurrentTool) {
    MacWorkspaceView& view = openWorkspace();
    MacCanvas& canvas = *view.canvas();
    // The tool is chosen before the press, which starts the drawing.
    app->workspace().setTool("rect");
    const std::size_t before = store->activeProject()->elements.size();
    // The drag covers 120 by 80 pixels around the middle of the canvas.
    const QPoint from(canvas.width() / 2 - 60, canvas.height() / 2 - 40);
    const QPoint to(canvas.width() / 2 + 60, canvas.height() / 2 + 40);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    // The pointer goes in four equal steps, 30 by 20 pixels each, as a real drag reports places on
    // its way. The moves must not add shapes of their own, which is why exactly one more element
    // is expected.
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseMove(&canvas, from + (to - from) * i / 4);
    }
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    settle();
    ASSERT_EQ(store->activeProject()->elements.size(), before + 1);
    EXPECT_EQ(store->activeProject()->elements.back().type, "rect");
}

// A click on the canvas takes the keyboard from a property field, as Tab would: the field drops
// what was typed and shows the clicked shape, and Delete, the arrows and Ctrl+A act on shapes.
TEST_F(WorkspaceWindowTest, AClickOnTheCanvasTakesTheKeysFromAField) {
    MacWorkspaceView& view = openWorkspace();
    // Keyboard focus exists only in an active window; without this QApplication::focusWidget()
    // would be null and the key presses would have no target.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    MacWS& ws = app->workspace();
    MacCanvas& canvas = *view.canvas();
    ws.fitToBed();  // shapes at their size: a click finds the one under it
    ws.setSel({"tag"});
    settle();
    NumField* x = nullptr;
    for (QWidget* widget : main->findChildren<QWidget*>()) {
        auto* row = dynamic_cast<EditBarRow*>(widget);  // no meta-object of its own
        // Rows that are hidden, or that have no x field, are passed over. If several rows qualify,
        // the last one found is used.
        if (row != nullptr && row->isVisible() && row->xField() != nullptr &&
            row->xField()->isVisible()) {
            x = row->xField();
        }
    }
    ASSERT_NE(x, nullptr);
    QTest::mouseClick(x->field(), Qt::LeftButton);
    x->field()->selectAll();
    QTest::keyClicks(x->field(), "77");
    // The rest of the test means something only if the field really has the keyboard at this
    // point.
    ASSERT_TRUE(ws.fieldFocused());

    // Keys go to whichever widget has the focus, not straight to the canvas. A click that left the
    // focus in the field would therefore send Delete and the arrows there, and the checks on the
    // shapes would fail.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    };
    // Looks the shape up afresh at each call, because an edit may replace the elements and leave
    // an older pointer dangling. The result is null once the shape is deleted.
    const auto element = [this](const std::string& id) -> const DesignElement* {
        for (const DesignElement& e : store->activeProject()->elements) {
            if (e.id == id) {
                return &e;
            }
        }
        return nullptr;
    };
    // (50, 50) is the centre of disc in bed units, and toView turns it into canvas pixels at the
    // present zoom.
    const Point disc = ws.toView({50, 50});
    QTest::mouseClick(&canvas, Qt::LeftButton, {},
                      QPoint(static_cast<int>(disc.x), static_cast<int>(disc.y)));
    settle();
    EXPECT_FALSE(ws.fieldFocused());
    EXPECT_EQ(ws.sel(), IdSet({"disc"}));
    EXPECT_FALSE(x->field()->text().startsWith(QStringLiteral("77"))) << "the typed 77 is dropped";
    EXPECT_DOUBLE_EQ(element("tag")->x, 90) << "nor given to the shape selected before";

    press(Qt::Key_Right);
    settle();
    ASSERT_NE(element("disc"), nullptr);
    // One press of the right arrow moves the selected shape by 1, from x 30 to 31.
    EXPECT_DOUBLE_EQ(element("disc")->x, 31);
    press(Qt::Key_Delete);
    settle();
    EXPECT_EQ(element("disc"), nullptr);
    press(Qt::Key_A, Qt::ControlModifier);
    settle();
    // disc is gone, so selecting everything leaves the two others.
    EXPECT_EQ(ws.sel(), IdSet({"tag", "half"}));

    // A click on the empty canvas does the same.
    QTest::mouseClick(x->field(), Qt::LeftButton);
    ASSERT_TRUE(ws.fieldFocused());
    // (100, 100) lies below tag, which ends at 70, and left of half, which starts at 180, so the
    // click hits no shape.
    const Point empty = ws.toView({100, 100});
    QTest::mouseClick(&canvas, Qt::LeftButton, {},
                      QPoint(static_cast<int>(empty.x), static_cast<int>(empty.y)));
    settle();
    EXPECT_FALSE(ws.fieldFocused());
    EXPECT_TRUE(ws.sel().empty());
    press(Qt::Key_A, Qt::ControlModifier);
    settle();
    // Ctrl+A reaching the shapes again shows that a click on empty canvas moves the focus just as
    // one on a shape does.
    EXPECT_EQ(ws.sel().size(), 2u);
    saveShot(*main, "workspace-canvas-keys-en-light.png");
}

TEST_F(WorkspaceWindowTest,
       TheColumnHoldsTheBarsStripCanvasAndDockAndHidingTheDockWidensTheCanvas) {
    MacWorkspaceView& view = openWorkspace();
    ASSERT_NE(view.toolbar(), nullptr);
    EXPECT_EQ(view.toolbar()->buttons().size(), 37u);
    ASSERT_NE(view.toolStrip(), nullptr);
    EXPECT_EQ(view.toolStrip()->width(), 119);
    ASSERT_NE(view.toastView(), nullptr);
    EXPECT_EQ(view.toastView()->parentWidget(), view.canvas()) << "the notice lies over the canvas";
    EXPECT_FALSE(view.nodeBar()->isVisible());
    EXPECT_TRUE(view.dock()->isVisible());
    // The stored width is a double, while the widget's is in whole pixels.
    EXPECT_EQ(view.dock()->width(), static_cast<int>(app->menu().panelW()));
    const int narrow = view.canvas()->width();

    // The canvas gains the width of the dock and also that of the splitter, which hides with it.
    // That is why the gain is expected to be greater than the panel width and not equal to it.
    app->menu().setShowRight(false);
    settle();
    EXPECT_FALSE(view.dock()->isVisible());
    EXPECT_FALSE(view.splitter()->isVisible());
    EXPECT_GT(view.canvas()->width(), narrow + static_cast<int>(app->menu().panelW()));

    // The node bar belongs to the nodes tool: it appears with it and goes when another tool is
    // chosen.
    app->workspace().setTool("nodes");
    settle();
    EXPECT_TRUE(view.nodeBar()->isVisible());
    app->workspace().setTool("select");
    settle();
    EXPECT_FALSE(view.nodeBar()->isVisible());
}

TEST_F(WorkspaceWindowTest, DraggingTheSplittersStoresTheDockSizes) {
    MacWorkspaceView& view = openWorkspace();
    // A known width to start from, so that the sums below do not depend on the default.
    app->menu().setDockSize(MacMenu::DockSize::PanelW, 500);
    settle();
    MacSplitter& vertical = *view.splitter();
    // The pointer ends 40 pixels left of the press, from 3 to -37. The dock lies on the right, so
    // it grows from 500 to 540. The step from 300 to 310 is across the splitter's direction and
    // has no effect.
    drag(vertical, {3, 300}, {{-17, 300}, {-37, 310}});
    // The menu and the key-value store have the new size as soon as the drag returns. The dock
    // itself follows after the events have settled.
    EXPECT_EQ(app->menu().panelW(), 540);
    EXPECT_EQ(store->keyValueStore().getDouble("mac.panelW"), 540);
    settle();
    EXPECT_EQ(view.dock()->width(), 540);

    // The laser part's line stands inside the dock; its rules are the same band.
    MacSplitter horizontal(app->menu(), false);
    // This splitter is not part of a window, so it has no layout to size it and gets its length
    // and thickness here.
    horizontal.resize(300, MacSplitter::kBand);
    // 50 pixels upward, from 3 to -47, make the laser part taller: 430 + 50 = 480.
    drag(horizontal, {100, 3}, {{100, -47}});
    EXPECT_EQ(app->menu().laserH(), 480);
    EXPECT_EQ(store->keyValueStore().getDouble("mac.laserH"), 480);
    // A double click gives the default height of 430 back, whatever the drag had made of it.
    QTest::mouseDClick(&horizontal, Qt::LeftButton, Qt::NoModifier, {100, 3});
    EXPECT_EQ(app->menu().laserH(), 430);
}

// Mirrored in Arabic, the dock stands left of the canvas: a drag into the canvas widens it and a
// drag toward the dock's edge narrows it.
TEST_F(WorkspaceWindowTest, InArabicTheSplitterDragsTheMirroredDockTheRightWay) {
    MacWorkspaceView& view = openWorkspace("ar");
    app->menu().setDockSize(MacMenu::DockSize::PanelW, 500);
    settle();
    // The test rests on the mirrored order, so it is checked before the drags.
    ASSERT_LT(view.dock()->mapToGlobal(QPoint(0, 0)).x(),
              view.canvas()->mapToGlobal(QPoint(0, 0)).x());
    MacSplitter& splitter = *view.splitter();
    // Here a move to the right widens the dock, 500 + 40 = 540. The second drag goes 60 to the
    // left from that width and gives 480.
    drag(splitter, {3, 300}, {{43, 300}});
    EXPECT_EQ(app->menu().panelW(), 540);
    drag(splitter, {3, 300}, {{-57, 300}});
    EXPECT_EQ(app->menu().panelW(), 480);
    settle();
    EXPECT_EQ(view.dock()->width(), 480);
    saveShot(*main, "splitter-dock-ar-light.png");
}

TEST_F(WorkspaceWindowTest, ANewUiRevRebuildsTheContent) {
    MacWorkspaceView& view = openWorkspace();
    QWidget* before = view.content();
    // A QPointer turns null when its widget is deleted, so it can be asked after the rebuild. The
    // plain pointer beside it is used for a comparison of addresses and not followed.
    QPointer<QWidget> strip = view.toolStrip();
    MacPrefsData larger = app->prefs().d();
    larger.iconSize = 3;
    const std::int64_t rev = app->prefs().uiRev();
    // Saving the preferences raises the revision by one, and the view rebuilds its content in
    // answer. References into the old content are void after that.
    app->prefs().save(larger);
    settle();
    EXPECT_EQ(app->prefs().uiRev(), rev + 1);
    EXPECT_NE(view.content(), before);
    EXPECT_TRUE(strip.isNull()) << "the old strip went with the old content";
    // 119 is the strip's width at the normal icon size. The tolerance of 1 covers rounding to
    // whole pixels.
    EXPECT_NEAR(view.toolStrip()->width(), 119 * app->prefs().iconScale(), 1);
}

// The half-outside square's toolpath leaves the bed: the start's own check refuses it with its
// reason, and the question promises nothing of shapes left out.
TEST_F(WorkspaceWindowTest,
       ConfirmingWithAShapeHalfOutsideLeavesTheWarningToTheStartAndCancelStartsNothing) {
    MacWorkspaceView& view = openWorkspace();
    // Asking for confirmation is a state of the workspace. The presenter answers it with the
    // message box, and the answer has to take the state back, whichever button was pressed.
    app->workspace().setConfirmStart(true);
    settle();
    QMessageBox* question = view.presenter().startConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), QStringLiteral("Start laser job?"));
    EXPECT_EQ(question->informativeText(),
              QStringLiteral("Wear eye protection and never leave the laser unattended."));
    // No message is shown beside the question: nothing is warned of before the user has answered.
    EXPECT_EQ(toast.text(), std::nullopt);
    saveShot(*question, "start-question-en-light.png");
    // Wide enough for its title with the frame's buttons beside it.
    QFont titleFont = question->font();
    titleFont.setBold(true);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("PELKOR Studio"));
    EXPECT_GE(question->width(),
              QFontMetrics(titleFont).horizontalAdvance(question->windowTitle()) + 160);

    // The button is found by its English text. The list is a copy of the box's buttons, so the
    // loop can finish even though the click closes the box.
    for (QAbstractButton* b : question->buttons()) {
        if (b->text() == QStringLiteral("Cancel")) {
            b->click();
        }
    }
    settle();
    EXPECT_FALSE(app->workspace().confirmStart());
    // The runner counts the requests to start that reach it, so 0 shows that Cancel ended before
    // it.
    EXPECT_EQ(runner().starts, 0);

    app->workspace().setConfirmStart(true);
    settle();
    // The second request has a box of its own, so the pointer is fetched again instead of reusing
    // the one that was answered.
    question = view.presenter().startConfirmation();
    ASSERT_NE(question, nullptr);
    for (QAbstractButton* b : question->buttons()) {
        if (b->text() == QStringLiteral("Start")) {
            b->click();
        }
    }
    settle();
    EXPECT_FALSE(app->workspace().confirmStart());
    // The shape outside the bed does not hold the dialog back: it passes the request on, once.
    EXPECT_EQ(runner().starts, 1);
}

TEST_F(WorkspaceWindowTest, DeviceOpensItsWindowAndNoSheet) {
    MacWorkspaceView& view = openWorkspace();
    app->workspace().setSheet("device");
    settle();
    // The request is taken back at once, because the device screen is a window beside the
    // workspace and not a sheet over it.
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    EXPECT_EQ(view.presenter().sheet(), nullptr);
    // Such a window is known to the application by its group and its name, which together find it.
    QWidget* window = app->windows().find(kDialogWindowGroup, std::string("device"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Closed here because it stands on its own and no ended sheet request would close it.
    window->close();
    settle();
}

TEST_F(WorkspaceWindowTest, AScreenSheetHasItsSizeAndCancelAndLaserToolSheetsHaveNoCancel) {
    MacWorkspaceView& view = openWorkspace();
    app->workspace().setSheet("monitor");
    settle();
    QDialog* sheet = view.presenter().sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Window-modal blocks the window beneath the sheet but not the application's other windows.
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_GE(sheet->width(), 600);
    EXPECT_GE(sheet->height(), 600);
    ASSERT_TRUE(view.presenter().sheetCancel()->isVisible());
    EXPECT_EQ(view.presenter().sheetCancel()->text(), QStringLiteral("Cancel"));
    saveShot(*sheet, "workspace-sheet-en-light.png");

    // One sheet is asked for while another is open, so the presenter has to exchange them without
    // a close in between.
    app->workspace().setSheet("rotary");
    settle();
    EXPECT_FALSE(view.presenter().sheetCancel()->isVisible());
    app->workspace().setSheet("connect");
    // The connection sheet is minimised and asked for again, and then a different sheet follows.
    // The minimised state must not outlast that change.
    app->workspace().setConnectMin(true);
    app->workspace().setSheet("connect");
    settle();
    app->workspace().setSheet("presets");
    settle();
    EXPECT_FALSE(app->workspace().connectMin());
    view.presenter().sheetCancel()->click();
    settle();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    EXPECT_EQ(view.presenter().sheet(), nullptr);
}

TEST_F(WorkspaceWindowTest, TheConnectSheetIsTheConnectionWindowAndItsCloseEndsIt) {
    MacWorkspaceView& view = openWorkspace();
    app->workspace().setSheet("connect");
    settle();
    // The cast tells whether the sheet holds the real connection window, since sheetScreen() is
    // looked at here as a general widget.
    auto* connect = dynamic_cast<ConnectWindow*>(view.presenter().sheetScreen());
    ASSERT_NE(connect, nullptr);
    EXPECT_TRUE(connect->isVisible());
    EXPECT_FALSE(view.presenter().sheetCancel()->isVisible()) << "it brings its own close";
    saveShot(*view.presenter().sheet(), "workspace-connect-sheet-en-light.png");
    // The close mark is a plain widget found by its object name. It is worked with a mouse click
    // at its centre, as it has no click() to call through this type.
    auto* close = connect->findChild<QWidget*>(QStringLiteral("lightClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    settle();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
}

TEST_F(WorkspaceWindowTest, TheMonitorAndPresetsSheetsShowTheirScreens) {
    MacWorkspaceView& view = openWorkspace();
    app->workspace().setSheet("monitor");
    settle();
    auto* monitor = dynamic_cast<MonitorView*>(view.presenter().sheetScreen());
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->emptyState()->isVisible()) << "no job yet";
    EXPECT_FALSE(monitor->cancelButton()->isVisible()) << "the sheet's own Cancel stands for it";
    EXPECT_TRUE(view.presenter().sheetCancel()->isVisible());

    app->workspace().setSheet("presets");
    settle();
    auto* presets = dynamic_cast<PresetsView*>(view.presenter().sheetScreen());
    ASSERT_NE(presets, nullptr);
    // The chosen power has to travel from the slider through Apply into the store. Applying also
    // ends the sheet request.
    presets->powerSlider()->setValue(30);
    QTest::mouseClick(presets->applyButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
    // The custom parameters are optional, so their presence is asserted before they are read.
    ASSERT_TRUE(store->state().customParams);
    EXPECT_EQ(store->state().customParams->power, 30);
}

// The sheet "appsettings" is the phone-style settings screen; its Save ends the request.
TEST_F(WorkspaceWindowTest, TheAppSettingsSheetShowsTheSettingsScreen) {
    MacWorkspaceView& view = openWorkspace();
    app->workspace().setSheet("appsettings");
    settle();
    auto* settings = dynamic_cast<AppSettingsView*>(view.presenter().sheetScreen());
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    // The settings screen ends with its own buttons, so the frame's Cancel would be a second one.
    EXPECT_FALSE(view.presenter().sheetCancel()->isVisible());
    QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(app->workspace().sheet(), std::nullopt);
}

TEST_F(WorkspaceWindowTest, ThePhoneStyleCoverReturnsToTheDesktop) {
    MacWorkspaceView& view = openWorkspace();
    // A selection made beforehand shows at the end that the cover leaves the workspace's state
    // alone.
    app->workspace().setSel({"tag"});
    app->workspace().setShowClassic(true);
    settle();
    QWidget* cover = view.presenter().classicCover();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(cover->size(), view.size());
    EXPECT_EQ(view.presenter().desktopButton()->text(), QStringLiteral("Desktop"));
    // The button covers nothing of the phone screens (their bell sits in the same corner).
    const QWidget* phone = nullptr;
    // Only direct children are asked for. A search through the whole tree would also meet the
    // widgets inside the phone screens.
    for (QWidget* child : cover->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != view.presenter().desktopButton()) {
            phone = child;
        }
    }
    ASSERT_NE(phone, nullptr);
    // Both rectangles are in the coordinates of the cover, their common parent, so they can be
    // compared directly.
    EXPECT_FALSE(phone->geometry().intersects(view.presenter().desktopButton()->geometry()));
    EXPECT_GT(view.presenter().desktopButton()->x(), cover->width() / 2) << "top trailing";
    saveShot(*main, "phone-home-en-light.png");
    // Its title follows the language while the cover shows.
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    // The button is not built again by the test, so its new title shows that it follows the
    // store's language while it is on screen.
    settle();
    EXPECT_EQ(view.presenter().desktopButton()->text(), QStringLiteral("桌面版"));
    store->edit([](AppState& s) { s.settings.language = "en"; });
    settle();
    EXPECT_EQ(view.presenter().desktopButton()->text(), QStringLiteral("Desktop"));
    view.presenter().desktopButton()->click();
    settle();
    EXPECT_FALSE(app->workspace().showClassic());
    // The cover is dropped when it ends, so its pointers must not be kept past the click.
    EXPECT_EQ(view.presenter().classicCover(), nullptr);
    EXPECT_EQ(app->workspace().sel(), IdSet{"tag"}) << "the workspace is as it was";
}

TEST_F(WorkspaceWindowTest, CancellingTheImporterChangesNothing) {
    MacWorkspaceView& view = openWorkspace();
    // Counted before the dialog opens, to show at the end that cancelling added nothing.
    const std::size_t elements = store->activeProject()->elements.size();
    app->workspace().setShowImporter(true);
    settle();
    ASSERT_NE(view.presenter().importer(), nullptr);
    // It offers every kind the program imports, text, backups and all of G-code's names among
    // them, and then any file.
    const QStringList filters = view.presenter().importer()->nameFilters();
    // There are two entries: one line of patterns parted by spaces, and then "*" for other files.
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(filters.back(), QStringLiteral("*"));
    const QStringList patterns = filters.front().split(QLatin1Char(' '));
    for (const char* offered : {"*.png", "*.svg", "*.json", "*.txt", "*.gcode", "*.nc", "*.gco",
                                "*.tap", "*.cnc", "*.qnrt", "*.ngc", "*.gc", "*.gcod"}) {
        EXPECT_TRUE(patterns.contains(QLatin1String(offered))) << offered;
    }
    // The dialog's filters are turned into standard strings so that the whole list can be compared
    // with importerNameFilters(), in order. The names tried above are only samples of it.
    std::vector<std::string> offered;
    for (const QString& filter : filters) {
        offered.push_back(filter.toStdString());
    }
    EXPECT_EQ(offered, importerNameFilters());
    saveShot(*view.presenter().importer(), "workspace-importer-en-light.png");
    view.presenter().importer()->reject();
    settle();
    EXPECT_FALSE(app->workspace().showImporter());
    EXPECT_EQ(store->activeProject()->elements.size(), elements);
}

TEST_F(WorkspaceWindowTest, ScreenshotsWithOneShapeSelectedInEnglishLightAndArabicDark) {
    {
        MacWorkspaceView& view = openWorkspace("en", "light");
        app->workspace().setSel({"tag"});
        app->workspace().fitToBed();
        settle();
        ToolbarButton* rotate = view.toolbar()->button("rotate90");
        ASSERT_NE(rotate, nullptr);
        EXPECT_TRUE(rotate->item().enabled);
        // One shape alone cannot be spread out between others, so the button for it stays
        // disabled, while rotating works.
        EXPECT_FALSE(view.toolbar()->button("distH")->item().enabled);
        saveShot(*main, "workspace-en-light.png");
    }
    // The first application has to be gone completely before a second one opens. It is destroyed
    // first, pending events are handled while the store still exists, then the store goes, and
    // last the tasks waiting in the executor are run. The inner block keeps the old view out of
    // reach after this.
    app.reset();
    settle();
    store.reset();
    executor.runReady();
    MacWorkspaceView& view = openWorkspace("ar", "dark");
    app->workspace().setSel({"disc"});
    app->workspace().fitToBed();
    settle();
    // Arabic turns the layout around, and the title check shows that the texts changed language
    // too.
    EXPECT_EQ(view.layoutDirection(), Qt::RightToLeft);
    EXPECT_NE(view.toolbar()->button("new")->item().title, "New");
    saveShot(*main, "workspace-ar-dark.png");
}

// What a text widget is drawn on: the nearest widget that fills its background, up to the window.
QColor backgroundBehind(const QWidget& widget) {
    // The search starts with the widget itself, so a label that fills its own background is judged
    // on that and not on its parent's.
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow()) {
            // The colour is taken by the widget's own background role, as a container may paint
            // with another role than Window.
            return w->palette().color(w->backgroundRole());
        }
    }
    return widget.palette().color(QPalette::Window);
}

// Passes the colour on with its channels from 0 to 1, the form in which contrastRatio is given
// colours throughout these tests.
Rgba rgba(const QColor& c) {
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

// The contrast of every enabled label and field of the workspace, from the palette it draws with.
std::vector<std::string> unreadableTexts(QWidget& window) {
    std::vector<std::string> found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show when the window does, which leaves out
        // hidden rows and closed panels. Disabled widgets are skipped because they are drawn dim
        // on purpose.
        if (!widget->isVisibleTo(&window) || !widget->isEnabled()) {
            continue;
        }
        QString text;
        QColor ink;
        QColor behind;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // Rich text can bring its own colours in its markup, so the palette would not tell
            // what is on the screen.
            if (label->text().trimmed().isEmpty() || label->textFormat() == Qt::RichText) {
                continue;
            }
            text = label->text();
            ink = label->palette().color(label->foregroundRole());
            behind = backgroundBehind(*label);
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            // An empty field shows its placeholder, which is drawn in a paler colour of its own.
            // Text and ink are therefore chosen by the same condition.
            text = field->text().isEmpty() ? field->placeholderText() : field->text();
            ink = field->palette().color(field->text().isEmpty() ? QPalette::PlaceholderText
                                                                 : QPalette::Text);
            // A transparent field shows the box it sits in, which draws the base colour.
            for (const QWidget* w = field; w != nullptr; w = w->parentWidget()) {
                behind = w->palette().color(QPalette::Base);
                // An alpha of 255 is fully opaque, so nothing further out shines through and the
                // climb can stop.
                if (behind.alpha() == 255) {
                    break;
                }
            }
        } else {
            continue;
        }
        // A field with neither text nor placeholder has nothing to read.
        if (text.isEmpty()) {
            continue;
        }
        const double ratio = contrastRatio(rgba(ink), rgba(behind));
        if (ratio < kReadableContrast) {
            // The entry names the text, the widget and the measured ratio, so a failure can be
            // traced without a picture.
            found.push_back(text.toStdString() + " (" + widget->objectName().toStdString() +
                            "): " + std::to_string(ratio));
        }
    }
    return found;
}

// The mean colour of an icon's drawn pixels.
QColor iconInk(const QIcon& icon) {
    // 18 by 18 at a pixel ratio of 2 asks for a picture of 36 by 36 pixels, which gives thin lines
    // more full pixels.
    const QImage image = icon.pixmap(QSize(18, 18), 2.0).toImage();
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each pixel counts by its opacity: a clear one adds nothing, and one at the soft edge
            // with alpha 0.5 adds half. The empty ground around the glyph therefore does not pull
            // the mean away from the ink.
            r += c.redF() * c.alphaF();
            g += c.greenF() * c.alphaF();
            b += c.blueF() * c.alphaF();
            weight += c.alphaF();
        }
    }
    // A wholly transparent picture has weight 0 and would divide by zero. It gives an invalid
    // colour instead, which the callers test with isValid().
    return weight > 0
               ? QColor::fromRgbF(static_cast<float>(r / weight), static_cast<float>(g / weight),
                                  static_cast<float>(b / weight))
               : QColor();
}

// The icons drawn as pictures in a theme's ink that a theme change must draw again.
std::vector<std::string> iconsUnreadable(QWidget& window) {
    std::vector<std::string> found;
    for (const char* name : {"lockAspect", "laserDeviceSettings"}) {
        // Counts the visible buttons of this name. If there are none, that is reported too,
        // because otherwise a renamed or hidden button would let the check pass without looking at
        // anything.
        int seen = 0;
        for (QAbstractButton* button :
             window.findChildren<QAbstractButton*>(QString::fromLatin1(name))) {
            if (!button->isVisibleTo(&window)) {
                continue;
            }
            ++seen;
            const QColor ink = iconInk(button->icon());
            const QColor behind = backgroundBehind(*button);
            // The order of the conditions matters: an icon with no drawn pixels has no colour to
            // compare and is a finding in itself.
            if (!ink.isValid() || contrastRatio(rgba(ink), rgba(behind)) < kReadableContrast) {
                found.push_back(std::string(name) + ": " + ink.name().toStdString() + " on " +
                                behind.name().toStdString());
            }
        }
        if (seen == 0) {
            found.push_back(std::string(name) + " not shown");
        }
    }
    return found;
}

// A mark that is no text (a chosen state, a box's ground) needs this ratio against what it is
// told apart from.
constexpr double kMarkContrast = 3.0;

// The colour most of a widget's picture is drawn in: the fill of a button or of a box.
QColor mainColour(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    // The pixels are counted by colour. Letters, glyphs and borders cover less area than the fill
    // behind them, so the most frequent colour is the fill.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const auto most =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    // A widget of no size gives an empty picture with no colours to count, and the result is then
    // an invalid colour.
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// The marks and glyphs of the laser panel that say something without words: the chosen
// precision stands out from the other choices, the job buttons' glyphs read on their buttons as
// their titles do, and the job-origin box is drawn in the theme.
std::vector<std::string> marksUnreadable(QWidget& window, bool dark) {
    std::vector<std::string> found;
    // One checked and one unchecked choice are enough for the comparison. When several are
    // unchecked, the last one found stands for them.
    QAbstractButton* chosen = nullptr;
    QAbstractButton* other = nullptr;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->objectName().startsWith(QStringLiteral("laserQuality_")) &&
            button->isVisibleTo(&window)) {
            (button->isChecked() ? chosen : other) = button;
        }
    }
    // Both kinds have to be on screen. With one missing there is nothing to compare, and that is
    // reported as a finding of its own.
    if (chosen == nullptr || other == nullptr) {
        found.emplace_back("the precision choices are not shown");
    } else if (const double ratio =
                   contrastRatio(rgba(mainColour(*chosen)), rgba(mainColour(*other)));
               ratio < kMarkContrast) {
        found.push_back("chosen precision " + mainColour(*chosen).name().toStdString() +
                        " beside " + mainColour(*other).name().toStdString() + ": " +
                        std::to_string(ratio));
    }
    for (const char* name : {"laserPause", "laserStop", "laserStart"}) {
        auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (button == nullptr || !button->isVisibleTo(&window)) {
            found.push_back(std::string(name) + " not shown");
            continue;
        }
        const QColor ink = iconInk(button->icon());
        // The face is taken from the button's palette and not from its picture, in which the glyph
        // and the title are mixed with it.
        const QColor face = button->palette().color(QPalette::Button);
        if (!ink.isValid() || contrastRatio(rgba(ink), rgba(face)) < kReadableContrast) {
            found.push_back(std::string(name) + " glyph " + ink.name().toStdString() + " on " +
                            face.name().toStdString());
        }
    }
    auto* grid = window.findChild<QWidget*>(QStringLiteral("laserOriginGrid"));
    if (grid == nullptr || !grid->isVisibleTo(&window)) {
        found.emplace_back("the job-origin box is not shown");
    } else {
        const Rgba ground = rgba(mainColour(*grid));
        // A ground counts as dark when white stands out from it more than black does. Pure black,
        // for example, contrasts most strongly with white and not at all with black.
        const bool darkGround =
            contrastRatio(ground, Rgba{1, 1, 1, 1}) > contrastRatio(ground, Rgba{0, 0, 0, 1});
        if (darkGround != dark) {
            found.push_back("job-origin box " + mainColour(*grid).name().toStdString() +
                            " in the other theme's ground");
        }
    }
    return found;
}

// Every label and field of the workspace reads at 4.5:1 or more in both themes, and after going
// back from dark to light nothing keeps a colour of the dark palette; the icons drawn in the
// theme's ink are drawn again for each, and the laser panel's marks and glyphs stand out.
TEST_F(WorkspaceWindowTest, EveryLabelAndFieldIsReadableInBothThemes) {
    openWorkspace("en", "light");
    // With a shape selected, the edit bar shows its fields with values, so they take part in the
    // check.
    app->workspace().setSel({"tag"});
    settle();
    for (const char* theme : {"light", "dark", "light"}) {
        SCOPED_TRACE(theme);
        store->edit([theme](AppState& s) { s.settings.theme = theme; });
        settle();
        // Asserted first: had the theme not changed, the checks below would judge the wrong
        // palette.
        ASSERT_EQ(isDarkPalette(QApplication::palette()), std::string(theme) == "dark");
        for (const std::string& text : unreadableTexts(*main)) {
            // Each unreadable text becomes a failure of its own and the loop goes on, so one run
            // lists them together.
            ADD_FAILURE() << text;
        }
        for (const std::string& icon : iconsUnreadable(*main)) {
            ADD_FAILURE() << icon;
        }
        for (const std::string& mark : marksUnreadable(*main, std::string(theme) == "dark")) {
            ADD_FAILURE() << mark;
        }
        // Hidden labels are included here, unlike in the contrast check. One that kept the old
        // palette would show it as soon as it appeared.
        for (QLabel* label : main->findChildren<QLabel*>()) {
            EXPECT_EQ(isDarkPalette(label->palette()), std::string(theme) == "dark")
                << label->text().toStdString();
        }
    }
}

// The workspace in English light and dark, Arabic and Chinese, at the two common laptop sizes.
TEST_F(WorkspaceWindowTest, ScreenshotsOfTheWorkspaceAtLaptopSizes) {
    struct Case {
        const char* language;
        const char* theme;
    };
    // Four pairs of language and theme at two sizes make eight windows and eight pictures.
    for (const Case& c :
         {Case{"en", "light"}, Case{"en", "dark"}, Case{"ar", "light"}, Case{"zh", "light"}}) {
        for (const QSize size : {QSize(1280, 800), QSize(1366, 768)}) {
            const std::string name = std::string("workspace-") + c.language + "-" + c.theme + "-" +
                                     std::to_string(size.width()) + "x" +
                                     std::to_string(size.height()) + ".png";
            SCOPED_TRACE(name);
            // Each round starts from nothing, in the order that the application goes before its
            // store. In the first round app is still empty and resetting it does nothing.
            app.reset();
            settle();
            store.reset();
            executor.runReady();
            MacWorkspaceView& view = openWorkspace(c.language, c.theme);
            // openWorkspace() shows the window at 1600 by 1000, so it is brought down to the
            // laptop size afterwards and has to lay itself out again.
            main->resize(size);
            app->workspace().setSel({"tag"});
            settle();
            saveShot(*main, name);
            // A strip that scrolls says so at the end that has more, and only there.
            auto* strip = view.toolStrip()->findChild<QScrollArea*>();
            ASSERT_NE(strip, nullptr);
            QScrollBar* bar = strip->verticalScrollBar();
            QWidget* after = strip->findChild<QWidget*>(QStringLiteral("scrollHintAfter"));
            QWidget* before = strip->findChild<QWidget*>(QStringLiteral("scrollHintBefore"));
            ASSERT_NE(after, nullptr);
            // A scroll bar whose maximum is 0 has nothing beyond the visible part, so the hint at
            // the end must appear exactly when the maximum is above 0. At the start position
            // nothing lies before, so the other hint is hidden.
            EXPECT_EQ(after->isVisible(), bar->maximum() > 0);
            EXPECT_FALSE(before->isVisible());
            // At a size where the whole strip fits, there is no hint to click. Where it does not,
            // the hint also works as a button: the click scrolls onward, and the hint for the part
            // now left behind appears.
            if (bar->maximum() > 0) {
                QTest::mouseClick(after, Qt::LeftButton);
                EXPECT_GT(bar->value(), 0);
                EXPECT_TRUE(before->isVisible());
            }
        }
    }
}

}  // namespace
}  // namespace pelkor
