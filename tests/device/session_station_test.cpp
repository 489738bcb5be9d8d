// session_station_test.cpp - Moving a machine onto the home network through its settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/session_fixture.h"

namespace pelkor::test {
namespace {

// A machine that keeps its Wi-Fi settings as the firmware does, on the loopback responder.
class StationMachine {
  public:
    // Bends single replies of the machine. With the defaults it accepts every line and reads back
    // exactly what it stored, so a case names only what differs.
    struct Script {
        int refuseSsid = 0;  // how many "$53=" lines to refuse first
        std::string rebootReply = "ok\r\n";
        bool echoPassword = false;
        std::optional<std::string> shownSsid =
            std::nullopt;  // what "$$" shows instead of the stored value
        std::optional<std::string> shownPassword = std::nullopt;
        bool settingsUnreadable = false;
        // Shown as the "$50" value whatever text it holds; a "$50=2" line does not change it.
        std::string wifiMode = "1";
    };

    // The handler keeps a pointer to this object, so the object must stay in place while lines can
    // still arrive. The mutex member already rules out copying and moving it.
    explicit StationMachine(testing::GrblResponder& responder) {
        responder.onLine([this](const std::string& line) { return answer(line); });
    }
    // Replaces the whole script, so nothing of an earlier case carries over; the stored name and
    // password do stay.
    void script(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }
    // Returns a copy made under the lock, because the responder's thread may be writing the value.
    std::string ssid() const {
        std::lock_guard lock(mutex_);
        return ssid_;
    }
    std::string password() const {
        std::lock_guard lock(mutex_);
        return password_;
    }

  private:
    std::string answer(const std::string& line) {
        // Held for the whole reply, so a new script takes effect between two lines and never
        // within one.
        std::lock_guard lock(mutex_);
        if (line == "$$") {
            if (script_.settingsUnreadable) {
                return "ok\r\n";
            }
            // The overrides change only what is shown. ssid() and password() still tell what was
            // written, even when the read-back says otherwise.
            return "$50=" + script_.wifiMode + "\r\n$53=" + script_.shownSsid.value_or(ssid_) +
                   "\r\n$54=" + script_.shownPassword.value_or(password_) + "\r\nok\r\n";
        }
        if (line.starts_with("$53=")) {
            // Counts down with each refusal: a value of 2 answers two writes with "error:3" and
            // stores the third.
            if (script_.refuseSsid > 0) {
                --script_.refuseSsid;
                return "error:3\r\n";
            }
            // Everything after the four characters of "$53=" is kept, outer spaces included.
            ssid_ = line.substr(4);
            return "ok\r\n";
        }
        if (line.starts_with("$54=")) {
            password_ = line.substr(4);
            // The echo puts the password into a reply, so that masking is tested on what the
            // machine says and not only on what the session sends.
            return script_.echoPassword ? "[MSG:stored " + password_ + "]\r\nok\r\n" : "ok\r\n";
        }
        if (line == "$50=2") {
            return script_.rebootReply;
        }
        return "ok\r\n";
    }

    mutable std::mutex mutex_;
    Script script_;
    std::string ssid_;
    std::string password_;
};

using Lines = std::vector<std::string>;

class StationTest : public SessionTest {
  protected:
    // The responder's thread answers through `machine`.
    ~StationTest() override { stopSession(); }

    void SetUp() override { connectAfresh(); }

