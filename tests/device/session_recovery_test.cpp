// session_recovery_test.cpp - Bound machines and the station-link recovery, in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/session_fixture.h"
#include "link/device_transport.h"
#include "platform/signal.h"

namespace pelkor::test {
namespace {

constexpr const char* kLinkLost = "Wi\u2011Fi STA dropped. Reconnecting\u2026";
constexpr const char* kReconnected = "Wi\u2011Fi STA reconnected";
constexpr const char* kGiveUp = "Wi\u2011Fi STA dropped.";

// ---- Bound machines

TEST_F(SessionTest, RememberingTheSameMachineAgainRewritesItsEntry) {
    // With no port in the settings the entry is expected to fall back to "8080"; the next test
    // sets "9000" and finds that in the entry instead.
    store->edit([](AppState& s) { s.settings.wifiPort = ""; });
    session->rememberDevice("LASER-1", "c8:2b:96:11:22:33", "L1", "1.1h", "ble", std::nullopt,
                            false);
    ASSERT_EQ(store->state().boundDevices.size(), 1u);
    // Held by value, because the second call rewrites the stored entry and the checks below
    // compare old against new.
    const BoundDevice first = store->state().boundDevices[0];
    EXPECT_EQ(store->state().activeDeviceId, first.id);
    EXPECT_EQ(first.id.rfind("dev_", 0), 0u);
    // "dev_" takes four characters, which leaves ten for the part that tells entries apart.
    EXPECT_EQ(first.id.size(), 14u);
    EXPECT_EQ(first.wifiPort, "8080");
    EXPECT_EQ(first.prefer, "ble");

    clock.advance(5000);
    // The same address in capitals still finds the old entry, so matching ignores case. The entry
    // keeps its id but takes over the spelling and the name given last.
    session->rememberDevice("LASER-1b", "C8:2B:96:11:22:33", "L1", "1.1h", "ble", std::nullopt,
                            false);
    ASSERT_EQ(store->state().boundDevices.size(), 1u);
    const BoundDevice& again = store->state().boundDevices[0];
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.mac, "C8:2B:96:11:22:33");
    EXPECT_EQ(again.name, "LASER-1b");
    // boundAt moves with the clock: 5000 later on the clock gives first.boundAt + 5000, so it
    // tells when the machine was last remembered, not when it was first bound.
    EXPECT_DOUBLE_EQ(again.boundAt, first.boundAt + 5000);
    EXPECT_EQ(store->state().activeDeviceId, first.id);
}

TEST_F(SessionTest, RememberDeviceWritesTheLinkToUseNextTime) {
    struct Case {
        std::string name;
        std::string deviceName;
        std::string kind;
        // No address and an empty address are separate inputs, and the entry must keep them apart:
        // nullopt stays nullopt and "" stays "".
        std::optional<std::string> ip;
        // Expected:
        std::string entryName;
        std::string prefer;
        std::optional<std::string> entryIp;
        std::string lastTransport;
        std::string wifiHost;
        std::string wifiMode;
    };
    const std::vector<Case> cases = {
        {"Bluetooth without an address leaves the Wi-Fi host", "LASER-1", "ble", std::nullopt,
         "LASER-1", "ble", std::nullopt, "ble", "192.168.4.1", "ap"},
        {"Wi-Fi with an address", "LASER-1", "wifi", "10.0.0.7", "LASER-1", "wifi", "10.0.0.7",
         "wifi-sta", "10.0.0.7", "sta"},
        {"an empty name is the mac; the entry's address is trimmed", "", "wifi", " 10.0.0.8 ",
         "AA:BB:CC:DD:EE:01", "wifi", "10.0.0.8", "wifi-sta", " 10.0.0.8 ", "sta"},
        {"an empty address is kept as such and changes no host", "LASER-1", "ble", "", "LASER-1",
         "ble", "", "ble", "192.168.4.1", "ap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same access-point settings and no entries. Otherwise a host or
        // mode written by the Wi-Fi cases would still be there when a later case expects none to
        // be written.
        store->edit([](AppState& s) {
            s.boundDevices.clear();
            s.settings.wifiHost = "192.168.4.1";
            s.settings.wifiMode = "ap";
            s.settings.wifiPort = "9000";
        });
        session->rememberDevice(c.deviceName, "AA:BB:CC:DD:EE:01", "L1", "1.1h", c.kind, c.ip,
                                true);
        ASSERT_EQ(store->state().boundDevices.size(), 1u);
        const BoundDevice& d = store->state().boundDevices[0];
        EXPECT_EQ(d.name, c.entryName);
        EXPECT_EQ(d.prefer, c.prefer);
        EXPECT_EQ(d.ip, c.entryIp);
        EXPECT_EQ(d.wifiPort, "9000");
        EXPECT_TRUE(d.wifiAvailable);
        const Settings& settings = store->state().settings;
        EXPECT_EQ(settings.lastTransport, c.lastTransport);
        EXPECT_EQ(settings.lastBtAddress, "AA:BB:CC:DD:EE:01");
        EXPECT_EQ(settings.lastBtName, c.deviceName);
        EXPECT_EQ(settings.wifiHost, c.wifiHost);
        EXPECT_EQ(settings.wifiMode, c.wifiMode);
    }
}

// ---- Station-link recovery

class StationRecoveryTest : public SessionTest {
  protected:
    // Connects to a machine of its own in station mode, which the test can take away.
    void connectStation() {
        machine.emplace();
        port = machine->port();
        // Earlier connects may have left results behind, so the wait is for one more than there
        // were, not for any.
        const std::size_t before = results.size();
        session->connectWifi("127.0.0.1", port, "sta", recorder());
        ASSERT_TRUE(settle([&] { return results.size() > before; }));
        ASSERT_TRUE(results.back().first);
        // Drops the lines of the connect, so that what the tests find in the console comes from
        // the loss and what follows it.
        clearConsole();
    }
    // Counts failed attempts by their console lines; each refused attempt is expected to add
    // exactly one.
    std::size_t errorLines() const {
        const auto& log = store->state().consoleLog;
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const auto& l) {
            return l.rfind("! wifi error: ", 0) == 0;
        }));
    }
    // Waits for the attempt under way to fail (refused at once on loopback).
    void awaitFailure(std::size_t count) {
        ASSERT_TRUE(settle([&] { return errorLines() == count; }));
        // The work left ready by the failure runs before the caller moves the clock. The pause to
        // the next attempt is then counted from the present virtual time, which the checks at 1499
        // ms and 1500 ms depend on.
        executor.runReady();
    }

    std::optional<testing::GrblResponder> machine;
    // Outlives the machine, so that a test can bring up another one on the port the session keeps
    // trying.
    std::uint16_t port = 0;
};

