// move_panel_test.cpp - The move page over a store on virtual time and a fake device session:
// notices and enabled controls, the setting fields, saved positions, the pad, polling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/move_panel.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "model/device/device_profile.h"
#include "platform/key_value_store.h"

namespace pelkor {
namespace {

using test::FakeDeviceSession;
using test::WorkspaceTest;

// Checks the move page's model, which reads the machine's state from the store, keeps its settings
// through `MacMove` and sends its moves through `MacJog`. All three share one workspace, with an
// idle machine at (100, 50) on a 400 × 300 bed. A test acts on the panel, then looks at the
// settings, the flash or the text that `sent()` returns after running the waiting tasks. While
// shown, the panel counts as one poller of the jog.
class MovePanelTest : public WorkspaceTest {
  protected:
    MovePanelTest() {
        Project p;
        p.id = "proj_bed";
        p.bedW = 400;
        p.bedH = 300;
        openWith({p});
        ws->setTopTab("move");
        move = std::make_unique<MacMove>(kv, *ws);
        jog = std::make_unique<MacJog>(*ws, *move);
        panel = std::make_unique<MovePanelModel>(*ws, *jog);
        session = static_cast<FakeDeviceSession*>(&store->device());
        machine(true, "Idle", 100, 50);
    }
    // Reverse order of construction. Destroying a shown panel withdraws its poller from the jog,
    // so the jog must still be there.
    ~MovePanelTest() override {
        panel.reset();
        jog.reset();
        move.reset();
    }

    std::vector<std::string> sent() {
        executor.runReady();
        return session->sentTexts;
    }

