// move_panel_view_test.cpp - The Move tab as a widget on the simulated machine: a held pad
// button jogs toward the bed edge and its release cancels, a tap steps, and a picture of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "desktop/machine/hold_jog_button.h"
#include "desktop/machine/move_panel_view.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/move_panel.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shot_file.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Drives the Move panel widget with synthetic mouse events and judges it by the lines that reach
// the console log of a simulated machine. A press on a pad button goes through the jog model to
// the session, and the tests move the executor's clock by hand, so the length of a press decides
// between a single step and a jog to the edge. The panel shares the fixture's store, workspace and
// jog model and has to go before them. Each jog test clears the console after connecting, so a
// match comes from its own press.
class MovePanelViewTest : public test::SessionTest {
  protected:
    MovePanelViewTest() {
        test::qtApp();
        ws.setStore(store.get());
        ws.ensureProject();
        ws.setTopTab("move");
        panel = std::make_unique<MacMovePanel>(*store, ws, *jog, 1.0);
        panel->resize(460, 560);
    }
    // Users go before what they use: the panel refers to the jog model, and that to the workspace.
    // The workspace lets go of the store before the session stops.
    ~MovePanelViewTest() override {
        panel.reset();
        jog.reset();
        ws.setStore(nullptr);
        stopSession();
    }
    void settleUi() { test::settleQt(executor); }
    // Searches the whole log, so an earlier line would match as well; call clearConsole() before
    // the action under test.
    bool consoleStartsWith(const std::string& prefix) const {
        const auto& log = store->state().consoleLog;
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& line) { return line.starts_with(prefix); });
    }

    // The order of these members matters: each initializer takes references to members above it.
    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    MacMove move{kv, ws};
    std::unique_ptr<MacJog> jog = std::make_unique<MacJog>(ws, move);
    // Made in the constructor body, once the workspace has its store and a project.
    std::unique_ptr<MacMovePanel> panel;
};

TEST_F(MovePanelViewTest, AHeldPadButtonJogsToTheEdgeAndItsReleaseCancels) {
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // The panel counts as a poller of the jog model only while it is shown; the count is back at 0
    // after hide() below.
    EXPECT_EQ(jog->pollers(), 1);
    HoldJogButton* right = panel->padButton(1, 0);
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(right->press().enabled()) << "no machine yet";

    connectSimulator();
    settleUi();
    ASSERT_TRUE(right->press().enabled());
    clearConsole();

    QTest::mousePress(right, Qt::LeftButton);
    EXPECT_TRUE(right->press().down());
    // 500 ms counts as a hold. G90 in the jog line means an absolute target, here the bed edge,
    // while the tap below sends G91, a relative move.
    executor.advance(500ms);
    ASSERT_TRUE(settle([&] { return consoleStartsWith("> $J=G90 G21 X"); }));
    QTest::mouseRelease(right, Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return consoleHas("> jog cancel (0x85)"); }));
    EXPECT_FALSE(right->press().down());

    // A short press is one step of the stored distance.
    clearConsole();
    QTest::mousePress(panel->padButton(0, 1), Qt::LeftButton);
    executor.advance(100ms);
    QTest::mouseRelease(panel->padButton(0, 1), Qt::LeftButton);
    // Direction (0, 1) times the stored distance of 10 gives X0.000 Y10.000.
    ASSERT_TRUE(settle([&] { return consoleStartsWith("> $J=G91 G21 X0.000 Y10.000"); }));
    // No absolute jog may appear, or the 100 ms press was taken for a hold.
    EXPECT_FALSE(consoleStartsWith("> $J=G90"));

    panel->hide();
    EXPECT_EQ(jog->pollers(), 0);
}

TEST_F(MovePanelViewTest, HidingThePanelWhileHoldingCancelsTheJog) {
    panel->show();
    connectSimulator();
    settleUi();
    clearConsole();
    HoldJogButton* left = panel->padButton(-1, 0);
    QTest::mousePress(left, Qt::LeftButton);
    executor.advance(500ms);
    // Held toward X-, the absolute target is the low edge of the bed, X0.000.
    ASSERT_TRUE(settle([&] { return consoleStartsWith("> $J=G90 G21 X0.000"); }));
    // No mouse release is sent, so the cancel can only come from hiding the panel.
    panel->hide();
    ASSERT_TRUE(settle([&] { return consoleHas("> jog cancel (0x85)"); }));
}

TEST_F(MovePanelViewTest, ClosingThePanelWhileHoldingCancelsTheJog) {
    panel->show();
    connectSimulator();
    settleUi();
    clearConsole();
    QTest::mousePress(panel->padButton(1, 0), Qt::LeftButton);
    executor.advance(500ms);
    ASSERT_TRUE(settle([&] { return consoleStartsWith("> $J=G90 G21 X"); }));
    // Destroys the panel with the button still down. The jog model and the session live on, so the
    // cancel can still be sent.
    panel.reset();
    ASSERT_TRUE(settle([&] { return consoleHas("> jog cancel (0x85)"); }));
}

// Right to left, as in Arabic, the pad keeps the machine's directions: a bed is not mirrored.
TEST_F(MovePanelViewTest, ThePadIsNotMirroredRightToLeft) {
    store->edit([](AppState& s) { s.settings.language = "ar"; });
    // The new panel is built before the assignment destroys the old one, so for a moment both use
    // the same jog model.
    panel = std::make_unique<MacMovePanel>(*store, ws, *jog, 1.0);
    panel->setLayoutDirection(Qt::RightToLeft);
    panel->resize(460, 560);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    // Left edge of a pad button in panel coordinates, so that buttons can be compared whatever
    // widgets they are nested in.
    auto left = [&](int dx, int dy) {
        return panel->padButton(dx, dy)->mapTo(panel.get(), QPoint(0, 0)).x();
    };
    EXPECT_GT(left(1, 0), left(-1, 0)) << "X+ lies right of X-";
    EXPECT_GT(left(1, 1), left(-1, 1));
    // Widget y grows downward, so the Y+ button, being higher, has the smaller y.
    EXPECT_LT(panel->padButton(0, 1)->mapTo(panel.get(), QPoint(0, 0)).y(),
              panel->padButton(0, -1)->mapTo(panel.get(), QPoint(0, 0)).y());
    test::saveShot(panel->grab().toImage(), "move_panel_ar.png");
}

TEST_F(MovePanelViewTest, PictureOnTheSimulator) {
    move.savePositions({MacSavedPos{"p1", "Corner", 20, 30, 0, false}});
    move.setFinishPosition(MacSavedPos{"f", "finish", 120, 80.5, 0, false});
    panel->show();
    connectSimulator();
    settleUi();
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("moveNotice"))->isVisible());
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("moveFinish"))->isVisible());
    const std::filesystem::path file =
        std::filesystem::path(PELKOR_TEST_OUTPUT_DIR) / "move_panel_en_light.png";
    // save() returns false if the file cannot be written, so a missing output folder fails the
    // test.
    EXPECT_TRUE(panel->grab().save(QString::fromStdString(file.string()), "PNG"));
}

}  // namespace
}  // namespace pelkor
