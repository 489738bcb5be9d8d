// session_ble_test.cpp - Bluetooth scan and connect through the session, on a scripted central.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "device/session_fixture.h"
#include "link/device_transport.h"
#include "platform/signal.h"

namespace pelkor::test {
namespace {

using testing::uartPeripheral;

// Checks the scans and connects a session makes on a scripted Bluetooth central, by what the
// store, the console and the central's own records show afterwards. A test starts an operation,
// pumps it with settle, or with runUntilReported where a handshake needs virtual time, and reads
// the outcome that recorder() has put into results. Two clocks take part: bleTime measures the
// scans and executor the handshake probe. Several tests start a second operation before the first
// has ended, to pin down which of the two is stopped and which one reports.
constexpr const char* kMachine = "C8:2B:96:11:22:33";
constexpr const char* kOther = "C8:2B:96:44:55:66";
constexpr const char* kProbeFailure = "Connection failed. Move closer and retry.";
// The flash shows this for each failed case of the table below, also where the reported message is
// "Device not found".
constexpr const char* kConnectFailFlash = "Connection failed. Move closer and retry.";

class BleSessionTest : public SessionTest {
  protected:
    BleSessionTest() {
        // kOther is not added here, so a connect to it fails unless the test adds it first.
        bleCentral->add(uartPeripheral(kMachine, "LASER-1"));
        bleCentral->know(kMachine);  // a peripheral the stack has met before
    }

    // Records each phase the attempt reports.
    LiveDeviceSession::PhaseHandler phaseRecorder() {
        return [this](const std::string& phase) { phases.push_back(phase); };
    }
    // Lets the handshake probe's virtual time run until the attempt reports.
    bool runUntilReported() {
        return drive([&] { return !results.empty(); });
    }

