// escape_key_view_test.cpp - Escape in the workspace window on the simulated machine: a jog held
// on the Move tab's pad is cancelled, and Exit Tool answers the same key.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "desktop/dock/right_dock_view.h"
#include "desktop/machine/hold_jog_button.h"
#include "desktop/machine/move_panel_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Sends Escape to the whole main window, not to the panel, and checks what reaches the simulated
// machine. The fixture starts the application on a fresh project with the Move tab open; the tests
// then either hold a pad button or switch to another tab and tool before pressing the key. The
// console log shows the jog cancel, and the workspace shows which tool is active.
class EscapeKeyViewTest : public test::SessionTest {
  protected:
    EscapeKeyViewTest() {
        test::qtApp();
        store->edit([](AppState& s) { s.onboardingDone = true; });
        store->createProject("Escape");
        app = std::make_unique<PELKORApp>(*store);
        main = &app->showMainWindow();
        main->resize(1400, 900);
        main->show();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        app->menu().showRightPanel("move");
        settleUi();
    }
    ~EscapeKeyViewTest() override {
        // The application, which owns the main window, goes first; work it leaves queued is
        // settled before the session stops.
        app.reset();
        settleUi();
        stopSession();
    }
    void settleUi() { test::settleQt(executor); }
    // Walks from the root view to the dock's upper panel. It gives null if a step has another
    // type, as when a different tab is open, so callers check it first.
    MacMovePanel* movePanel() {
        auto* view = dynamic_cast<MacWorkspaceView*>(main->rootView()->content());
        auto* dock = view != nullptr ? dynamic_cast<MacRightPanels*>(view->dock()) : nullptr;
        return dock != nullptr ? dynamic_cast<MacMovePanel*>(dock->upperPanel()) : nullptr;
    }
    bool consoleStartsWith(const std::string& prefix) const {
        const auto& log = store->state().consoleLog;
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.starts_with(prefix); });
    }

    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

TEST_F(EscapeKeyViewTest, EscapeCancelsAHeldJogOnTheMoveTab) {
    MacMovePanel* panel = movePanel();
    ASSERT_NE(panel, nullptr);
    connectSimulator();
    settleUi();
    clearConsole();
    HoldJogButton* up = panel->padButton(0, 1);
    QTest::mousePress(up, Qt::LeftButton);
    executor.advance(500ms);
    ASSERT_TRUE(settle([&] { return consoleStartsWith("> $J=G90"); }));
    // No cancel may be logged while the button is held, or the check after Escape would prove
    // nothing.
    EXPECT_FALSE(consoleHas("> jog cancel (0x85)"));

    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_TRUE(settle([&] { return consoleHas("> jog cancel (0x85)"); }));
    // The release comes after the check, so it cannot be what caused the cancel.
    QTest::mouseRelease(up, Qt::LeftButton);
    settleUi();
}

// No jog is running here, yet Escape still sends the cancel, and the same key press puts the tool
// back from "trim" to "select".
TEST_F(EscapeKeyViewTest, EscapeLeavesTheToolAndCancelsTheJogOffTheMoveTab) {
    connectSimulator();
    app->menu().showRightPanel("cuts");
    app->workspace().setTool("trim");
    settleUi();
    clearConsole();
    QTest::keyClick(main, Qt::Key_Escape);
    settleUi();
    EXPECT_EQ(app->workspace().tool(), "select");
    EXPECT_TRUE(settle([&] { return consoleHas("> jog cancel (0x85)"); }));
}

}  // namespace
}  // namespace pelkor
