// session_provision_test.cpp - Putting a Bluetooth machine on the home network and reaching it
// there over Wi-Fi, on a scripted central and the loopback responder, in virtual time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/session_fixture.h"
#include "link/device_transport.h"

namespace pelkor::test {
namespace {

using testing::uartPeripheral;
using Lines = std::vector<std::string>;

// A loopback port that nothing listens on.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the zeroed address, which makes bind() choose a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Must hold the buffer size when getsockname() is called; the call replaces it with the actual
    // length.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // Converted from network byte order. The socket is already closed and was never listening, so
    // a connect to this port is refused.
    return ntohs(address.sin_port);
}

constexpr const char* kMachine = "C8:2B:96:11:22:33";
// The space is deliberate test material: masking has to cover the complete value and not stop at
// the first word.
constexpr const char* kPassword = "hunter2 x";
constexpr const char* kHomeAddress = "192.168.1.57";

// The machine behind the Bluetooth link, as its firmware answers the set-up commands.
class ProvisionMachine {
  public:
    // A script describes how the machine deviates from plain "ok" answers. The defaults give a run
    // that succeeds: the first pass yields the machine's own access point, the second the home
    // address.
    struct Script {
        // The answers to "[ESP111]" and "[ESP420]", pass by pass; the last pass repeats.
        std::vector<std::pair<std::string, std::string>> addressPasses = {
            {"192.168.4.1\r\nok\r\n", ""},
            {"IP:" + std::string(kHomeAddress) + "\r\nok\r\n", "ok\r\n"},
        };
        // How many times the network name is refused before it is accepted; answer() counts it
        // down.
        int refuseSsid = 0;
        std::string staModeReply = "ok\r\n";
        std::string networks = "ok\r\n";
    };

    // The handler refers to this object and is called from the link's thread, so the machine has
    // to exist for as long as the link can deliver lines.
    explicit ProvisionMachine(testing::FakeBleCentral& central) {
        central.onLine([this](const std::string& line) { return answer(line); });
    }
    void script(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
        // Starting again at the first pass keeps a new script from being read at the position the
        // previous run had reached.
        passes_ = 0;
    }
    // Returns a copy made under the lock, so callers can go through the lines while the link's
    // thread adds more.
    Lines received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::size_t receivedStarting(const std::string& prefix) const {
        // Works on the copy from received() and takes no lock itself; the mutex is not recursive
        // and must not be locked twice by one thread.
        const Lines lines = received();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(prefix); }));
    }
    void forget() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

  private:
    // Records the line before choosing a reply, so refused commands count as received too. Lock
    // and script are held for the entire answer, which keeps a concurrent script() from changing
    // it halfway.
    std::string answer(const std::string& line) {
        std::lock_guard lock(mutex_);
        received_.push_back(line);
        // With refuseSsid at 3, three sends get "error:3" and a fourth would fall through to the
        // "ok" at the end.
        if (line.starts_with("$53=") && script_.refuseSsid > 0) {
            --script_.refuseSsid;
            return "error:3\r\n";
        }
        if (line.starts_with("$54=")) {
            // Repeats the password in the reply, as a firmware might, so that the tests can check
            // the masking of incoming lines as well as outgoing ones.
            return "[MSG:stored " + line.substr(4) + "]\r\nok\r\n";
        }
        if (line.starts_with("[ESP101]")) {
            // An echo without any prefix, long enough that a cut would fall inside it.
            return std::string(110, '.') + " pw " + line.substr(8) + " set\r\nok\r\n";
        }
        // The index stops at the last entry: with two passes scripted, the third and later ones
        // read entry 1 again. A script therefore needs at least one pass.
        const auto& pass =
            script_.addressPasses[std::min(passes_, script_.addressPasses.size() - 1)];
        if (line == "[ESP111]") {
            return pass.first;
        }
        if (line == "[ESP420]") {
            // "[ESP420]" is the second question of a pass, so it moves on to the next one. The
            // reference was taken before the increment, so both answers still come from the same
            // pass.
            ++passes_;
            return pass.second;
        }
        if (line == "$50=2") {
            return script_.staModeReply;
        }
        if (line == "[ESP410]") {
            return script_.networks;
        }
        // Commands without a case of their own are accepted, which lets a script name just the
        // exceptions.
        return "ok\r\n";
    }

    // Guards the three members below, which the test's thread and the link's thread both use.
    mutable std::mutex mutex_;
    Script script_;
    std::size_t passes_ = 0;
    Lines received_;
};

