// read_from_controller_test.cpp - Read From Controller against a GRBL machine on loopback.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/dialogs/device_settings.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "device/session_fixture.h"

namespace pelkor::test {
namespace {

// A machine whose "$$" lists the settings each case sets.
class ReadFromControllerTest : public SessionTest {
  protected:
    // Each line sent to the machine is answered here: the settings list for $$, a bare ok for the
    // rest. The closing ok also follows an empty list.
    ReadFromControllerTest() {
        responder.onLine([this](const std::string& line) {
            // The callback reads settings_ while answer() may be replacing it from the test's
            // side, so both take the mutex.
            std::lock_guard lock(mutex_);
            if (line == "$$") {
                std::string reply;
                for (const auto& [n, value] : settings_) {
                    reply += "$" + std::to_string(n) + "=" + value + "\r\n";
                }
                return reply + "ok\r\n";
            }
            return std::string("ok\r\n");
        });
    }
    // The dialog refers to the store and the workspace, so it goes first, while the session is
    // still up. Leaving it to member destruction would let it outlive the stopped session.
    ~ReadFromControllerTest() override {
        dialog.reset();
        stopSession();
    }
    void answer(std::map<int, std::string> settings) {
        std::lock_guard lock(mutex_);
        settings_ = std::move(settings);
    }
    // Runs a read to its end.
    void readAll() {
        // Clears the message of an earlier run, so that the flash a case checks can only come from
        // this one.
        store->setFlash(std::nullopt);
        // The reading state and the button label have to change as soon as the call returns,
        // before the executor runs the task further.
        TaskHandle<void> run = dialog->readFromController();
        ASSERT_TRUE(run.valid());
        EXPECT_TRUE(dialog->reading());
        EXPECT_EQ(dialog->readButtonLabel(), "Reading…");
        // Each of its reads waits out its window on the link.
        ASSERT_TRUE(executor.runUntil([&] { return run.done(); }, 60s));
        ASSERT_FALSE(run.failed());
        EXPECT_FALSE(dialog->reading());
        EXPECT_EQ(dialog->readButtonLabel(), "Read From Controller");
    }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    // Declared after arrange and ws because it is built from ws, which is built from arrange;
    // members are constructed in this order.
    std::unique_ptr<DeviceSettings> dialog = std::make_unique<DeviceSettings>(*store, ws);

  private:
    std::mutex mutex_;
    std::map<int, std::string> settings_;
};

// Without a connection no task is started: the handle is invalid, the reason goes to the flash,
// and the profile and button stay as they were.
TEST_F(ReadFromControllerTest, NotConnectedAsksForAConnection) {
    dialog->loadOnAppear();
    const DeviceProfile before = dialog->profile();
    EXPECT_FALSE(dialog->readFromController().valid());
    EXPECT_EQ(store->flash(), "Connect a device first (Device → Connect / Simulator).");
    EXPECT_FALSE(dialog->reading());
    EXPECT_EQ(dialog->readButtonLabel(), "Read From Controller");
    EXPECT_EQ(dialog->profile(), before);
}

TEST_F(ReadFromControllerTest, ValuesGoIntoTheCopy) {
    connectWifi();
    ASSERT_TRUE(device().connected);
    dialog->loadOnAppear();
    // Holds the loaded profile. It is the expected value wherever a setting is missing or refused,
    // and the starting point of each case.
    const DeviceProfile before = dialog->profile();
    struct Case {
        const char* name;
        std::map<int, std::string> settings;
        double maxX, maxY, accX, accY;
        const char* flash;
    };
    // The two rates, $110 and $111, arrive per minute and are stored per second: 6000 / 60 = 100.
    // The accelerations, $120 and $121, are taken as they are. A zero or a value that isn't a
    // finite number is skipped and not counted. Clamping comes after the division: 3 / 60 = 0.05
    // is lifted to 0.1, and a clamped setting still counts as read.
    const std::vector<Case> cases = {
        {"all four",
         {{110, "6000.000"}, {111, "4800.000"}, {120, "2500.000"}, {121, "2000.000"}},
         100,
         80,
         2500,
         2000,
         "Read 4 settings"},
        {"$120 is 0",
         {{110, "600"}, {111, "480"}, {120, "0"}, {121, "200"}},
         10,
         8,
         before.cutAccX,
         200,
         "Read 3 settings"},
        {"not finite or no number",
         {{110, "inf"}, {111, "1e400"}, {120, "nan"}, {121, "fast"}},
         before.maxX,
         before.maxY,
         before.cutAccX,
         before.cutAccY,
         "The controller returned no settings"},
        {"clamped into the fields",
         {{110, "3"}, {111, "1e300"}, {120, "0.01"}},
         0.1,
         100000,
         0.1,
         before.cutAccY,
         "Read 3 settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the values of the previous case, or a setting that was skipped would show the
        // number read before it.
        dialog->profile() = before;
        answer(c.settings);
        readAll();
        const DeviceProfile& p = dialog->profile();
        EXPECT_EQ(p.maxX, c.maxX);
        EXPECT_EQ(p.maxY, c.maxY);
        EXPECT_EQ(p.cutAccX, c.accX);
        // The controller has one acceleration per axis, and it goes into both the cut and the
        // engrave field.
        EXPECT_EQ(p.engAccX, c.accX);
        EXPECT_EQ(p.cutAccY, c.accY);
        EXPECT_EQ(p.engAccY, c.accY);
        EXPECT_EQ(store->flash(), c.flash);
    }
    // Nothing is stored until OK.
    EXPECT_FALSE(DeviceProfile::hasStored(kv, dialog->type()));
}

// The running task has to survive the loss of its dialog: it finishes without failing, counts its
// two settings and reports them through the store, while no profile is stored.
TEST_F(ReadFromControllerTest, ADialogClosedMidRunLosesTheValuesButStillFlashes) {
    connectWifi();
    dialog->loadOnAppear();
    answer({{110, "6000"}, {111, "4800"}});
    store->setFlash(std::nullopt);
    TaskHandle<void> run = dialog->readFromController();
    ASSERT_TRUE(run.valid());
    // Destroyed after the task has started and before the executor is run to its end, so the
    // values arrive with no dialog to take them.
    dialog.reset();
    ASSERT_TRUE(executor.runUntil([&] { return run.done(); }, 60s));
    EXPECT_FALSE(run.failed());
    EXPECT_EQ(store->flash(), "Read 2 settings");
    EXPECT_FALSE(DeviceProfile::hasStored(kv, "v75"));
}

}  // namespace
}  // namespace pelkor::test