TEST_F(StationRecoveryTest, AMachineThatComesBackIsReconnectedOnTheThirdAttempt) {
    connectStation();
    machine.reset();  // the machine drops off the network: refused from now on
    ASSERT_TRUE(settle([&] { return consoleHas("! sta reconnect 1"); }));
    EXPECT_TRUE(session->staRecovering());
    // The count includes the attempt under way, so it is already 1 before the first failure.
    EXPECT_EQ(session->staRetries(), 1);
    awaitFailure(1);

    // The next attempt waits 1.5 s after the failure, not a moment less.
    executor.advance(1499ms);
    EXPECT_FALSE(consoleHas("! sta reconnect 2"));
    executor.advance(1ms);
    EXPECT_TRUE(consoleHas("! sta reconnect 2"));
    awaitFailure(2);

    // The new machine must be listening before the pause ends. It comes up after the second
    // failure, so the attempt 1500 ms later is the first to find it.
    machine.emplace(testing::GrblResponder::AtPort{port});
    executor.advance(1499ms);
    EXPECT_FALSE(consoleHas("! sta reconnect 3"));
    executor.advance(1ms);
    EXPECT_TRUE(consoleHas("! sta reconnect 3"));
    ASSERT_TRUE(settle([&] { return store->flash() == kReconnected; }));

    EXPECT_FALSE(session->staRecovering());
    EXPECT_EQ(session->staRetries(), 0);
    EXPECT_TRUE(device().connected);
    EXPECT_EQ(device().connectionType, "wifi-sta");
    EXPECT_TRUE(session->heartbeatRunning());
    // Still two errors: the third attempt succeeded and logged none, and success set the retry
    // count back to 0 above.
    EXPECT_EQ(errorLines(), 2u);
}