using Outcome = std::tuple<bool, std::optional<std::string>, std::optional<std::string>>;

// The session has to stop in this destructor because the members declared here are destroyed
// before those of the base class. Left to the base, a late line could reach a machine that no
// longer exists.
class ProvisionTest : public SessionTest {
  protected:
    // The link's thread answers through `machine`.
    ~ProvisionTest() override { stopSession(); }

    void SetUp() override {
        bleCentral->add(uartPeripheral(kMachine, "LASER-1"));
        bleCentral->know(kMachine);
        // The run connects to the port from the settings in its last step, so this points it at
        // the responder.
        store->edit([&](AppState& s) { s.settings.wifiPort = std::to_string(responder.port()); });
        session->connectBle(kMachine, "LASER-1", false, nullptr, recorder());
        ASSERT_TRUE(settle([&] { return !results.empty(); }));
        // Without a working Bluetooth link there is nothing to provision, so the test ends here.
        ASSERT_TRUE(results[0].first);
        // Console and received lines are emptied so that the tests can compare them from the first
        // provisioning command onwards.
        clearConsole();
        machine.forget();
    }

    DeviceSession::ProvisionDone outcomeRecorder(std::vector<Outcome>& into) {
        // The returned function keeps a reference to the vector, so the vector has to outlive the
        // run that reports into it.
        return [&into](bool ok, const std::optional<std::string>& message,
                       const std::optional<std::string>& address) {
            into.emplace_back(ok, message, address);
        };
    }
    DeviceSession::PhaseReport phaseRecorder(Lines& into) {
        return [&into](const std::string& phase) { into.push_back(phase); };
    }
    void provision(const std::string& ssid = "Home Net", const std::string& password = kPassword) {
        // Results are appended, so an outcome reported twice shows up as a second entry.
        session->provisionWifi(ssid, password, phaseRecorder(phases), outcomeRecorder(outcomes));
    }
    std::size_t consoleStarting(const std::string& prefix) const {
        const Lines lines = console();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(prefix); }));
    }
    void expectNothingHolds(const std::string& secret) {
        // Looks through the visible console for a piece of the secret, which also catches a value
        // that was masked only in part.
        for (const std::string& line : console()) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }

    ProvisionMachine machine{*bleCentral};
    Lines phases;
    std::vector<Outcome> outcomes;
};