    std::vector<std::string> phases;
};

TEST_F(BleSessionTest, AScanPublishesEachListAndCountsTheFinal) {
    bleCentral->add(uartPeripheral(kOther, "LASER-2", -80));
    std::vector<std::size_t> published;
    Connection watch = store->changed().connect([&](const StoreChange&) {
        // The store also signals changes that leave the list alone, so a size equal to the last
        // one is skipped: 0, 0, 1, 2 is kept as 0, 1, 2.
        if (published.empty() || published.back() != store->btDevices().size()) {
            published.push_back(store->btDevices().size());
        }
    });
    session->scanBle(10);
    // Checked before the test pumps anything: the flag is up and the old list gone by the time
    // scanBle returns.
    EXPECT_TRUE(store->btScanning());
    EXPECT_TRUE(store->btDevices().empty());
    ASSERT_TRUE(settle([&] { return !store->btScanning(); }));

    ASSERT_EQ(store->btDevices().size(), 2u);
    EXPECT_EQ(store->btDevices()[0].uuid, kMachine);  // the stronger signal ranks first
    EXPECT_EQ(store->flash(), "Found 2 BLE");
    // Emptied at the start, then the hub's updates one by one before the final list.
    EXPECT_EQ(published, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(bleTime.now(), std::chrono::seconds(10));
}

TEST_F(BleSessionTest, AScanWithTheRadioOffWaitsItsTimeAndSaysSo) {
    bleCentral->script.poweredOn = false;
    session->scanBle(10);
    ASSERT_TRUE(settle([&] { return !store->btScanning(); }));
    EXPECT_TRUE(store->btDevices().empty());
    EXPECT_EQ(store->flash(), "No device found. Move closer and confirm it is powered on.");
    EXPECT_EQ(bleTime.now(), std::chrono::seconds(10));
}

TEST_F(BleSessionTest, ChoosingADeviceDuringAScanStopsItAndTheScanStillEnds) {
    session->scanBle(10);
    session->connectBle(kMachine, "LASER-1", false, nullptr, recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    EXPECT_TRUE(results[0].first);
    EXPECT_FALSE(store->btScanning());
    const std::vector<std::string> calls = bleCentral->calls();
    EXPECT_EQ(calls.front(), "stop scan");
    // The connect followed before the test had pumped the scan, so the scan was stopped without
    // ever reaching the central.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "scan"), 0);
}

TEST_F(BleSessionTest, OnlyTheNewerOfTwoScansEndsTheScanning) {
    std::vector<std::optional<std::string>> flashes;
    Connection watch = store->changed().connect([&](const StoreChange&) {
        // Samples the flash only while no scan is marked as running. If the older scan took the
        // flag down early, the flash of that moment would come ahead of "Found 1 BLE".
        if (!store->btScanning() && (flashes.empty() || flashes.back() != store->flash())) {
            flashes.push_back(store->flash());
        }
    });
    session->scanBle(10);
    session->scanBle(10);
    ASSERT_TRUE(settle([&] { return !store->btScanning(); }));
    EXPECT_EQ(flashes, (std::vector<std::optional<std::string>>{"Found 1 BLE"}));
    EXPECT_EQ(store->btDevices().size(), 1u);
}

TEST_F(BleSessionTest, AConnectWithHandshakeInstallsTheMachineAndReportsItsPhases) {
    bool hookRan = false;
    session->setConnectedHook([&](DeviceSession&) { hookRan = true; });
    // The id goes in as lower case, and the settings below must hold it in upper case, as kMachine
    // has it.
    session->connectBle("c8:2b:96:11:22:33", "LASER-1", true, phaseRecorder(), recorder());
    ASSERT_TRUE(runUntilReported());

    // A success carries no message; a failure has false and the reason.
    EXPECT_EQ(results[0], std::make_pair(true, std::optional<std::string>()));
    EXPECT_EQ(phases, (std::vector<std::string>{"gatt", "services", "notify", "handshake"}));
    EXPECT_TRUE(hookRan);
    ASSERT_TRUE(session->transport());
    EXPECT_EQ(session->transport()->type(), "ble");
    EXPECT_TRUE(session->heartbeatRunning());
    // The newest line is at the front of consoleLog.
    EXPECT_EQ(store->state().consoleLog.front(), "> ble LASER-1 ok (NUS)");
    EXPECT_EQ(store->flash(), "BLE connected");
    const Settings& settings = store->state().settings;
    EXPECT_EQ(settings.lastTransport, "ble");
    EXPECT_EQ(settings.lastBtAddress, kMachine);
    EXPECT_EQ(settings.lastBtName, "LASER-1");
    EXPECT_EQ(device().name, "BLE LASER-1");
    EXPECT_EQ(device().connectionType, "ble");
    EXPECT_EQ(device().firmware, "grbl-ble");
    EXPECT_EQ(device().temperature, 28);
    EXPECT_FALSE(device().airAssist);
    // The probe asked for a status report and was satisfied by it.
    EXPECT_NE(bleCentral->writtenBytes().find('?'), std::string::npos);
    // A '?' is a real-time character and not a line, so lines() stays empty unless the probe had
    // to go on and send a command.
    EXPECT_TRUE(bleCentral->lines().empty());
}

TEST_F(BleSessionTest, WithoutHandshakeNothingIsWrittenToTheMachine) {
    // The false turns the handshake off: the attempt succeeds without asking the machine anything.
    session->connectBle(kMachine, "LASER-1", false, nullptr, recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    EXPECT_TRUE(results[0].first);
    EXPECT_TRUE(bleCentral->writtenBytes().empty());
}

TEST_F(BleSessionTest, FailedAttemptsLeaveNoLinkAndSayWhy) {
    struct Case {
        std::string name;
        std::string id;
        std::function<void()> script;
        std::string message;
        std::vector<std::string> phases;
    };
    const std::vector<std::string> all = {"gatt", "services", "notify", "handshake"};
    const std::vector<Case> cases = {
        {"a machine that answers nothing like GRBL", kMachine,
         [this] {
             bleCentral->onRealtime([](char) { return std::string("hello\r\n"); });
             bleCentral->onLine([](const std::string&) { return std::string("hello\r\n"); });
         },
         kProbeFailure, all},
        {"a machine that never answers", kMachine,
         [this] {
             bleCentral->onRealtime([](char) { return std::string(); });
             bleCentral->onLine([](const std::string&) { return std::string(); });
         },
         kProbeFailure, all},
        {"a peripheral nobody has seen", kOther, [] {}, "Device not found", {"gatt", "services"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one session and one central, so what the last one recorded must go, or
        // runUntilReported would return at once. A script stays in force until another replaces
        // it; that does not matter to the last case, whose peripheral is not there to answer.
        results.clear();
        phases.clear();
        clearConsole();
        c.script();
        session->connectBle(c.id, "LASER-1", true, phaseRecorder(), recorder());
        ASSERT_TRUE(runUntilReported());
        EXPECT_EQ(results[0], std::make_pair(false, std::optional<std::string>(c.message)));
        // The unknown peripheral gets as far as "services"; "notify" and "handshake" are not
        // reported for it.
        EXPECT_EQ(phases, c.phases);
        EXPECT_FALSE(session->hasLink());
        EXPECT_FALSE(device().connected);
        EXPECT_EQ(store->state().consoleLog.front(), "! ble " + c.message);
        EXPECT_EQ(store->flash(), kConnectFailFlash);
        // The stored transport is the one the session would remember, so a failed attempt must not
        // put "ble" there.
        EXPECT_NE(store->state().settings.lastTransport, "ble");
        EXPECT_FALSE(bleHub.connected());  // the machine is not held after a failed handshake
    }
}

TEST_F(BleSessionTest, TheProbeFailsOnlyAfterItsDeadline) {
    bleCentral->onRealtime([](char) { return std::string("hello\r\n"); });
    bleCentral->onLine([](const std::string&) { return std::string("hello\r\n"); });
    // Only the difference counts, so the test does not depend on where the clock stands after the
    // set-up.
    const Millis start = executor.now();
    session->connectBle(kMachine, "LASER-1", true, nullptr, recorder());
    ASSERT_TRUE(runUntilReported());
    // "hello" answers each request, yet a wrong answer must not end the probe early: the failure
    // may come no sooner than 5 s, and the upper limit leaves 2 s of room.
    EXPECT_GE(executor.now() - start, 5000ms);
    EXPECT_LT(executor.now() - start, 7000ms);
}

TEST_F(BleSessionTest, AFailureAfterAnotherLinkShowsTheMachineDisconnected) {
    connectSimulator();
    // Drops any result the simulator's connect left behind, which would satisfy the wait below
    // before the new attempt has reported.
    results.clear();
    session->connectBle(kOther, "LASER-2", false, nullptr, recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    EXPECT_FALSE(results[0].first);
    EXPECT_FALSE(session->hasLink());
    EXPECT_FALSE(device().connected);
    // The simulator's link is gone although the new attempt failed, but the settings still name
    // it, because a failure does not overwrite them.
    EXPECT_EQ(store->state().settings.lastTransport, "simulator");
}

TEST_F(BleSessionTest, OnlyTheSecondOfTwoConnectsReports) {
    session->connectBle(kOther, "LASER-2", false, nullptr, recorder());
    session->connectBle(kMachine, "LASER-1", false, nullptr, recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    // Gives a late report of the first attempt its chance to arrive before the results are
    // counted.
    executor.runReady();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].first);
    EXPECT_EQ(device().name, "BLE LASER-1");
}

TEST_F(BleSessionTest, AScanStartedDuringAConnectCancelsIt) {
    session->connectBle(kMachine, "LASER-1", false, nullptr, recorder());
    session->scanBle(10);
    // The cancelled connect and the scan end separately, so the wait is for both.
    ASSERT_TRUE(settle([&] { return !results.empty() && !store->btScanning(); }));
    // An attempt displaced by another connect stays silent, as the test above shows; one displaced
    // by a scan reports "Cancelled", though not as a failure on the console.
    EXPECT_EQ(results[0], std::make_pair(false, std::optional<std::string>("Cancelled")));
    EXPECT_FALSE(session->hasLink());
    EXPECT_FALSE(consoleHas("! ble Cancelled"));
    EXPECT_EQ(store->flash(), "Found 1 BLE");
}

TEST_F(BleSessionTest, StatusReportsOfTheMachineReachTheDeviceState) {
    session->connectBle(kMachine, "LASER-1", false, nullptr, recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    // Comes without a request, so it can reach the state only through the notifications that the
    // connect has set up.
    bleCentral->notify("<Run|MPos:12.500,3.000,0.000|FS:900,0>\r\n");
    ASSERT_TRUE(settle([&] { return device().state == "Run"; }));
    EXPECT_DOUBLE_EQ(device().mposX, 12.5);
}

TEST_F(BleSessionTest, CancelDropsTheHubsConnection) {
    session->connectBle(kMachine, "LASER-1", false, nullptr, recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    ASSERT_TRUE(bleHub.connected());
    // Here the link is already up, so this ends a finished connection and not just an attempt. It
    // completes later; the console line is the sign to wait for.
    session->cancelConnect();
    ASSERT_TRUE(settle([&] { return store->state().consoleLog.front() == "> connect cancelled"; }));
    EXPECT_FALSE(bleHub.connected());
    EXPECT_FALSE(device().connected);
}

}  // namespace
}  // namespace pelkor::test
