// session_status_test.cpp - The heartbeat's cadence and pauses, link losses, pushed reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/session_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "model/device/device_profile.h"
#include "platform/held_wal_write.h"
#include "platform/key_value_store.h"

namespace pelkor::test {
namespace {

TEST_F(SessionTest, HeartbeatPollsOnceASecondAndPassesEachReportOn) {
    connectWifi();
    ASSERT_TRUE(responder.waitForRealtime(1));  // the connect's own status query
    responder.onRealtime([](char) { return std::string("<Alarm|MPos:1,2,3>\r\n"); });
    executor.advance(999ms);
    executor.runReady();
    EXPECT_EQ(responder.realtimeBytes(), "?");
    // The poll logs the alarm; the link's own handler hands the report to the runner, each on
    // its way to the main thread in either order.
    heartbeatTick([&] {
        return store->state().consoleLog.front() == "< <Alarm|MPos:1,2,3>" &&
               !runner().statusLines.empty() && runner().statusLines.back() == "<Alarm|MPos:1,2,3>";
    });
    EXPECT_EQ(responder.realtimeBytes(), "??");
    EXPECT_DOUBLE_EQ(device().mposY, 2);
    EXPECT_EQ(runner().statusLines.back(), "<Alarm|MPos:1,2,3>");
    EXPECT_EQ(store->state().consoleLog.front(), "< <Alarm|MPos:1,2,3>");
}

// The link hands every report it reads to the runner, so the poll that asked for one does not
// hand it on again: each reply counts once in the runner's rules of replies in a row.
TEST_F(SessionTest, EachPolledReportReachesTheRunnerOnce) {
    connectWifi();
    ASSERT_TRUE(responder.waitForRealtime(1));
    for (int tick = 1; tick <= 2; ++tick) {
        const std::string report = "<Alarm|MPos:" + std::to_string(tick) + ",0,0>";
        responder.onRealtime([report](char) { return report + "\r\n"; });
        // The poll logs an alarm reply once it has taken it.
        heartbeatTick([&] { return store->state().consoleLog.front() == "< " + report; });
    }
    // Every path of the first report has run by the time the second poll's reply was taken.
    EXPECT_EQ(std::ranges::count(runner().statusLines, "<Alarm|MPos:1,0,0>"), 1);
}

// A report changes the device state alone and says so, so that screens without a machine on
// them stay as they are.
TEST_F(SessionTest, AStatusReportNotifiesADeviceChangeOnly) {
    connectWifi();
    ASSERT_TRUE(responder.waitForRealtime(1));
    responder.onRealtime([](char) { return std::string("<Run|MPos:4,5,6>\r\n"); });
    StoreChange seen = StoreChange::None;
    Connection watch = store->changed().connect([&](StoreChange change) { seen |= change; });
    heartbeatTick([&] { return device().mposY == 5; });
    EXPECT_TRUE(touches(seen, StoreChange::Device));
    EXPECT_FALSE(touches(seen, StoreChange::OtherState | StoreChange::Projects));
    EXPECT_EQ(device().state, "Run");
}

TEST_F(SessionTest, HeartbeatStandsAsideWhileAJobStreams) {
    connectWifi();
    ASSERT_TRUE(responder.waitForRealtime(1));
    store->setJobStreaming(true);
    executor.advance(3s);
    executor.runReady();
    EXPECT_EQ(responder.realtimeBytes(), "?");
    store->setJobStreaming(false);
    executor.advance(1s);
    EXPECT_TRUE(responder.waitForRealtime(2)) << "polling resumes by itself";
}

TEST_F(SessionTest, HeartbeatFollowsTheProfileAndTheBoard) {
    connectWifi();
    ASSERT_TRUE(responder.waitForRealtime(1));
    DeviceProfile profile = DeviceProfile::load(kv, "v75");
    profile.query = false;
    ASSERT_TRUE(profile.save(kv, "v75"));
    executor.advance(2s);
    executor.runReady();
    EXPECT_EQ(responder.realtimeBytes(), "?") << "query off: no polls";

    // The on-demand poll does not ask the profile.
    auto poll = session->refreshStatus();
    bool polled = false;
    auto handle = spawn(executor, [](Task<void> t, bool& done) -> Task<void> {
        co_await t;
        done = true;
    }(std::move(poll), polled));
    ASSERT_TRUE(settle([&] { return polled; }));
    EXPECT_EQ(responder.realtimeBytes(), "??");

    profile.query = true;
    ASSERT_TRUE(profile.save(kv, "v75"));
    store->edit([](AppState& s) { s.settings.mainboard = "MARLIN"; });
    responder.onLine([](const std::string& line) {
        return line == "M997" ? std::string("M997 PRINTING\r\nok\r\n") : std::string("ok\r\n");
    });
    executor.advance(1s);
    ASSERT_TRUE(responder.waitForLines(1));
    EXPECT_EQ(responder.lines(), (std::vector<std::string>{"M997"}));
    EXPECT_EQ(responder.realtimeBytes(), "??") << "Marlin boards get no \"?\"";
}

TEST_F(SessionTest, AFailedPollOnADroppedLinkEndsTheHeartbeatAndTheConnection) {
    connectWifi("ap");
    ASSERT_TRUE(responder.waitForRealtime(1));
    responder.dropClient();
    ASSERT_TRUE(settleOnFlag([&] { return !session->transport()->connected(); }));
    heartbeatTick([&] { return !session->heartbeatRunning(); });
    EXPECT_EQ(store->state().consoleLog.front(), "! Not connected");
    EXPECT_FALSE(device().connected) << "the machine no longer shows as connected";
}

TEST_F(SilentMachineTest, AMachineThatStopsAnsweringIsShownDisconnected) {
    connectWifi("ap");
    ASSERT_TRUE(responder.waitForRealtime(1));
    responder.onRealtime([](char) { return std::string(); });  // the link stays, nobody answers
    int seconds = 0;
    while (seconds < 20 && device().connected) {
        const std::size_t asked = responder.realtimeBytes().size();
        executor.advance(1s);
        ++seconds;
        ASSERT_TRUE(responder.waitForRealtime(asked + 1));
        // The poll's wait for an answer runs out, and its end comes back.
        executor.runUntil([&] { return !device().connected; }, 500ms);
    }
    EXPECT_FALSE(device().connected);
    EXPECT_LE(seconds, 9) << "no report for 8 s: the machine counts as gone";
    EXPECT_TRUE(consoleHas("! machine stopped answering"));
    EXPECT_EQ(store->flash(),
              "The machine did not answer. Check that it is on and runs GRBL, "
              "then connect again.");
    ASSERT_TRUE(settle([&] { return session->transport() == nullptr; }));
    EXPECT_FALSE(session->heartbeatRunning());
}

TEST_F(SessionTest, PushedReportsReachTheParserThenTheRunner) {
    connectWifi();
    responder.sendRaw("<Run|WPos:4,5,6|FS:900,300>\r\n");
    ASSERT_TRUE(settle([&] { return device().state == "Run"; }));
    EXPECT_DOUBLE_EQ(device().mposX, 4);
    EXPECT_DOUBLE_EQ(device().feedRate, 900);
    ASSERT_FALSE(runner().statusLines.empty());
    EXPECT_EQ(runner().statusLines.back(), "<Run|WPos:4,5,6|FS:900,300>");
}

TEST_F(SessionTest, TheSimulatorIsPolledToo) {
    connectSimulator();
    store->edit([](AppState& s) { s.device.state = "Unknown"; });
    heartbeatTick([&] { return device().state == "Idle"; });
    EXPECT_EQ(runner().statusLines.size(), 1u);
}

// A network scan stops the polls while it waits for its reply; one that another owner's hold
// refuses, or one that ends, leaves the machine followed as before.
TEST_F(SessionTest, AWifiScanRefusedDuringAHoldLeavesTheStatusPollsRunning) {
    connectWifi();
    ASSERT_TRUE(responder.waitForRealtime(1));
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "refused" : "answered");
        MachineOwner::Lease macro;
        if (held) {
            macro = store->machine().take(MachineUse::Macro);
            ASSERT_TRUE(macro);
        }
        std::optional<std::vector<std::string>> listed;
        const TaskHandle<void> scan =
            spawn(executor, session->scanWifiNetworks(
                                [&](const std::vector<std::string>& ssids) { listed = ssids; }));
        ASSERT_TRUE(drive([&] { return scan.done(); }));
        ASSERT_TRUE(listed.has_value());
        EXPECT_TRUE(session->heartbeatRunning());
        // Two more polls, each answered: virtual time moves only once the one before is in.
        const std::size_t polls = responder.realtimeBytes().size();
        ASSERT_TRUE(drive([&] {
            return responder.realtimeBytes().size() >= polls + 2 && session->workersRunning() == 0;
        }));
    }
}