TEST_F(ProvisionTest, AFullRunHandsTheMachineOverToWifiWithThePasswordMasked) {
    provision();
    // The run waits at the join step until the user confirms.
    ASSERT_TRUE(drive([&] { return !phases.empty() && phases.back() == "join-phone"; }));
    // Three seconds pass without a confirmation, and the command that switches the machine to
    // station mode must still not have been sent. Sending it early would end the Bluetooth link
    // while the user's device is on another network.
    executor.advance(3s);
    executor.runReady();
    EXPECT_EQ(machine.receivedStarting("$50=2"), 0u);
    EXPECT_TRUE(session->heartbeatRunning()) << "the link is watched while the user switches";
    session->confirmStaJoin();
    ASSERT_TRUE(drive([&] { return !outcomes.empty(); }));

    // The outcome holds the success flag, an optional message and the address, which is the second
    // pass's "IP:" answer without its prefix.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{true, std::nullopt, kHomeAddress}}));
    EXPECT_EQ(phases,
              (Lines{"provision", "wait-ip", "join-phone", "sta-mode", "ble-off", "sta-connect"}));
    const std::string port = std::to_string(responder.port());
    // The echo is built to reach the cut: 110 dots and " pw " make 114 characters, "***" brings
    // 117, and " se" fills 120. Cutting first would leave "hunter" after the 114, a fragment that
    // masking the full password would miss.
    const std::string dots(110, '.');
    EXPECT_EQ(console(), (Lines{
                             "> wifi provision ssid=Home Net",
                             "> $53=Home Net",
                             "< ok",
                             "> $54=***",
                             "< [MSG:stored ***]\nok",
                             "> [ESP100]Home Net",
                             "< ok",
                             "> [ESP101]***",
                             // Masked before the cut to 120 characters.
                             "< " + dots + " pw *** se",
                             "> [ESP110]STA",
                             "< ok",
                             "> [ESP131]" + port,
                             "< ok",
                             "> [ESP115]ON",
                             "< ok",
                             // The machine's own access point is no home-network address.
                             "< [ESP111] 192.168.4.1 | ok",
                             "< [ESP420] (empty)",
                             "< [ESP111] IP:192.168.1.57 | ok",
                             "> $50=2",
                             "< ok",
                             "> ble disconnected",
                             "< <Idle|MPos:0.000,0.000,0.000|FS:0,0>",
                             "> wifi-sta 192.168.1.57:" + port + " ok",
                         }));
    // The machine has received the real password in both commands; the stars exist only in what is
    // shown.
    EXPECT_EQ(machine.receivedStarting("[ESP101]hunter2 x"), 1u);
    EXPECT_EQ(machine.receivedStarting("$54=hunter2 x"), 1u);

    ASSERT_TRUE(session->transport());
    EXPECT_EQ(session->transport()->type(), "wifi-tcp");
    EXPECT_TRUE(device().connected);
    EXPECT_EQ(device().connectionType, "wifi-sta");
    const Settings& settings = store->state().settings;
    EXPECT_EQ(settings.wifiHost, kHomeAddress);
    EXPECT_EQ(settings.wifiMode, "sta");
    // The Bluetooth connection must be closed after the hand-over, not merely replaced as the
    // session's transport.
    EXPECT_FALSE(bleHub.connected());

    // Searching for the beginning of the password finds truncated remains too, which a search for
    // the whole would overlook.
    expectNothingHolds("hunter");
    // Saves have to finish before the stored text is read, since the console is part of what is
    // saved.
    finishSaves();
    ASSERT_TRUE(storedText());
    // Proves that the console lines were stored. Without this the absence of the password below
    // could simply mean that nothing was written.
    EXPECT_NE(storedText()->find("ble disconnected"), std::string::npos);
    EXPECT_EQ(storedText()->find("hunter"), std::string::npos);
}

TEST_F(ProvisionTest, NoStationAddressWithinTwentySecondsKeepsTheLink) {
    // Only the access point's address and one on the internet, pass after pass.
    machine.script({.addressPasses = {{"192.168.4.1\r\nok\r\n", "STA IP: 203.0.113.9\r\nok\r\n"}}});
    // A pass ends with the "[ESP420]" question, so counting its console lines counts finished
    // passes.
    const auto passesDone = [&] { return consoleStarting("< [ESP420]"); };
    provision();
    executor.runReady();
    executor.advance(200ms);
    ASSERT_TRUE(settle([&] { return !phases.empty() && phases.back() == "wait-ip"; }));
    // Moves the clock past the pause that precedes the first question.
    executor.advance(2s);
    // Passes start 1.5 s apart from 0 s to 19.5 s; at 21 s the budget is spent.
    for (std::size_t pass = 1; pass <= 14; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(settle([&] { return passesDone() == pass; }));
        EXPECT_TRUE(outcomes.empty());
        // Brings on the next pass. After the 14th this reaches 14 x 1.5 s = 21 s, beyond the
        // twenty seconds allowed, and the run gives up instead of asking again.
        executor.advance(1500ms);
    }
    ASSERT_TRUE(settle([&] { return !outcomes.empty(); }));

    EXPECT_EQ(outcomes, (std::vector<Outcome>{{false, "No STA IP", std::nullopt}}));
    // 14 passes fit because they start at 0, 1.5 and so on up to 13 x 1.5 = 19.5 s.
    EXPECT_EQ(machine.receivedStarting("[ESP111]"), 14u);
    EXPECT_EQ(phases, (Lines{"provision", "wait-ip"}));
    EXPECT_TRUE(consoleHas("< [ESP420] STA IP: 203.0.113.9 | ok"));
    // The machine was not switched to station mode, so Bluetooth is still its working link and
    // must be kept with its heartbeat.
    EXPECT_TRUE(session->hasLink());
    EXPECT_TRUE(device().connected);
    EXPECT_EQ(device().connectionType, "ble");
    EXPECT_TRUE(session->heartbeatRunning());
    EXPECT_EQ(machine.receivedStarting("$50=2"), 0u);
}