    std::unique_ptr<MacMove> move;
    std::unique_ptr<MacJog> jog;
    std::unique_ptr<MovePanelModel> panel;
    FakeDeviceSession* session = nullptr;
};

TEST_F(MovePanelTest, NoticeAndEnabledControlsFollowTheMachine) {
    struct Case {
        const char* name;
        bool connected;
        const char* state;
        bool streaming;
        MoveNotice notice;
        std::string text;
        bool movable;
        std::string stateWord;
    };
    // No notice does not mean movable: Run and Hold show none, yet moving is off. A streaming job
    // wins over an Idle state, and a disconnected machine has an empty state word although the
    // store still says "Idle".
    const std::vector<Case> cases = {
        {"idle", true, "Idle", false, MoveNotice::None, "", true, "Idle"},
        {"jog", true, "Jog", false, MoveNotice::None, "", true, "Jog"},
        {"run", true, "Run", false, MoveNotice::None, "", false, "Run"},
        {"hold", true, "Hold:0", false, MoveNotice::None, "", false, "Hold:0"},
        {"alarm", true, "Alarm:1", false, MoveNotice::Alarm, "Machine is in Alarm — unlock to move",
         false, "Alarm:1"},
        {"job", true, "Idle", true, MoveNotice::JobBusy, "Job running — moving is disabled", false,
         "Idle"},
        {"disconnected", false, "Idle", false, MoveNotice::NotConnected,
         "Not connected — connect a device to move", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine(c.connected, c.state, 12.5, 3);
        store->setJobStreaming(c.streaming);
        EXPECT_EQ(panel->notice(), c.notice);
        EXPECT_EQ(panel->noticeText(), c.text);
        EXPECT_EQ(panel->movable(), c.movable);
        EXPECT_EQ(panel->connected(), c.connected);
        EXPECT_EQ(panel->stateWord(), c.stateWord);
        // The position stays readable in every row, even without a connection.
        EXPECT_EQ(panel->readout('X'), "X: 12.50");
    }
}

TEST_F(MovePanelTest, SettingFieldsAreClampedWithTheRangeFlash) {
    struct Case {
        const char* name;
        void (MovePanelModel::*commit)(double);
        double entered;
        double (MacMove::*read)() const;
        std::string_view key;
        double stored;
        std::optional<std::string> flash;
    };
    // Each row pairs the panel's setter with the getter and key it should reach, so a mix-up
    // between fields would show. Values outside the range land on its nearer end, such as 0 on
    // 0.01 and 900 on 500; 250 is kept and says nothing.
    const std::vector<Case> cases = {
        {"distance 0", &MovePanelModel::storeDistance, 0, &MacMove::dist, MacMove::kDistKey, 0.01,
         "Allowed range 0.010–500.000; adjusted"},
        {"speed 50000", &MovePanelModel::storeSpeed, 50000, &MacMove::speed, MacMove::kSpeedKey,
         30000, "Allowed range 1.000–30000.000; adjusted"},
        {"distance 250", &MovePanelModel::storeDistance, 250, &MacMove::dist, MacMove::kDistKey,
         250, std::nullopt},
        {"z distance 900", &MovePanelModel::storeZDistance, 900, &MacMove::zDist,
         MacMove::kZDistKey, 500, "Allowed range 0.010–500.000; adjusted"},
        {"z speed 0", &MovePanelModel::storeZSpeed, 0, &MacMove::zSpeed, MacMove::kZSpeedKey, 1,
         "Allowed range 1.000–30000.000; adjusted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row for 250 follows one that flashes, so an old message would spoil its check.
        store->setFlash(std::nullopt);
        ((*panel).*(c.commit))(c.entered);
        EXPECT_EQ(((*move).*(c.read))(), c.stored);
        // The adjusted value is what gets saved, not the one entered.
        EXPECT_EQ(kv.getDouble(c.key), c.stored);
        EXPECT_EQ(store->flash(), c.flash);
    }
}

TEST_F(MovePanelTest, ASavedPositionMovesOnlyAReadyMachine) {
    MacSavedPos p{"id-1", "Corner", 20, 30, 5, true};
    ASSERT_TRUE(move->savePositions({p}));
    // The list has an entry, but none has been picked yet, so the label is a dash.
    EXPECT_EQ(panel->pickerLabel(), "—");
    EXPECT_EQ(panel->pickerItems(),
              (std::vector<std::string>{"Corner  (X: 20.00, Y: 30.00, Z: 5.00)"}));

    panel->goToSavedPosition(p, panel->movable());
    EXPECT_EQ(sent(), (std::vector<std::string>{"$J=G90 G21 X20.000 Y30.000 Z5.000 F800"}));
    EXPECT_EQ(panel->pickerLabel(), "Corner");

    machine(true, "Run", 0, 0);
    // Only this copy changes; the saved entry still has 20. The 44 found in `gx` below therefore
    // comes from the position passed in, and the target fields are filled even though no move is
    // sent.
    p.x = 44;
    panel->goToSavedPosition(p, panel->movable());
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(panel->gx(), 44);
    EXPECT_EQ(panel->gy(), 30);

    // An emptied list still gives the picker one row, the dash, and the label no longer names the
    // entry picked before.
    ASSERT_TRUE(move->savePositions({}));
    EXPECT_EQ(panel->pickerLabel(), "—");
    EXPECT_EQ(panel->pickerItems(), (std::vector<std::string>{"—"}));
}

TEST_F(MovePanelTest, ThePadStepsHoldsAndGoesHome) {
    move->setDist(5);
    // A tap is one relative step of the set distance on both axes.
    panel->padTap(1, 1);
    // A hold heads for the edge in absolute coordinates: from (100, 50), left means X0 with Y kept
    // at 50. Letting go adds no line to the text log.
    panel->padHoldStart(-1, 0);
    panel->padHoldEnd();
    // Home is a jog to X0 Y0 here, not the $H homing cycle.
    panel->goHome();
    // The Z step is still its default of 10; the distance of 5 set above applies to X and Y.
    panel->zStep(-1);
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "$J=G91 G21 X5.000 Y5.000 F800", "$J=G90 G21 X0.000 Y50.000 F800",
                          "$J=G90 G21 X0.000 Y0.000 F800", "$J=G91 G21 Z-10.000 F250"}));
    EXPECT_TRUE(panel->holdAllowed());
    DeviceProfile profile = DeviceProfile::defaultsFor(precisionDeviceType(kv));
    profile.jogJ = false;
    ASSERT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    // Holding depends on $J, since a jog cancel does not stop a plain G0 move. The saved profile
    // takes effect without rebuilding the panel.
    EXPECT_FALSE(panel->holdAllowed());
}

TEST_F(MovePanelTest, ShowHideShowLeavesOnePoller) {
    panel->show();
    // A second show adds no poller; otherwise the single hide below would leave one behind and the
    // poll running.
    panel->show();
    EXPECT_EQ(jog->pollers(), 1);
    panel->hide();
    EXPECT_EQ(jog->pollers(), 0);
    EXPECT_FALSE(jog->polling());
    panel->show();
    EXPECT_EQ(jog->pollers(), 1);
    EXPECT_TRUE(jog->polling());
    // The panel is destroyed while shown, and that too must give its poller back.
    panel.reset();
    EXPECT_EQ(jog->pollers(), 0);
}

TEST_F(MovePanelTest, PositionRequestFinishPositionAndUnlock) {
    panel->requestPosition();
    EXPECT_EQ(sent(), (std::vector<std::string>{"?"}));

    // The finish position can be saved in an alarm, when moving is refused, because saving only
    // reads where the machine stands. Z is left out of it.
    machine(true, "Alarm:1", 120, 80.5);
    panel->saveFinishPosition();
    ASSERT_TRUE(move->finishPos().has_value());
    EXPECT_EQ(move->finishPos()->name, "finish");
    EXPECT_FALSE(move->finishPos()->zOn);
    EXPECT_EQ(store->flash(), "Finish position saved X120.0 Y80.5");
    EXPECT_EQ(panel->finishLine(), "Set Finish Position: X120.0 Y80.5");
    EXPECT_TRUE(kv.get(MacMove::kFinishKey).has_value());

    // The unlock is counted as a command of the session, so the check compares with the count just
    // before it.
    const int before = session->commands;
    panel->unlock();
    EXPECT_EQ(session->commands, before + 1);

    // Without a connection the query is not sent: the log still holds only the first "?".
    machine(false, "Idle", 0, 0);
    panel->requestPosition();
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(store->flash(), "Connect device first");
}

}  // namespace
}  // namespace pelkor