// The disk comes first, so that the fixture's store writes through it.
struct HeldDisk {
    HeldWalWrite disk;
};
class HeldDiskSessionTest : protected HeldDisk, public SessionTest {};

// The heartbeat reads the machine's profile from the settings on the main thread each second;
// a worker writing a state that carries a long program meanwhile must not hold it up, nor a
// setting changed meanwhile.
TEST_F(HeldDiskSessionTest, APollAndASettingDuringAWholeStateSaveDoNotWaitForTheSave) {
    connectWifi();
    ASSERT_TRUE(responder.waitForRealtime(1));
    finishSaves();  // the connect's own save
    Project job = projectNamed("Raster");
    job.importedGcode.emplace();
    for (int i = 0; i < 150000; ++i) {
        job.importedGcode->push_back("G1 X" + std::to_string(i % 200) + ".5 S" +
                                     std::to_string(i % 1000));
    }
    job.id = "proj_RASTER0001";
    store->editProjects([&job](ProjectList& list) {
        list.push_back(std::make_shared<const Project>(std::move(job)));
    });

    disk.arm();
    store->persistInBackground();
    executor.runReady();
    ASSERT_TRUE(disk.waitUntilHeld());
    responder.onRealtime([](char) { return std::string("<Idle|MPos:0,7,0>\r\n"); });
    heartbeatTick([&] { return device().mposY == 7; });
    EXPECT_TRUE(disk.holding()) << "the poll waited for the save";
    ASSERT_TRUE(setPrecisionQuality(kv, "fine"));
    EXPECT_TRUE(disk.holding()) << "the setting waited for the save";

    disk.release();
    ASSERT_TRUE(settleOnFlag([&] { return !store->savePending(); }));
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->projects.size(), store->projects().size());
    EXPECT_EQ(precisionQuality(KeyValueStore(kv.file(), KeyValueStore::Access::ReadOnly)), "fine");
}

}  // namespace
}  // namespace pelkor::test