TEST_F(StationRecoveryTest, ThreeFailedAttemptsGiveUp) {
    connectStation();
    // Each change of the banner from the one the connect left; a late report of the connect
    // changes the store, not the banner.
    const std::optional<std::string> connected = store->flash();
    std::vector<std::optional<std::string>> flashes;
    Connection watch = store->changed().connect([&](const StoreChange&) {
        // Compares with the last banner recorded, or with the starting one while none is. Banners
        // A, A, B, B after a start of A therefore record a single B.
        if ((flashes.empty() ? connected : flashes.back()) != store->flash()) {
            flashes.push_back(store->flash());
        }
    });
    machine.reset();
    for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(
            settle([&] { return consoleHas("! sta reconnect " + std::to_string(attempt)); }));
        awaitFailure(attempt);
        // Runs out the pause after each failure. After the first and second this starts the next
        // attempt; after the third it must start none, and the recovery ends with the give-up
        // banner.
        executor.advance(1500ms);
    }
    ASSERT_TRUE(settle([&] { return store->flash() == kGiveUp; }));
    EXPECT_FALSE(consoleHas("! sta reconnect 4"));
    // Giving up resets the whole device state to its defaults, not just the connected flag.
    EXPECT_EQ(device(), DeviceState());
    EXPECT_FALSE(session->staRecovering());
    EXPECT_EQ(session->staRetries(), 0);
    EXPECT_EQ(flashes.front(), kLinkLost);
}

TEST_F(StationRecoveryTest, ADisconnectDuringThePauseEndsTheRecovery) {
    connectStation();
    machine.reset();
    awaitFailure(1);
    session->disconnect();
    ASSERT_TRUE(settle([&] { return consoleHas("> disconnected"); }));
    // Well past the 1.5 s pause, so an attempt still scheduled would have shown itself by now.
    executor.advance(5s);
    EXPECT_FALSE(consoleHas("! sta reconnect 2"));
    EXPECT_FALSE(session->staRecovering());
    EXPECT_EQ(store->flash(), "Disconnected");
}

TEST_F(StationRecoveryTest, AConnectOfTheUsersOwnDuringThePauseIsLeftAlone) {
    connectStation();
    machine.reset();
    awaitFailure(1);
    // The result of the station connect is still in the list; without clearing it the wait below
    // would end at once and results[0] would be the wrong one.
    results.clear();
    // Goes to the fixture's own responder, since the station machine is gone, and in "ap" mode, so
    // that the connection type shows whose link is in place.
    session->connectWifi("127.0.0.1", responder.port(), "ap", recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].first);
    // The moment the second attempt would have been due. The recovery must notice the newer
    // connect here and leave its link alone.
    executor.advance(1500ms);
    EXPECT_FALSE(consoleHas("! sta reconnect 2"));
    EXPECT_FALSE(session->staRecovering());
    EXPECT_EQ(device().connectionType, "wifi-ap");
    EXPECT_TRUE(device().connected);
}