TEST_F(ProvisionTest, ASecondRunCancelsTheFirstWaitingForTheJoin) {
    std::vector<Outcome> first;
    Lines firstPhases;
    // The first run gets recorders of its own, so that the results of the two runs cannot be
    // confused.
    session->provisionWifi("First", "pw-one-xyz", phaseRecorder(firstPhases),
                           outcomeRecorder(first));
    ASSERT_TRUE(drive([&] { return !firstPhases.empty() && firstPhases.back() == "join-phone"; }));

    provision("Second", "pw-two-xyz");
    ASSERT_TRUE(drive([&] { return !first.empty(); }));
    // The address comes with the cancellation because the run had already found it before waiting
    // for the join.
    EXPECT_EQ(first, (std::vector<Outcome>{{false, "Cancelled", kHomeAddress}}));

    // The second run starts afresh: it waits for a join of its own.
    ASSERT_TRUE(drive([&] { return !phases.empty() && phases.back() == "join-phone"; }));
    // Time passes without a new confirmation; ending the first run's wait must not count as a join
    // for the second.
    executor.advance(3s);
    executor.runReady();
    EXPECT_EQ(machine.receivedStarting("$50=2"), 0u);
    session->confirmStaJoin();
    ASSERT_TRUE(drive([&] { return !outcomes.empty(); }));

    EXPECT_EQ(outcomes, (std::vector<Outcome>{{true, std::nullopt, kHomeAddress}}));
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(firstPhases, (Lines{"provision", "wait-ip", "join-phone"}));
    EXPECT_EQ(machine.receivedStarting("[ESP100]Second"), 1u);
    // One switch for two runs shows that the cancelled run did not go on to send its own.
    EXPECT_EQ(machine.receivedStarting("$50=2"), 1u);
    expectNothingHolds("pw-one");
    expectNothingHolds("pw-two");
}

TEST_F(ProvisionTest, AJoinConfirmedEarlyLetsTheRunPass) {
    provision();
    // The confirmation comes before the run has reached the join step. It has to be remembered, or
    // the run would wait there for a second one.
    session->confirmStaJoin();
    ASSERT_TRUE(drive([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{true, std::nullopt, kHomeAddress}}));
}

TEST_F(ProvisionTest, CancellingTheConnectReleasesARunWaitingForTheJoin) {
    provision();
    ASSERT_TRUE(drive([&] { return !phases.empty() && phases.back() == "join-phone"; }));
    session->cancelConnect();
    // Waits for both effects, as the run's outcome and the cancel's console line need not appear
    // at the same moment.
    ASSERT_TRUE(drive([&] { return !outcomes.empty() && consoleHas("> connect cancelled"); }));
    EXPECT_EQ(outcomes, (std::vector<Outcome>{{false, "Cancelled", kHomeAddress}}));
    // The machine stays out of station mode, so it can be reached over Bluetooth again.
    EXPECT_EQ(machine.receivedStarting("$50=2"), 0u);
    EXPECT_FALSE(session->hasLink());
}