    // Also called between the cases of one test. A successful run ends without a link, so it
    // connects again only then, and a failed run's link is used further.
    void connectAfresh() {
        if (!session->hasLink()) {
            connectWifi();
        }
        clearConsole();
        results.clear();
        phases.clear();
        // The responder's record is not cleared here, so its present length marks where the new
        // case begins.
        linesBefore = responder.lines().size();
    }
    DeviceSession::PhaseReport phaseRecorder() {
        return [this](const std::string& phase) { phases.push_back(phase); };
    }
    void provision(const std::string& ssid = "Home Net",
                   const std::string& password = "hunter2 x") {
        session->provisionStaViaSettings(ssid, password, phaseRecorder(), recorder());
    }
    bool finish(std::size_t count = 1) {
        // Uses drive rather than settle because a run waits on timers, such as the pause before
        // its first write.
        return drive([&] { return results.size() >= count; });
    }
    // Lines the machine received since the case began.
    Lines received() const {
        Lines all = responder.lines();
        return {all.begin() + static_cast<std::ptrdiff_t>(linesBefore), all.end()};
    }
    std::size_t receivedStarting(const std::string& prefix) const {
        const Lines lines = received();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(prefix); }));
    }
    void expectNoConsoleLineHolds(const std::string& secret) {
        for (const std::string& line : console()) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }

    // Destroyed before the members of the base class, the responder among them. That is why the
    // destructor above stops the session while this object still exists.
    StationMachine machine{responder};
    Lines phases;
    std::size_t linesBefore = 0;
};

using Result = std::pair<bool, std::optional<std::string>>;
const Result kOk{true, std::nullopt};

TEST_F(StationTest, AFullRunWritesVerifiesAndRebootsWithThePasswordMasked) {
    machine.script({.echoPassword = true});
    provision();
    ASSERT_TRUE(finish());

    EXPECT_EQ(results, (std::vector<Result>{kOk}));
    EXPECT_EQ(phases, (Lines{"write", "verify", "reboot"}));
    // Both directions are masked: the command, the echo and the read-back. The two lines of the
    // echo reply make one console line joined by a line break, and the two "<" lines after it come
    // from reading the settings back.
    EXPECT_EQ(console(), (Lines{
                             "> sta provision ssid=Home Net",
                             "> $53=Home Net",
                             "< ok",
                             "> $54=***",
                             "< [MSG:stored ***]\nok",
                             "< $53=Home Net",
                             "< $54=***",
                             "> $50=2",
                             "< ok",
                             "> $50=2 sent, device rebooting into STA",
                         }));
    EXPECT_EQ(machine.ssid(), "Home Net");
    EXPECT_EQ(machine.password(), "hunter2 x");
    EXPECT_EQ(received().back(), "$50=2");

    // The session gives up the link itself, although the machine answered "ok" and did not drop
    // it.
    EXPECT_FALSE(session->hasLink());
    EXPECT_FALSE(session->heartbeatRunning());
    EXPECT_FALSE(device().connected);
    EXPECT_EQ(store->state().settings.wifiMode, "sta");

    // Neither the console nor the saved state hold the password.
    expectNoConsoleLineHolds("hunter2");
    // Lets the delayed save fall due. The wait then looks for the run's last console line, so the
    // password is searched for in a state saved after the run and not in an older one.
    executor.advance(1s);
    ASSERT_TRUE(settleOnFlag([&] {
        std::optional<std::string> saved = storedText();
        return saved && saved->find("rebooting into STA") != std::string::npos;
    }));
    EXPECT_EQ(storedText()->find("hunter2"), std::string::npos);
}