TEST_F(StationRecoveryTest, LossReportsThatStartNoRecovery) {
    struct Case {
        std::string name;
        std::function<void()> setUp;
    };
    const std::vector<Case> cases = {
        {"an access-point link", [this] { connectWifi("ap"); }},
        {"a station link with no host",
         [this] {
             connectStation();
             // Two spaces rather than nothing: a host of blanks counts as no host.
             store->edit([](AppState& s) { s.settings.wifiHost = "  "; });
         }},
        {"after the user disconnected",
         [this] {
             connectStation();
             session->disconnect();
             ASSERT_TRUE(settle([&] { return consoleHas("> disconnected"); }));
             // The disconnect changed the connection type. Setting it back to a station link makes
             // sure the report is turned down because the user disconnected, not because of the
             // type.
             store->edit([](AppState& s) { s.device.connectionType = "wifi-sta"; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        clearConsole();
        // The set-up leaves a banner of its own; with it cleared, any banner found below comes
        // from the loss report.
        store->setFlash(std::nullopt);
        session->onStaLinkLost();
        executor.runReady();
        EXPECT_FALSE(session->staRecovering());
        EXPECT_FALSE(store->flash());
        EXPECT_TRUE(store->state().consoleLog.empty());
    }
}

TEST_F(StationRecoveryTest, ASecondLossReportDuringARecoveryIsIgnored) {
    connectStation();
    // The loss is only reported, the machine still listens, so the first attempt succeeds. The
    // second report comes before that attempt has finished and must neither repeat it nor count as
    // another.
    session->onStaLinkLost();
    session->onStaLinkLost();
    ASSERT_TRUE(settle([&] { return store->flash() == kReconnected; }));
    const std::vector<std::string> lines = console();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "! sta reconnect 1"), 1);
    EXPECT_FALSE(consoleHas("! sta reconnect 2"));
}

TEST_F(StationRecoveryTest, ALossDuringAJobOnlyMarksTheMachineDisconnected) {
    connectStation();
    // Must be set before the machine goes, as the session looks at it when the loss is reported.
    store->setJobStreaming(true);
    machine.reset();
    ASSERT_TRUE(settle([&] { return !device().connected; }));
    EXPECT_EQ(device().state, "Disconnect");
    // The log holds its newest line at the front, the reverse of what console() returns.
    EXPECT_EQ(store->state().consoleLog.front(), "! sta dropped during job");
    // Only the displayed state changes: the session keeps its link while the job is marked as
    // streaming.
    EXPECT_TRUE(session->hasLink());
    EXPECT_FALSE(session->staRecovering());
}

// A machine that went silent while its card runs a job: the recovery reaches the same machine
// again through a link still open, and the job the card runs goes on.
TEST_F(StationRecoveryTest, TheRecoveryDuringACardJobLeavesTheJobRunning) {
    connectStation();
    // A job in the state without the streaming flag. Unlike a streamed job, it does not hold the
    // recovery back.
    store->edit([](AppState& s) {
        JobState job;
        job.status = "running";
        s.job = job;
    });
    // The premise of the test: the old link is still open when the recovery replaces it, so
    // closing it must not count as a reason to stop the job.
    ASSERT_TRUE(session->transport()->connected());
    session->onStaLinkLost();
    ASSERT_TRUE(settle([&] { return store->flash() == kReconnected; }));
    EXPECT_EQ(runner().stops, 0);
    EXPECT_EQ(store->state().job->status, "running");
    EXPECT_TRUE(device().connected);
}

TEST_F(StationRecoveryTest, AJobStartedDuringThePauseEndsTheRecovery) {
    connectStation();
    machine.reset();
    awaitFailure(1);
    store->setJobStreaming(true);
    // Whether a job is streaming is looked at again when the pause ends, not only when the loss is
    // reported. Here the second attempt gives way to the job.
    executor.advance(1500ms);
    EXPECT_FALSE(consoleHas("! sta reconnect 2"));
    EXPECT_EQ(store->state().consoleLog.front(), "! sta dropped during job");
    EXPECT_FALSE(session->staRecovering());
    // This way out leaves the count at the one attempt made, whereas success and giving up both
    // set it to 0.
    EXPECT_EQ(session->staRetries(), 1);
}

}  // namespace
}  // namespace pelkor::test
