// job_panel_stop_test.cpp - The job panel's Stop while a homing, a frame or a macro holds the
// machine, through the live session and the real job runner against a GRBL machine on loopback
// TCP that moves until it is reset.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "device/moving_machine.h"
#include "device/session_fixture.h"
#include "gcode/emit/precision_live.h"
#include "job/job_fixture.h"
#include "job/live_job_runner.h"

namespace pelkor::test {
namespace {

class JobPanelStopTest : public SessionTest {
  protected:
    JobPanelStopTest() {
        remakeStore(liveRunnerInto(jobs));
        Project square = coasterProject({});
        square.elements = {rectAt("r", 20, 20)};
        installOnlyProject(*store, square);
        ws.setStore(store.get());
        macros = std::make_unique<MacroRunner>(*store);
    }
    ~JobPanelStopTest() override {
        panel.reset();
        macros.reset();
        jog.reset();
        ws.setStore(nullptr);
        stopSession();
    }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    MacMove move{kv, ws};
    std::unique_ptr<MacJog> jog = std::make_unique<MacJog>(ws, move);
    MacOptimize optimize{kv};
    PrecisionLive precision{kv};
    std::unique_ptr<JobPanel> panel =
        std::make_unique<JobPanel>(ws, move, *jog, optimize, precision);
    LiveJobRunner* jobs = nullptr;
    std::unique_ptr<MacroRunner> macros;
    MovingMachine machine{responder};
};

// Whatever of ours moves the machine, the panel's Stop is live and ends it as it ends a job:
// the machine reset, every route free again.
TEST_F(JobPanelStopTest, StopIsLiveAndEndsAHomingAFrameAndAMacro) {
    connectWifi();
    struct Case {
        const char* name;
        MachineUse holder;
        std::function<void()> press;
    };
    const std::vector<Case> cases = {
        {"homing", MachineUse::Home, [this] { panel->home(); }},
        {"frame", MachineUse::Frame, [this] { panel->frameRect(); }},
        {"macro", MachineUse::Macro, [this] { macros->start("G0 X5\nG0 Y5"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(jobPanelButtons(*store).stop);
        c.press();
        // The machine moves and the hold has asked it so.
        const int polls = machine.polls();
        ASSERT_TRUE(drive([&] { return machine.polls() >= polls + 2; }));
        ASSERT_EQ(store->machine().holder(), c.holder);
        EXPECT_TRUE(jobPanelButtons(*store).stop);
        EXPECT_FALSE(jobPanelButtons(*store).start);

        const int resets = machine.resets();
        panel->stop();
        EXPECT_NE(store->machine().holder(), c.holder);
        ASSERT_TRUE(drive([&] { return !store->machine().holder() && !macros->running(); }));
        EXPECT_EQ(machine.resets(), resets + 1);
        const JobPanelButtons after = jobPanelButtons(*store);
        EXPECT_FALSE(after.stop);
        EXPECT_TRUE(after.start);
        EXPECT_TRUE(after.linked);
    }
}

}  // namespace
}  // namespace pelkor::test