TEST_F(StationTest, SettingsReadBackDecideWhetherTheMachineIsSwitched) {
    struct Case {
        const char* name;
        StationMachine::Script script;
        // Empty means the run is expected to succeed.
        std::optional<std::string> failure;
        std::vector<std::string> consoleHas;
        std::string ssid = "Home Net";
    };
    // Only a readable value that differs stops the switch. A password shown as asterisks or
    // settings that cannot be read are let through, while a difference in case alone fails. In the
    // last case " Home " was asked for and "Home" is read back, so the two differ and the machine
    // is not switched.
    const std::vector<Case> cases = {
        {"masked password accepted", {.shownPassword = "*********"}, std::nullopt, {}},
        {"password differs in case", {.shownPassword = "HUNTER2 X"}, "$54 read back mismatch", {}},
        {"name stored otherwise",
         {.shownSsid = "HOME NET"},
         "$53 read back \"HOME NET\"",
         {"< $53=HOME NET"}},
        {"nothing readable",
         {.settingsUnreadable = true},
         std::nullopt,
         {"< $53 unreadable", "< $54 unreadable"}},
        {"name with an outer space, which settings lose",
         {},
         "$53 read back \"Home\"",
         {"< $53=Home"},
         " Home "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connectAfresh();
        // A successful case leaves "sta" here; without the reset, the check that a failed run
        // keeps "ap" would fail after it.
        store->edit([](AppState& s) { s.settings.wifiMode = "ap"; });
        machine.script(c.script);
        provision(c.ssid);
        ASSERT_TRUE(finish());
        for (const std::string& line : c.consoleHas) {
            EXPECT_TRUE(consoleHas(line)) << line;
        }
        expectNoConsoleLineHolds("hunter2");
        if (!c.failure) {
            EXPECT_EQ(results, (std::vector<Result>{kOk}));
            EXPECT_EQ(store->state().settings.wifiMode, "sta");
            continue;
        }
        EXPECT_EQ(results, (std::vector<Result>{{false, c.failure}}));
        EXPECT_EQ(phases, (Lines{"write", "verify"}));
        // A mismatch ends the run before the reboot command, so the machine stays reachable and
        // the link and heartbeat go on.
        EXPECT_EQ(receivedStarting("$50=2"), 0u);
        EXPECT_TRUE(session->hasLink());
        EXPECT_TRUE(device().connected);
        EXPECT_TRUE(session->heartbeatRunning());
        EXPECT_EQ(store->state().settings.wifiMode, "ap");
    }
}

TEST_F(StationTest, ANameRefusedThreeTimesEndsTheRunAfterTwoPauses) {
    std::mutex mutex;
    std::vector<Millis> sentAt;  // virtual time of each "$53=" the machine received
    // Takes the place of the machine's handler for this test, so its script and stored values play
    // no part.
    responder.onLine([&](const std::string& line) {
        if (!line.starts_with("$53=")) {
            return std::string("ok\r\n");
        }
        std::lock_guard lock(mutex);
        // Exact although read on the responder's thread: virtual time stands still until the test
        // advances it.
        sentAt.push_back(executor.now());
        return std::string("error:3\r\n");
    });
    // Counts refusals the session has logged, not those the machine has sent, so the session has
    // taken in the reply before the clock moves on.
    const auto refusals = [&] {
        const Lines lines = console();
        return std::count(lines.begin(), lines.end(), "< error:3");
    };
    // Lets the connect's save and the first heartbeat poll pass: the only timers then due in
    // the next second are the run's own.
    executor.advance(1s);
    ASSERT_TRUE(settle([&] { return !responder.realtimeBytes().empty(); }));
    const Millis start = executor.now();
    provision();
    executor.runReady();
    executor.advance(200ms);  // the heartbeat's pause before the first write
    ASSERT_TRUE(settle([&] { return refusals() == 1; }));
    for (long seen = 2; seen <= 3; ++seen) {
        SCOPED_TRACE(seen);
        // The retry's timer is included in this count. The same count after 399 ms shows that it
        // has not fired, and the one millisecond that follows completes the 400 ms pause.
        const std::size_t timers = executor.pendingTimers();
        executor.advance(399ms);
        executor.runReady();
        EXPECT_EQ(executor.pendingTimers(), timers) << "the retry waits its whole pause";
        executor.advance(1ms);
        ASSERT_TRUE(settle([&] { return refusals() == seen; }));
    }
    ASSERT_TRUE(settle([&] { return !results.empty(); }));

    EXPECT_EQ(results, (std::vector<Result>{{false, "error:3"}}));
    {
        std::lock_guard lock(mutex);
        // 200 ms for the heartbeat's pause, then 400 ms before each retry: 200, 600 and 1000 after
        // the start. No pause follows the third refusal.
        EXPECT_EQ(sentAt, (std::vector<Millis>{start + 200ms, start + 600ms, start + 1000ms}));
    }
    // The command is logged once although it was sent three times; only the replies repeat.
    EXPECT_EQ(console(), (Lines{"> sta provision ssid=Home Net", "> $53=Home Net", "< error:3",
                                "< error:3", "< error:3"}));
    EXPECT_EQ(receivedStarting("$54="), 0u);
    EXPECT_TRUE(session->heartbeatRunning());
}

TEST_F(StationTest, TheMachineDroppingTheLinkAsItRebootsIsSuccess) {
    machine.script({.rebootReply = ""});
    provision();
    bool dropped = false;
    ASSERT_TRUE(drive([&] { return !results.empty(); },
                      [&] {
                          // Runs again and again while the test waits, so the flag makes sure the
                          // link is dropped once. Dropping it only after "$50=2" has arrived makes
                          // the loss part of the reboot and not a failed write.
                          if (!dropped && receivedStarting("$50=2") > 0) {
                              responder.dropClient();
                              dropped = true;
                          }
                      }));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(results, (std::vector<Result>{kOk}));
    EXPECT_FALSE(session->hasLink());
    EXPECT_EQ(store->state().settings.wifiMode, "sta");
    EXPECT_TRUE(consoleHas("> $50=2 sent, device rebooting into STA"));
}

TEST_F(StationTest, AMachineThatRefusesStationModeIsNotShownAsSwitched) {
    machine.script({.rebootReply = "error:9\r\n"});
    provision();
    ASSERT_TRUE(finish());
    EXPECT_EQ(results, (std::vector<Result>{{false, "error:9"}}));
    // An explicit error is retried like a refused name, three sends in all, and then fails the
    // run. A lost link after the same command counts as success, as the test above shows.
    EXPECT_EQ(receivedStarting("$50=2"), 3u);
    EXPECT_TRUE(session->hasLink());
    EXPECT_TRUE(device().connected);
    EXPECT_EQ(store->state().settings.wifiMode, "ap");
    EXPECT_FALSE(consoleHas("> $50=2 sent, device rebooting into STA"));
}

TEST_F(StationTest, APasswordInAnErrorReplyIsMaskedInTheMessage) {
    responder.onLine([](const std::string& line) {
        return line.starts_with("$54=") ? "error:3 bad value " + line.substr(4) + "\r\n"
                                        : std::string("ok\r\n");
    });
    provision("Home Net", "hunter2 x");
    ASSERT_TRUE(finish());
    // The caller's message is masked as well as the console: "error:3 bad value hunter2 x" becomes
    // "error:3 bad value ***".
    EXPECT_EQ(results, (std::vector<Result>{{false, "error:3 bad value ***"}}));
    EXPECT_TRUE(consoleHas("< error:3 bad value ***"));
    expectNoConsoleLineHolds("hunter2");
}

TEST_F(StationTest, ValuesThatWouldChangeTheCommandAreRefusedBeforeAnythingIsSent) {
    const std::string badSsid =
        "SSID may hold only printable ASCII characters other than ?, ! and ~";
    const std::string badPassword =
        "Password may hold only printable ASCII characters other than ?, ! and ~";
    struct Case {
        const char* name;
        std::string ssid;
        std::string password;
        std::string message;
    };
    // A line break would end the setting and begin another command, and the excluded characters
    // have meanings of their own to the machine wherever they stand. 65 bytes is the first length
    // over the limit of 64.
    const std::vector<Case> cases = {
        {"empty name", "", "pw", "SSID required"},
        {"second command in the name", "Home\n$X", "pw", badSsid},
        {"status character in the name", "Home?", "pw", badSsid},
        {"second command in the password", "Home", "pw\r\n$50=2", badPassword},
        {"jog cancel byte in the password", "Home", "pw\x85", badPassword},
        {"password too long", "Home", std::string(65, 'p'), "Password too long (at most 64 bytes)"},
    };
    const std::int64_t generation = session->connectGeneration();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        provision(c.ssid, c.password);
        // Checked without running the executor: a refusal reaches the callback within the call
        // itself.
        ASSERT_EQ(results.size(), 1u) << "refused at once";
        EXPECT_EQ(results[0], (Result{false, c.message}));
    }
    executor.runReady();
    // An unchanged generation shows that a refused call does not supersede anything, so a connect
    // or run under way would not be disturbed by bad input.
    EXPECT_EQ(session->connectGeneration(), generation);
    EXPECT_TRUE(session->heartbeatRunning());
    EXPECT_TRUE(received().empty());
    EXPECT_TRUE(console().empty());
    EXPECT_TRUE(phases.empty());
}