TEST_F(ProvisionTest, FailuresLeaveTheBluetoothLinkAndAreNeverShownAsReady) {
    struct Case {
        const char* name;
        ProvisionMachine::Script script;
        Outcome outcome;
        // Tells where a run failed: 0 when it ended before the switch to station mode, 3 when that
        // command was tried three times.
        std::size_t staModeSends;
    };
    const std::vector<Case> cases = {
        {"name refused three times", {.refuseSsid = 3}, {false, "error:3", std::nullopt}, 0},
        {"station mode refused",
         {.staModeReply = "error:9\r\n"},
         {false, "error:9", kHomeAddress},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        phases.clear();
        clearConsole();
        machine.forget();
        // Also rewinds the passes, so the second case goes through both address answers again.
        machine.script(c.script);
        provision();
        ASSERT_TRUE(drive([&] { return !outcomes.empty(); },
                          [&] {
                              // Plays the user's part when a run gets that far. The refused name
                              // ends its run before the join step, so the condition does not hold
                              // there.
                              if (!phases.empty() && phases.back() == "join-phone") {
                                  session->confirmStaJoin();
                              }
                          }));
        EXPECT_EQ(outcomes, (std::vector<Outcome>{c.outcome}));
        EXPECT_EQ(machine.receivedStarting("$50=2"), c.staModeSends);
        // The Bluetooth link may be given up only after the machine has accepted station mode, so
        // a failed run must not report this phase.
        EXPECT_EQ(std::count(phases.begin(), phases.end(), "ble-off"), 0);
        ASSERT_TRUE(session->transport());
        EXPECT_EQ(session->transport()->type(), "ble");
        EXPECT_EQ(device().connectionType, "ble");
        EXPECT_TRUE(session->heartbeatRunning());
    }
}

TEST_F(ProvisionTest, AFailedWifiConnectAfterTheHandOverIsAFailure) {
    // Nothing listens where the machine was said to be.
    store->edit([](AppState& s) { s.settings.wifiPort = std::to_string(closedPort()); });
    provision();
    // Confirmed in advance, so the run goes straight through to the Wi-Fi connect that fails.
    session->confirmStaJoin();
    ASSERT_TRUE(drive([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(std::get<0>(outcomes[0]));
    // The address is reported even with the failure, since the machine did get one on the home
    // network.
    EXPECT_EQ(std::get<2>(outcomes[0]), kHomeAddress);
    // By now the Bluetooth link has been handed over, so this failure leaves no link to return to,
    // unlike the failures in the test above.
    EXPECT_FALSE(session->hasLink());
    EXPECT_FALSE(device().connected);
}

TEST_F(ProvisionTest, ValuesThatWouldChangeTheCommandsAreRefusedBeforeAnythingIsSent) {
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
    // A line end would start a second command, and GRBL acts on characters such as "!" the moment
    // they arrive, wherever they stand in a line. The two long values exceed their limits by one:
    // 33 for 32 and 65 for 64.
    const std::vector<Case> cases = {
        {"blank name", " \t ", "pw", "SSID required"},
        {"second command in the name", "Home\n[ESP110]AP", "pw", badSsid},
        {"line end kept by the trim", "Home\r", "pw", badSsid},
        {"feed hold in the name", "Home!", "pw", badSsid},
        {"second command in the password", "Home", "pw\r\n$50=2", badPassword},
        {"soft reset in the password", "Home", "pw\x18", badPassword},
        {"name too long", std::string(33, 'n'), "pw", "SSID too long (at most 32 bytes)"},
        {"password too long", "Home", std::string(65, 'p'), "Password too long (at most 64 bytes)"},
    };
    // Read before the runs, to show that a refused request does not even count as a new attempt
    // and so supersedes nothing.
    const std::int64_t generation = session->connectGeneration();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        provision(c.ssid, c.password);
        // The executor has not run since the call, so the refusal must come from within
        // provisionWifi() itself.
        ASSERT_EQ(outcomes.size(), 1u) << "refused at once";
        EXPECT_EQ(outcomes[0], (Outcome{false, c.message, std::nullopt}));
    }
    executor.runReady();
    EXPECT_EQ(session->connectGeneration(), generation);
    EXPECT_TRUE(session->heartbeatRunning());
    // Checked after the executor has run, so a command that was merely queued would be found here.
    EXPECT_TRUE(machine.received().empty());
    EXPECT_TRUE(console().empty());
    EXPECT_TRUE(phases.empty());
}

TEST_F(ProvisionTest, TheNameIsTrimmedOfSpacesAndTabsOnly) {
    provision(" \tHome Net \t");
    ASSERT_TRUE(drive([&] { return machine.receivedStarting("[ESP100]") > 0; }));
    EXPECT_EQ(machine.receivedStarting("$53=Home Net"), 1u);
    // The name is the first thing the run sends, already without the blanks around it; the one
    // inside is part of the name and stays.
    EXPECT_EQ(machine.received()[0], "$53=Home Net");
    // Ends the run, which has shown what this test needs and would otherwise go on towards the
    // join step.
    session->cancelConnect();
}

TEST_F(ProvisionTest, TheNetworkScanListsWhatTheMachineSees) {
    machine.script(
        {.networks = "{\"AP_LIST\":[{\"SSID\":\"Home Net\"},{\"SSID\":\"Cafe\"}]}\r\nok\r\n"});
    std::optional<Lines> found;
    // Session and output are passed as parameters because a suspended coroutine keeps those in its
    // frame, but not the lambda's captures.
    auto scan = [](LiveDeviceSession* s, std::optional<Lines>& out) -> Task<void> {
        co_await s->scanWifiNetworks([&out](const Lines& names) { out = names; });
    };
    spawn(executor, scan(session, found));
    ASSERT_TRUE(drive([&] { return found.has_value(); }));
    // Just the names are taken out of the JSON answer, in the order in which the machine listed
    // them.
    EXPECT_EQ(*found, (Lines{"Home Net", "Cafe"}));
    EXPECT_TRUE(session->heartbeatRunning());
    // A scan is a question in the background and leaves no lines in the console.
    EXPECT_TRUE(console().empty());

    // Over a link that is gone: nothing to ask; the heartbeat finds the link down itself.
    bleCentral->dropConnection();
    ASSERT_TRUE(settleOnFlag([&] { return !bleHub.connected(); }));
    // Emptied so that the wait below sees the second answer and not the list from the first scan.
    found.reset();
    const std::size_t writes = bleCentral->writes().size();
    spawn(executor, scan(session, found));
    ASSERT_TRUE(drive([&] { return found.has_value(); }));
    // The callback is called even with no link, with an empty list, so a caller waiting for it is
    // not left hanging.
    EXPECT_TRUE(found->empty());
    EXPECT_EQ(bleCentral->writes().size(), writes) << "nothing was asked";
    ASSERT_TRUE(drive([&] { return !session->heartbeatRunning(); }));
    EXPECT_FALSE(device().connected);
}

TEST_F(SessionTest, ProvisioningWithoutALinkSaysNotConnected) {
    std::vector<Outcome> done;
    // No phase report is passed, which is allowed; this test uses the plain fixture, where no
    // Bluetooth link was made.
    session->provisionWifi(
        "Home", "pw", nullptr,
        [&](bool ok, const std::optional<std::string>& m, const std::optional<std::string>& ip) {
            done.emplace_back(ok, m, ip);
        });
    ASSERT_TRUE(settle([&] { return !done.empty(); }));
    EXPECT_EQ(done, (std::vector<Outcome>{{false, "Not connected", std::nullopt}}));
    // With no link, not even the opening "wifi provision" line is written.
    EXPECT_TRUE(console().empty());
}

}  // namespace
}  // namespace pelkor::test
