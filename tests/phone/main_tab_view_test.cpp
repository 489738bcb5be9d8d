// main_tab_view_test.cpp - The phone-style tab view's tabs, editor cover and sheets as widgets.
#include "phone/main_tab_view.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "desktop/ui_fixture.h"
#include "phone/editor/editor_view.h"

namespace pelkor::test {
namespace {

using P = MainTabPresentation;

// Checks that the tab view's widgets and its model stay in step, whichever side makes the change.
// Tests act on the tab widget or a dialog and read the model, or call the model and look at the
// widgets. A presentation's sheet is looked up by its enum value and is null while it is closed.
// Where closing a sheet or handling the editor leaves work in the event queue, settle() has to run
// before the result is read.
class MainTabViewTest : public UiTest {
  protected:
    MainTabViewTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        view = std::make_unique<MainTabView>(*store);
        view->show();
    }

    std::unique_ptr<MainTabView> view;
};

TEST_F(MainTabViewTest, FourLabelledTabsOnTheFirstWithNothingOpen) {
    QTabWidget* tabs = view->tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Home"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Me"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(view->editorShown());
    // Goes through the shared list of presentations, so one added to that list is covered here
    // too.
    for (P what : kMainTabPresentations) {
        EXPECT_EQ(view->sheet(what), nullptr);
    }
    // The tabs exist already, so this shows that a language change retitles them in place.
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("创建"));
}

TEST_F(MainTabViewTest, ChoosingATabAndTheModelsTabAgree) {
    view->tabs()->setCurrentIndex(2);
    EXPECT_EQ(view->model().tab(), MainTab::Device);
    view->model().goToCreateTab();
    EXPECT_EQ(view->tabs()->currentIndex(), 1);
    // The tab became current through the model and not through a click, so the highlight colour
    // must follow that route as well.
    EXPECT_EQ(view->tabs()->tabBar()->tabTextColor(1).name(), QStringLiteral("#4f7cff"));
}

TEST_F(MainTabViewTest, TheEditorCoversTheTabsAndHandsOverToTheMonitorSheet) {
    view->model().openEditor();
    EXPECT_TRUE(view->editorShown());
    // One model call has to do both halves: take the editor cover away and bring up the monitor.
    // No settle() runs in between, so both must have happened when the call returns.
    view->model().editorOpensMonitor();
    EXPECT_FALSE(view->editorShown());
    QDialog* monitor = view->sheet(P::Monitor);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
    // Window modality blocks the window the sheet belongs to and leaves unrelated windows usable.
    EXPECT_EQ(monitor->windowModality(), Qt::WindowModal);
}

// The editor is opened and cancelled once before the rename and once after it. If it kept what it
// had loaded the first time, the second cancel would write "Coaster" back over the new name.
TEST_F(MainTabViewTest, AProjectRenamedWhileTheEditorWasClosedKeepsItsNameThroughCancel) {
    const std::string id = store->createProject("Coaster")->id;
    // ASSERT_NE returns from this lambda only, so a missing button is not clicked but the test
    // body carries on. The button is found by its object name, which must stay "editorCancel".
    const auto cancelEditor = [this] {
        auto* cancel = view->editorView()->findChild<QPushButton*>(QStringLiteral("editorCancel"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        settle();
    };
    view->model().openEditor();
    settle();
    ASSERT_TRUE(view->editorShown());
    cancelEditor();
    EXPECT_FALSE(view->editorShown());

    // Asserted because a rename that failed would make the last check fail for the wrong reason.
    ASSERT_TRUE(store->updateProjectInfo(id, "Coaster for Ann", std::nullopt));
    view->model().openEditor();
    settle();
    ASSERT_TRUE(view->editorShown());
    cancelEditor();
    EXPECT_EQ(store->project(id)->name, "Coaster for Ann");
}

// Covers both directions: the user dismisses the dialog and the model's flag must drop, then the
// flag is dropped and the dialog must go.
TEST_F(MainTabViewTest, ClosingASheetClearsItsFlag) {
    view->model().openConsole();
    QDialog* console = view->sheet(P::Console);
    ASSERT_NE(console, nullptr);
    // reject() is what Escape does to a QDialog, so this stands for the user closing the sheet.
    console->reject();
    settle();
    EXPECT_FALSE(view->model().isOpen(P::Console));
    EXPECT_EQ(view->sheet(P::Console), nullptr);

    view->model().openHistory();
    ASSERT_NE(view->sheet(P::History), nullptr);
    view->model().setOpen(P::History, false);
    settle();
    EXPECT_EQ(view->sheet(P::History), nullptr);
}

}  // namespace
}  // namespace pelkor::test