TEST_F(StationTest, ASecondRunSupersedesTheFirst) {
    Lines firstPhases;
    std::vector<Result> firstResults;
    session->provisionStaViaSettings(
        "First", "pw-one", [&](const std::string& p) { firstPhases.push_back(p); },
        [&](bool ok, const std::optional<std::string>& m) { firstResults.emplace_back(ok, m); });
    // Waits until the first run has written its name, so that it is superseded in the middle and
    // not before it began.
    ASSERT_TRUE(drive([&] { return receivedStarting("$53=First") > 0; }));
    provision("Second", "pw-two");
    ASSERT_TRUE(finish());

    EXPECT_TRUE(firstResults.empty()) << "a superseded run reports nothing";
    // The first run had entered its write phase and must not get as far as verifying, or its
    // read-back would mix with the second run's writes.
    EXPECT_EQ(firstPhases, (Lines{"write"}));
    EXPECT_EQ(results, (std::vector<Result>{kOk}));
    EXPECT_EQ(phases, (Lines{"write", "verify", "reboot"}));
    EXPECT_EQ(machine.ssid(), "Second");
    EXPECT_EQ(machine.password(), "pw-two");
}

TEST_F(StationTest, CancellingDuringTheFirstPauseReportsNothing) {
    provision();
    // Takes the run as far as its first pause, before any write; the clock has not moved yet.
    executor.runReady();
    session->cancelConnect();
    ASSERT_TRUE(drive([&] { return consoleHas("> connect cancelled"); }));
    // Far beyond the 200 ms pause, so a run that survived the cancel would have written by now.
    // The empty phases also show that "write" is reported only after that pause.
    executor.advance(1s);
    executor.runReady();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(phases.empty());
    EXPECT_TRUE(received().empty());
}

