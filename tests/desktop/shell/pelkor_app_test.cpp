// pelkor_app_test.cpp - The application's windows: the main window, dialog windows per kind.
#include "desktop/shell/pelkor_app.h"

#include <gtest/gtest.h>

#include "desktop/dialogs/mac_device_settings_view.h"
#include "desktop/dialogs/mac_dialogs.h"
#include "desktop/dialogs/settings_view.h"
#include "desktop/model/select/selection_frame.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/root_view.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "desktop_model/workspace_fixture.h"
#include "phone/main_tab_view.h"

namespace pelkor::test {
namespace {

// Checks which windows the application opens, which of them it reuses, and when stored settings
// reach them. The fixture opens a store and builds one PELKORApp over it; the tests edit that
// store or ask for windows by group and kind, then call settle() so that queued events take effect
// before the checks. A restart is played by destroying the application and building another over
// the same store. The application refers to the store, so it has to be gone before the store is.
class PELKORAppTest : public UiTest {
  protected:
    PELKORAppTest() {
        open();
        // Fixed to English because the tests compare window titles and messages as text.
        store->edit([](AppState& s) { s.settings.language = "en"; });
        app = std::make_unique<PELKORApp>(*store);
    }
    ~PELKORAppTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
    }

    std::unique_ptr<PELKORApp> app;
};

TEST_F(PELKORAppTest, ADialogWindowWithoutAValueShowsSettings) {
    EXPECT_EQ(dialogKind(std::nullopt), "settings");
    EXPECT_EQ(dialogKind("device"), "device");

    auto* plain = dynamic_cast<MacSettingsView*>(app->windows().open(kDialogWindowGroup));
    ASSERT_NE(plain, nullptr) << "the window is the Settings dialog itself";
    EXPECT_EQ(plain->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(plain->isWindow());
    EXPECT_TRUE(plain->isVisible());
}

// Both routes refuse an unknown kind, and neither leaves an empty frame behind or adds to the
// window count.
TEST_F(PELKORAppTest, AKindWithoutADialogOpensNoWindow) {
    EXPECT_EQ(app->dialogs().open("nosuch"), nullptr);
    EXPECT_EQ(app->windows().open(kDialogWindowGroup, "nosuch"), nullptr);
    EXPECT_EQ(app->windows().openCount(), 0);
    EXPECT_EQ(app->dialogs().frames().window("nosuch"), nullptr);
}

TEST_F(PELKORAppTest, EachDialogKindHasOneWindowRaisedWhenAskedAgain) {
    QWidget* settings = app->windows().open(kDialogWindowGroup, "settings");
    // No value means "settings", so this must give back the very window opened above, not a second
    // one.
    EXPECT_EQ(app->windows().open(kDialogWindowGroup, std::nullopt), settings);
    QWidget* device = app->windows().open(kDialogWindowGroup, "device");
    EXPECT_NE(device, settings);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(dynamic_cast<MacDeviceSettingsView*>(device), nullptr);
    EXPECT_EQ(app->windows().openCount(), 2);

    settings->close();
    // A closed window may be deleted only when the event loop runs, so the lookup comes after
    // settling.
    settle();
    EXPECT_EQ(app->windows().find(kDialogWindowGroup, "settings"), nullptr);
    QWidget* again = app->windows().open(kDialogWindowGroup, "settings");
    // Not compared with `settings`: that pointer may dangle by now, and a new window could even
    // get the same address.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(app->windows().openCount(), 2);
}

TEST_F(PELKORAppTest, TheMainWindowHostsTheRootViewAndTakesOthersWithItWhenClosed) {
    MainWindow& main = app->showMainWindow();
    EXPECT_EQ(&app->showMainWindow(), &main) << "one main window";
    ASSERT_NE(main.rootView(), nullptr);
    EXPECT_TRUE(main.rootView()->showsWizard());
    app->windows().open(kDialogWindowGroup, "device");
    ASSERT_NE(app->windows().open(kConnectWindowGroup), nullptr);
    // The main window, the device dialog and the connect window.
    EXPECT_EQ(app->windows().openCount(), 3);

    // The close quits as the menu does: once nothing is left to ask, every window goes.
    main.close();
    // The quit needs both the executor's tasks and Qt's events, so each check of the condition
    // also settles the Qt side.
    EXPECT_TRUE(executor.runUntil([this] {
        settle();
        return app->windows().openCount() == 0;
    }));
    EXPECT_EQ(app->mainWindow(), nullptr);
}

// A window maximised when it closed comes back maximised at the next start; one shown in its
// normal size comes back so.
TEST_F(PELKORAppTest, AMaximisedMainWindowComesBackMaximised) {
    MainWindow& first = app->showMainWindow();
    EXPECT_FALSE(first.isMaximized());
    first.showMaximized();
    settle();
    ASSERT_TRUE(first.isMaximized());
    first.close();
    settle();
    // Closing the window is not enough: the application goes too, so the next one can learn the
    // state only from what was kept.
    app.reset();
    settle();

    app = std::make_unique<PELKORApp>(*store);
    MainWindow& second = app->showMainWindow();
    settle();
    EXPECT_TRUE(second.isMaximized());
    // The second half runs the other way, showing that the maximised state is overwritten and does
    // not stick once set.
    second.showNormal();
    settle();
    second.close();
    settle();
    app.reset();
    settle();

    app = std::make_unique<PELKORApp>(*store);
    MainWindow& third = app->showMainWindow();
    settle();
    EXPECT_FALSE(third.isMaximized());
}

TEST_F(PELKORAppTest, ThePreferencesAttachWhenTheWorkspaceFirstShows) {
    MainWindow& main = app->showMainWindow();
    ASSERT_TRUE(main.rootView()->showsWizard());
    settle();
    // Attaching already at the wizard would start the preferences before there is a workspace to
    // serve.
    EXPECT_EQ(app->prefs().store(), nullptr) << "the wizard is not the workspace";

    store->edit([](AppState& s) { s.onboardingDone = true; });
    settle();
    ASSERT_FALSE(main.rootView()->showsWizard());
    EXPECT_EQ(app->prefs().store(), store.get());
    EXPECT_NE(app->prefs().autosaveLoop(), nullptr);
}

TEST_F(PELKORAppTest, TheStoredThemeReachesTheWindows) {
    // Edited before any window exists, so both the main window and a dialog opened later must pick
    // the theme up as they are made.
    store->edit([](AppState& s) { s.settings.theme = "dark"; });
    settle();
    MainWindow& main = app->showMainWindow();
    EXPECT_TRUE(isDarkPalette(main.palette()));
    QWidget* dialog = app->windows().open(kDialogWindowGroup);
    EXPECT_TRUE(isDarkPalette(dialog->palette()));
}

TEST_F(PELKORAppTest, TheEditingToolsServeTheWorkspaceAndTheCanvasPointer) {
    MacWS& ws = app->workspace();
    ws.ensureProject();
    // Nothing is selected yet, so the tool declines with a message instead of changing the design.
    activateDesktopTool(ws, "offset");
    EXPECT_EQ(store->flash(), "Select vector shapes first");

    // The rectangle spans x 50 to 90 and y 50 to 70.
    ws.edit(false, [](Project& p) { p.elements = {rectAt("r", 50, 50, 40, 20)}; });
    ws.setSel({"r"});
    const XFrame frame = *selectionFrame(ws);
    const Point corner = handleScreenPoint(ws, frame, frameAxes(ws, frame), 8);
    // The dragged corner starts at (90, 50) and the opposite one, (50, 70), stays put. Ending at
    // (130, 40) gives a width of 130 - 50 = 80 and a height of 70 - 40 = 30.
    app->pointer().simulateDrag(4, corner, ws.toView({130, 40}));
    const DesignElement& e = store->activeProject()->elements.front();
    EXPECT_NEAR(e.w, 80, 1e-9);
    EXPECT_NEAR(e.h, 30, 1e-9);
    // The setup edit and the whole drag together leave one undo step.
    EXPECT_EQ(ws.undoStack().size(), 1u);
}

TEST_F(PELKORAppTest, TheLinuxDesktopHasNoWindowTabbingToReport) {
    // An empty value, not false: there is no such setting here, which differs from tabbing being
    // turned off.
    EXPECT_EQ(readWindowTabbingAllowed(), std::nullopt);
}

}  // namespace
}  // namespace pelkor::test
