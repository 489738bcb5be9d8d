// jog_simulator_test.cpp - A jog through the live session on the simulated machine, seen by the
// move panel's poll.
#include <gtest/gtest.h>

#include <memory>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "device/session_fixture.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

class JogOnSimulatorTest : public test::SessionTest {
  protected:
    JogOnSimulatorTest() {
        ws.setStore(store.get());
        ws.ensureProject();
        ws.setTopTab("move");
    }
    ~JogOnSimulatorTest() override {
        jog.reset();
        ws.setStore(nullptr);
        stopSession();
    }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    MacMove move{kv, ws};
    std::unique_ptr<MacJog> jog = std::make_unique<MacJog>(ws, move);
};

TEST_F(JogOnSimulatorTest, TheMovePanelsPollSeesWhereTheJogWent) {
    connectSimulator();
    jog->beginPolling();
    ASSERT_TRUE(jog->isReady());
    jog->jogXY(10, 0, 600);
    ASSERT_TRUE(settle([&] { return consoleHas("< ok"); }));
    EXPECT_EQ(console().back(), "< ok");
    EXPECT_TRUE(consoleHas("> $J=G91 G21 X10.000 Y0.000 F600"));

    // The machine gets there; the next poll, a quarter second on, shows it.
    machineTime.advance(5s);
    executor.advance(MacJog::kPollInterval);
    ASSERT_TRUE(settle([&] { return device().mposX == 10; }));
    EXPECT_EQ(device().mposY, 0);
    EXPECT_TRUE(jog->isReady());

    jog->cancelJog();
    ASSERT_TRUE(settle([&] { return consoleHas("> jog cancel (0x85)"); }));
    jog->endPolling();
}

}  // namespace
}  // namespace pelkor