// Built on SessionTest because the set-up of StationTest would connect first. It also passes no
// phase callback, which the run has to accept.
TEST_F(SessionTest, StationSetUpWithoutALinkSaysNotConnected) {
    std::vector<std::pair<bool, std::optional<std::string>>> done;
    session->provisionStaViaSettings(
        "Home", "pw", nullptr,
        [&](bool ok, const std::optional<std::string>& m) { done.emplace_back(ok, m); });
    ASSERT_TRUE(settle([&] { return !done.empty(); }));
    EXPECT_EQ(done, (std::vector<Result>{{false, "Not connected"}}));
    EXPECT_FALSE(session->heartbeatRunning());
    EXPECT_TRUE(console().empty());
}

TEST_F(StationTest, TheWifiModeSettingIsReadAsAWholeNumber) {
    // The whole text must be a number that fits 64 bits. A sign is allowed, but "2.5" is not cut
    // down to 2, and the twenty digits of the last case overflow and give no value.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"2", 2},
        {"+2", 2},
        {"-1", -1},
        {"2.5", std::nullopt},
        {"sta", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        machine.script({.wifiMode = text});
        // The outer optional tells that the read has finished, the inner one whether it gave a
        // number. A single optional could not tell an unreadable mode from a read still under way.
        std::optional<std::optional<std::int64_t>> mode;
        // The session and the result are parameters, not captures: a coroutine keeps its
        // parameters in its own frame, while captures live in the lambda object. The result is
        // held by reference, so it must last until the wait below ends.
        auto read = [](LiveDeviceSession* s,
                       std::optional<std::optional<std::int64_t>>& out) -> Task<void> {
            out.emplace(co_await s->readWifiModeSetting());
        };
        spawn(executor, read(session, mode));
        ASSERT_TRUE(drive([&] { return mode.has_value(); }));
        EXPECT_EQ(*mode, expected);
        EXPECT_TRUE(session->heartbeatRunning());
    }
}

}  // namespace
}  // namespace pelkor::test
