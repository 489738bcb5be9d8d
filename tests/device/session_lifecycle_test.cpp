// session_lifecycle_test.cpp - Connecting by kind, superseded attempts, cancel, disconnect.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "device/session_fixture.h"
#include "link/device_transport.h"
#include "model/app/job_state.h"
#include "platform/key_value_store.h"
#include "platform/pty_available.h"

namespace pelkor::test {
namespace {

// A loopback port nobody listens on: connecting there is refused at once.
int closedPort() {
    // The socket is bound but never put into listening state, and it is closed before the port
    // number is returned. A later connect to that port therefore finds no listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the structure, so sin_port is 0 and bind() lets the system pick a free port
    // instead of a fixed one that might be in use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname() reads this as the size of the buffer and overwrites it with the size of the
    // address, so it must be set before the call.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port chosen by the system is held in network byte order and has to be converted before
    // it is used as a number.
    return ntohs(address.sin_port);
}

TEST_F(SessionTest, SimulatorConnectShowsTheSimulatedMachine) {
    connectSimulator();
    // These fields are filled in by the connect itself; after a cancel or a disconnect the device
    // compares equal to a default DeviceState again.
    EXPECT_TRUE(device().isVirtual);
    EXPECT_EQ(device().connectionType, "simulator");
    EXPECT_EQ(device().name, "PELKOR Simulator");
    EXPECT_EQ(device().firmware, "sim-grbl");
    EXPECT_FALSE(device().airAssist);
    EXPECT_EQ(device().temperature, 22);
    EXPECT_EQ(store->state().settings.lastTransport, "simulator");
    // The whole console is compared, so an additional line would fail the test just as a missing
    // one would.
    EXPECT_EQ(console(), (std::vector<std::string>{"> simulator connected"}));
    EXPECT_EQ(store->flash(), "Simulator connected");
    // An entry holds the success flag and an optional error text. Exactly one entry with no text
    // means that the completion ran once and reported success.
    EXPECT_EQ(results, (decltype(results){{true, std::nullopt}}));
    EXPECT_TRUE(session->heartbeatRunning());
}

// The hook samples the session while it runs, so the order is proved from inside the connect and
// not reconstructed from the final state, where heartbeat and result are both present.
TEST_F(SessionTest, TheConnectedHookRunsAfterTheHeartbeatAndBeforeTheCompletion) {
    std::vector<std::string> seen;
    session->setConnectedHook([&](DeviceSession& hooked) {
        EXPECT_EQ(&hooked, session);
        seen.push_back(session->heartbeatRunning() ? "heartbeat" : "no heartbeat");
        // An empty result list at this moment shows that the caller has not been told yet. A hook
        // that ran after the completion would record the other text.
        seen.push_back(results.empty() ? "before completion" : "after completion");
    });
    connectSimulator();
    EXPECT_EQ(seen, (std::vector<std::string>{"heartbeat", "before completion"}));
}

TEST_F(SessionTest, TheSimulatedBedIsTheActiveProjectsAtLeastOneMillimetre) {
    // The simulated machine refuses a jog beyond its bed with "error:15".
    auto jogTo = [&](const std::string& target) {
        // The outer optional says whether the reply has arrived, the inner one is the reply itself
        // and may be missing. With a single optional, waiting for a reply and having received none
        // would look alike.
        std::optional<std::optional<std::string>> reply;
        // The coroutine takes the task and the output as parameters instead of capturing them. Its
        // frame keeps the parameters, whereas captures would live in the lambda object, which a
        // suspended coroutine does not keep alive.
        auto run = [](Task<std::optional<std::string>> t,
                      std::optional<std::optional<std::string>>& out) -> Task<void> {
            out.emplace(co_await t);
        };
        // The jog is absolute (G90), so a target is checked against the bed whatever position an
        // earlier accepted jog left behind.
        spawn(executor, run(session->sendAndWait("$J=G90 " + target + " F1000"), reply));
        EXPECT_TRUE(settle([&] { return reply.has_value(); }));
        // A reply that did not come in time and a reply without text both end up as an empty
        // string, which matches neither "ok" nor "error:15".
        return reply.value_or(std::nullopt).value_or("");
    };
    // Without a project the simulated machine still has a bed, and 401 lies beyond it on both
    // axes.
    store->editProjects([](ProjectList& projects) { projects.clear(); });
    connectSimulator();
    EXPECT_EQ(jogTo("X401 Y0"), "error:15");
    EXPECT_EQ(jogTo("X0 Y401"), "error:15");

    SharedProject project = store->createProject("Narrow");
    // A width of 0 is raised to 1 mm while the height of 250 is taken as it is. That is why X1.5
    // and Y251 are refused below but X1 is accepted.
    store->editProject(project->id, [](Project& p) {
        p.bedW = 0;
        p.bedH = 250;
    });
    // Connecting again sets up the simulated machine with the edited project; the earlier connect
    // was made while the project list was empty.
    connectSimulator();
    EXPECT_EQ(jogTo("X1.5 Y0"), "error:15");
    EXPECT_EQ(jogTo("X0 Y251"), "error:15");
    // The accepted jog matters as much as the refused ones: with a bed left at width 0, X1 would
    // lie outside too.
    EXPECT_EQ(jogTo("X1 Y0"), "ok");
}

// Both connects are requested before the executor gets to run, so the first is already superseded
// when its queued work comes up. Its completion is dropped, not called with an error, which leaves
// one result for two calls.
TEST_F(SessionTest, OnlyTheSecondOfTwoConnectsReports) {
    session->connectSimulator(recorder());
    session->connectSimulator(recorder());
    executor.runReady();
    // Virtual time moves on as well, so a first attempt that was merely delayed would have the
    // chance to report and be counted.
    executor.advance(200ms);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(console(), (std::vector<std::string>{"> simulator connected"}));
}

TEST_F(SessionTest, AUsbConnectSupersededBySimulatorInstallsAndReportsNothing) {
    PELKOR_SKIP_WITHOUT_PTY();
    // The stored path is a marker: if the superseded USB attempt still recorded its own path, the
    // check at the end would find that one instead.
    kv.setString("pk.lastUsbPath", "/dev/earlier");
    session->connectUsb(usbDevice(), recorder());
    executor.runReady();  // the USB attempt is now opening its port on a worker
    // The new attempt starts while the worker is busy opening the port. The worker cannot be
    // undone at that point, so its finished link has to be thrown away when it comes back.
    session->connectSimulator(recorder());
    executor.runReady();
    executor.advance(200ms);
    ASSERT_TRUE(settleOnFlag([&] { return pty->deviceClosed(); }))
        << "the USB link is dropped again";
    // Runs whatever the worker handed back to the executor. Without it the checks below could pass
    // merely because a late report had not been delivered yet.
    executor.runReady();
    EXPECT_EQ(results, (decltype(results){{true, std::nullopt}}));
    EXPECT_EQ(store->state().settings.lastTransport, "simulator");
    EXPECT_EQ(kv.getString("pk.lastUsbPath"), "/dev/earlier");
    // The simulator link must still be the installed one after the USB attempt has come back.
    EXPECT_EQ(session->transport()->type(), "simulator");
}

TEST_F(SessionTest, CancelWithNothingConnectedOnlySaysSo) {
    // A copy taken beforehand lets the comparison cover the complete device state, not just its
    // connected flag.
    const DeviceState before = device();
    session->cancelConnect();
    executor.runReady();
    EXPECT_EQ(device(), before);
    EXPECT_EQ(console(), (std::vector<std::string>{"> connect cancelled"}));
    EXPECT_EQ(store->flash(), "Connect cancelled");
    // The cancel changes the stored state even with no link to drop, so a save is left
    // outstanding.
    EXPECT_TRUE(store->savePending());
}

TEST_F(SessionTest, CancelDropsAConnectedLinkAndResetsTheMachine) {
    connectSimulator();
    // The test holds its own reference, so the link object can still be asked whether it is
    // connected after the session has let go of it.
    std::shared_ptr<DeviceTransport> link = session->transport();
    session->cancelConnect();
    // The heartbeat is off as soon as cancelConnect() returns, whereas the link is dropped later
    // on the executor, hence the wait that follows.
    EXPECT_FALSE(session->heartbeatRunning());
    ASSERT_TRUE(settle([&] { return !session->hasLink(); }));
    EXPECT_FALSE(link->connected());
    EXPECT_EQ(device(), DeviceState());
    // The state's log has its newest line at the front, so the earlier line about the simulator
    // does not get in the way.
    EXPECT_EQ(store->state().consoleLog.front(), "> connect cancelled");
    EXPECT_EQ(runner().stops, 0) << "cancelling never stops a job";
}

TEST_F(SessionTest, CancelDuringAConnectEndsItSilently) {
    session->connectWifi("127.0.0.1", responder.port(), "ap", recorder());
    // Lets the attempt begin, so that the cancel meets a connect under way and not one that is
    // still queued.
    executor.runReady();
    session->cancelConnect();
    ASSERT_TRUE(settle([&] { return consoleHas("> connect cancelled"); }));
    // Whatever the attempt's connect did meanwhile, it reports nothing and installs nothing.
    executor.runUntil([] { return false; }, 200ms);  // lets the attempt's worker come back
    // Silence includes the caller: the completion of a cancelled attempt is not called at all, not
    // even with a failure. The one trace of the cancel is its own console line.
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(console(), (std::vector<std::string>{"> connect cancelled"}));
    EXPECT_FALSE(session->hasLink());
    EXPECT_FALSE(device().connected);
}

TEST_F(SessionTest, DisconnectStopsAPausedJobBeforeDroppingTheLink) {
    connectSimulator();
    // The paused job is written straight into the state; no runner has to start one. It shows that
    // a job which is standing still counts as one to stop.
    store->edit([](AppState& s) {
        JobState job;
        job.status = "paused";
        s.job = job;
    });
    // Connecting may already have called keep-awake, so later checks compare with this count and
    // not with zero.
    const std::size_t awakeCalls = keepAwake.calls.size();
    session->disconnect();
    // The executor has not run since disconnect() was called, so these checks see what it does
    // directly: it requests the stop and halts the heartbeat. Dropping the link and recomputing
    // keep-awake are left for later.
    EXPECT_EQ(runner().stops, 1);
    EXPECT_TRUE(device().connected) << "the link is dropped after the stop request";
    EXPECT_EQ(keepAwake.calls.size(), awakeCalls);
    EXPECT_FALSE(session->heartbeatRunning());
    ASSERT_TRUE(settle([&] { return !session->hasLink(); }));
    EXPECT_EQ(device(), DeviceState());
    EXPECT_EQ(store->state().consoleLog.front(), "> disconnected");
    EXPECT_EQ(store->flash(), "Disconnected");
    // This has to be an assertion that ends the test, because back() on an empty list below would
    // be undefined.
    ASSERT_GT(keepAwake.calls.size(), awakeCalls) << "keep-awake is recomputed after the drop";
    EXPECT_TRUE(keepAwake.calls.back()) << "the stand-in runner leaves the job paused";
}

// The stop's commands (a card's file closed, the reset and its unlock) go out on the link
// before it closes.
TEST_F(SessionTest, DisconnectClosesTheLinkOnlyOnceTheStopsCommandsWentOut) {
    connectSimulator();
    std::shared_ptr<DeviceTransport> link = session->transport();
    // Marks a job as streaming, which gives disconnect() something to stop.
    store->setJobStreaming(true);
    runner().holdStopCommands = true;
    session->disconnect();
    EXPECT_EQ(runner().stops, 1);
    // Waits until the disconnect has reached its wait for the stop commands. Letting time pass
    // before that would prove nothing about the wait.
    ASSERT_TRUE(settle([&] { return runner().stopCommandWaits == 1; }));
    // Half a second passes with the commands held back, and the link must still be up afterwards.
    // Closing it now would cut off the reset and unlock that leave the machine usable.
    executor.advance(500ms);
    EXPECT_TRUE(session->hasLink());
    EXPECT_TRUE(link->connected());
    runner().holdStopCommands = false;
    // A small step of virtual time lets the waiting disconnect notice that the commands have gone
    // out.
    executor.advance(10ms);
    ASSERT_TRUE(settle([&] { return !session->hasLink(); }));
    EXPECT_FALSE(link->connected());
    EXPECT_EQ(store->state().consoleLog.front(), "> disconnected");
}

TEST_F(SessionTest, DisconnectWithNothingStillResetsAndSaysSo) {
    // The odd temperature makes the device differ from a default one. Without it the comparison
    // with DeviceState() would hold even if the disconnect reset nothing.
    store->edit([](AppState& s) { s.device.temperature = 40; });
    session->disconnect();
    executor.runReady();
    // No job is active here, so no stop is requested, unlike the two tests before.
    EXPECT_EQ(runner().stops, 0);
    EXPECT_EQ(device(), DeviceState());
    EXPECT_EQ(console(), (std::vector<std::string>{"> disconnected"}));
    EXPECT_EQ(store->flash(), "Disconnected");
}

TEST_F(SessionTest, WifiConnectWritesSettingsRecentsAndDevice) {
    // The existing entries show where a new endpoint goes in the list, and the capital letter in
    // the mainboard name tests that the comparison is exact.
    store->edit([](AppState& s) {
        s.settings.mainboard = "Marlin";
        s.settings.recentWifi = {"a:1", "b:2"};
    });
    const std::string endpoint = "127.0.0.1:" + std::to_string(responder.port());
    // The host is passed with blanks and a tab around it. Settings, device name and console must
    // show the trimmed form, so a pasted address does not end up in the recent list in two
    // spellings.
    session->connectWifi("  127.0.0.1\t", responder.port(), "sta", recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    // Ends the test if the connect failed, since the settings checked below are written for a
    // successful one.
    ASSERT_TRUE(results[0].first);
    const Settings& settings = store->state().settings;
    EXPECT_EQ(settings.wifiHost, "127.0.0.1");
    EXPECT_EQ(settings.wifiPort, std::to_string(responder.port()));
    EXPECT_EQ(settings.wifiMode, "sta");
    EXPECT_EQ(settings.lastTransport, "wifi-sta");
    // The new endpoint goes to the front and the older ones keep their order: "a:1", "b:2" becomes
    // the endpoint, "a:1", "b:2".
    EXPECT_EQ(settings.recentWifi, (std::vector<std::string>{endpoint, "a:1", "b:2"}));
    EXPECT_EQ(device().connectionType, "wifi-sta");
    EXPECT_EQ(device().name, "STA TCP " + endpoint);
    EXPECT_EQ(device().firmware, "grbl") << "only \"marlin\" exactly names Marlin";
    EXPECT_EQ(device().temperature, 28);
    // The status report comes first because the link counts as connected only after the machine
    // has answered the handshake.
    EXPECT_EQ(console(), (std::vector<std::string>{"< " + std::string(responder.kIdleReport),
                                                   "> wifi-sta " + endpoint + " ok"}));
    // The flash text is written with U+2011, the non-breaking hyphen, so an ordinary hyphen would
    // not compare equal.
    EXPECT_EQ(store->flash(), "Wi\u2011Fi STA connected");
    EXPECT_GT(device().lastStatusAt, 0) << "the handshake's report was parsed";
}

TEST_F(SessionTest, AnyModeButStaIsTheAccessPoint) {
    // "STA" is in the list because the comparison is case-sensitive; just the lower-case "sta"
    // selects station mode.
    for (const std::string mode : {"ap", "AP", "", "STA"}) {
        SCOPED_TRACE(mode);
        session->connectWifi("127.0.0.1", responder.port(), mode, recorder());
        ASSERT_TRUE(settle([&] { return store->flash() == "Wi\u2011Fi AP connected"; }));
        EXPECT_EQ(device().connectionType, "wifi-ap");
        // rfind() with start position 0 can match only at the beginning, so the result 0 means
        // that the name starts with this prefix.
        EXPECT_EQ(device().name->rfind("AP TCP ", 0), 0u);
        // The flash must be cleared between passes. Otherwise the wait of the next pass would be
        // satisfied at once by the text of the previous one, before its own connect had done
        // anything.
        store->setFlash(std::nullopt);
    }
}

TEST_F(SilentMachineTest, ASilentMachineFailsTheConnectWithAClearText) {
    // The port is open, but nothing behind it answers the first status request.
    responder.onRealtime([](char) { return std::string(); });
    session->connectWifi("127.0.0.1", responder.port(), "ap", recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    // One text serves three places: the completion gets it as it is, the flash repeats it, and the
    // console puts "! wifi error: " in front.
    const std::string text =
        "The machine did not answer. Check that it is on and runs GRBL, then connect again.";
    EXPECT_FALSE(results.back().first);
    EXPECT_EQ(results.back().second, text);
    EXPECT_EQ(console(), std::vector<std::string>{"! wifi error: " + text});
    EXPECT_EQ(store->flash(), text);
    // An open port is not enough to install the link; without an answer to the status request the
    // session ends up with no transport.
    EXPECT_FALSE(session->transport());
    EXPECT_FALSE(device().connected);
}

TEST_F(SessionTest, ABlankHostFailsBeforeAnythingIsDropped) {
    connectSimulator();
    // Removes the simulator's own line, so that an empty console below means that the refused
    // connect wrote nothing.
    clearConsole();
    // The second host consists of blanks and a tab and is empty once trimmed, so it must be
    // refused like the first.
    for (const std::string host : {"", "  \t "}) {
        results.clear();
        session->connectWifi(host, 8080, "ap", recorder());
        executor.runReady();
        EXPECT_EQ(results, (decltype(results){{false, std::string("Host required")}}));
        EXPECT_EQ(store->flash(), "Host required");
        // The host is checked before the session touches its current link, so a typing mistake
        // costs the user nothing: simulator, transport and heartbeat carry on.
        EXPECT_TRUE(device().connected);
        EXPECT_TRUE(session->transport()->connected());
        EXPECT_TRUE(session->heartbeatRunning());
        EXPECT_TRUE(console().empty());
    }
}

TEST_F(SessionTest, AFailedWifiConnectDropsThePreviousLinkAndShowsTheError) {
    connectSimulator();
    // A single known entry makes it visible if the failed endpoint were added to the recent list.
    store->edit([](AppState& s) { s.settings.recentWifi = {"x:1"}; });
    // The simulator connect has already reported a success, which would satisfy the wait below at
    // once.
    results.clear();
    session->connectWifi("127.0.0.1", closedPort(), "ap", recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    ASSERT_FALSE(results[0].first);
    const std::string text = *results[0].second;
    EXPECT_FALSE(text.empty());
    // Here the host is valid, so the old link is given up before the new one is tried. A failure
    // then leaves no link at all and does not bring the simulator back.
    EXPECT_FALSE(session->hasLink());
    EXPECT_EQ(device(), DeviceState());
    EXPECT_EQ(store->state().consoleLog.front(), "! wifi error: " + text);
    EXPECT_EQ(store->flash(), text);
    EXPECT_EQ(store->state().settings.recentWifi, (std::vector<std::string>{"x:1"}));
    // The last transport is written on success only, so it still names the simulator, and
    // reconnecting later would choose that.
    EXPECT_EQ(store->state().settings.lastTransport, "simulator");
    EXPECT_FALSE(session->heartbeatRunning());
}

TEST_F(SessionTest, UsbConnectRemembersThePathAndAsksForStatus) {
    PELKOR_SKIP_WITHOUT_PTY();
    const std::string path = usbDevice();
    session->connectUsb(path, recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    ASSERT_TRUE(results[0].first) << results[0].second.value_or("");
    EXPECT_EQ(device().connectionType, "usb");
    // The name shows just the last part of the path, while the stored path and the console line
    // keep the full one.
    EXPECT_EQ(device().name, "USB ttyUSB0");
    EXPECT_EQ(device().temperature, 28);
    EXPECT_EQ(store->state().settings.lastTransport, "usb");
    // The path goes to the key-value store and not into the settings; reconnecting by USB depends
    // on it.
    EXPECT_EQ(kv.getString("pk.lastUsbPath"), path);
    EXPECT_EQ(console(), (std::vector<std::string>{"< " + std::string(pty->kIdleReport),
                                                   "> usb " + path + " ok"}));
    EXPECT_EQ(store->flash(), "USB connected");
}

TEST_F(SessionTest, AFailedUsbConnectSaysWhy) {
    // The path names a port that does not exist, so this test needs no pseudo-terminal and runs
    // where the one above is skipped.
    session->connectUsb((temp.path() / "ttyUSB9").string(), recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    ASSERT_FALSE(results[0].first);
    EXPECT_EQ(store->state().consoleLog.front(), "! usb error: " + *results[0].second);
    EXPECT_FALSE(store->state().settings.lastTransport == "usb");
}

// A port the system refuses this user names the "dialout" group, in the user's language and
// whatever the system's text says: in what the connect reports, the flash and the console.
TEST_F(SessionTest, ARefusedUsbPortNamesTheDialoutGroup) {
    PELKOR_SKIP_WITHOUT_PTY();
    // Only a privileged process can act as another user and afterwards return, so the test is
    // skipped for an ordinary user.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to refuse the port to another user";
    }
    const std::string path = usbDevice();  // a pseudo-terminal of root's, mode 0620
    // Other users may now list and enter the directory. Without that, the open would be refused at
    // the directory and not at the port itself.
    std::filesystem::permissions(
        temp.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add);
    // With the language set to German, the advice must come from the application's own texts, as
    // the system's message would not follow this setting.
    store->edit([](AppState& s) { s.settings.language = "de"; });
    // Every thread of the process acts as nobody until the connect reports.
    ASSERT_EQ(::setegid(65534), 0);
    // The group has to change before the user: once the process has given up root as its effective
    // user, it may no longer switch to an arbitrary group.
    ASSERT_EQ(::seteuid(65534), 0);
    session->connectUsb(path, recorder());
    // The outcome is kept and asserted later. An assertion failing here would leave the test at
    // once, with the process still acting as nobody for the tests that follow.
    const bool reported = settle([&] { return !results.empty(); });
    // Going back takes the opposite order: root as the effective user first, which then permits
    // restoring the group.
    ASSERT_EQ(::seteuid(0), 0);
    ASSERT_EQ(::setegid(0), 0);
    ASSERT_TRUE(reported);
    ASSERT_FALSE(results[0].first);
    const std::string said = results[0].second.value_or("");
    EXPECT_TRUE(said.starts_with("Open " + path + " failed: ")) << said;
    EXPECT_NE(said.find("der Gruppe \"dialout\""), std::string::npos) << said;
    // Completion, flash and console carry the same text, so the advice is seen wherever the user
    // looks.
    EXPECT_EQ(store->flash(), said);
    EXPECT_EQ(store->state().consoleLog.front(), "! usb error: " + said);

    // Another refusal (a path that is no port) gives no such advice.
    results.clear();
    // The process is root again and the path does not exist, so the open fails for a reason that
    // joining a group would not solve.
    session->connectUsb((temp.path() / "ttyUSB9").string(), recorder());
    ASSERT_TRUE(settle([&] { return !results.empty(); }));
    EXPECT_EQ(results[0].second.value_or("").find("dialout"), std::string::npos);
}

TEST_F(SessionTest, ReconnectLastPicksTheRememberedLink) {
    // A case edits the state as an earlier session might have left it, then names the link and the
    // flash that reconnectLast() must produce from it.
    struct Case {
        std::string name;
        std::function<void(AppState&)> setUp;
        std::string expectType;  // the link kind that connects, or "" for none
        std::optional<std::string> flash;
    };
    const std::string port = std::to_string(responder.port());
    // The peripheral is advertised and also known to the central, so the Bluetooth cases can reach
    // it by address without a search by the user.
    bleCentral->add(testing::uartPeripheral("AA:BB:CC:DD:EE:01", "LASER-1"));
    bleCentral->know("AA:BB:CC:DD:EE:01");
    const std::vector<Case> cases = {
        {"simulator", [](AppState& s) { s.settings.lastTransport = "simulator"; }, "simulator",
         "Simulator connected"},
        {"usb without a path falls back to the Wi-Fi host",
         [&](AppState& s) {
             // No USB path was stored in this test, so the remembered transport cannot be used and
             // the Wi-Fi settings decide.
             s.settings.lastTransport = "usb";
             s.settings.wifiHost = "127.0.0.1";
             s.settings.wifiPort = port;
             s.settings.wifiMode = "ap";
         },
         "wifi-tcp", "Wi\u2011Fi AP connected"},
        {"ble with no host",
         [](AppState& s) {
             // Bluetooth was used last but no device is bound, and the empty host closes the way
             // over Wi-Fi as well.
             s.settings.lastTransport = "ble";
             s.settings.wifiHost = "";
         },
         "", "No last device"},
        {"wifi-ap with no host",
         [](AppState& s) {
             // With Wi-Fi as the last transport the empty host reaches the Wi-Fi connect, whose
             // own message appears instead of "No last device".
             s.settings.lastTransport = "wifi-ap";
             s.settings.wifiHost = "";
         },
         "", "Host required"},
        {"bound device over Wi-Fi, trimmed address, port text read",
         [&](AppState& s) {
             // The first device could be reached over Bluetooth. Taking the first entry instead of
             // the active one would therefore connect with type "ble" and fail the case.
             BoundDevice first;
             first.mac = "AA:BB:CC:DD:EE:01";
             BoundDevice second;
             second.prefer = "wifi";
             second.wifiAvailable = true;
             // The address has to be trimmed and the port converted from text before they can be
             // used. The expected flash shows that a bound device is reached in station mode.
             second.ip = " 127.0.0.1 ";
             second.wifiPort = port;
             s.boundDevices = {first, second};
             s.activeDeviceId = second.id;
         },
         "wifi-tcp", "Wi\u2011Fi STA connected"},
        {"bound Bluetooth device, reached by its address",
         [](AppState& s) {
             BoundDevice only;
             only.name = "LASER-1";
             // The address is in lower case here while the central knows it in upper case, so
             // matching must not depend on case.
             only.mac = "aa:bb:cc:dd:ee:01";
             s.boundDevices = {only};
         },
         "ble", "BLE connected"},
        {"bound device preferring Wi-Fi that has none goes over Bluetooth",
         [&](AppState& s) {
             BoundDevice only;
             only.name = "LASER-1";
             only.mac = "AA:BB:CC:DD:EE:01";
             // The preference alone does not decide: with wifiAvailable false the usable address
             // and port are ignored and Bluetooth is taken.
             only.prefer = "wifi";
             only.wifiAvailable = false;
             only.ip = "127.0.0.1";
             only.wifiPort = port;
             s.boundDevices = {only};
         },
         "ble", "BLE connected"},
        {"bound device with a mac that is no identifier",
         [](AppState& s) {
             BoundDevice only;
             only.prefer = "wifi";
             // Both ways are closed: the address is blank after trimming, and the text in mac is
             // no Bluetooth address that could be dialled.
             only.ip = "   ";
             only.mac = "wifi-sta";
             s.boundDevices = {only};
         },
         "", "No last device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a case without the link of the one before, which could otherwise be mistaken for
        // the reconnected one.
        session->disconnect();
        ASSERT_TRUE(settle([&] { return store->state().consoleLog.front() == "> disconnected"; }));
        // Bound devices are cleared so that a case sees just those it adds itself in its setUp.
        store->edit([](AppState& s) { s.boundDevices.clear(); });
        store->edit(c.setUp);
        // The disconnect has just set a flash of its own; without clearing it the wait below could
        // end on that text.
        store->setFlash(std::nullopt);
        session->reconnectLast();
        executor.runReady();
        executor.advance(200ms);
        // A connecting case can be waited for. For the others there is no event to wait on, so
        // they are judged after the virtual time above has passed.
        if (!c.expectType.empty()) {
            ASSERT_TRUE(settle([&] { return device().connected && store->flash(); }));
            EXPECT_EQ(session->transport()->type(), c.expectType);
        }
        EXPECT_EQ(store->flash(), c.flash);
        if (c.expectType.empty()) {
            EXPECT_FALSE(device().connected);
        }
    }
    // The name was recorded by the Bluetooth cases and must survive the later case that connects
    // nothing.
    EXPECT_EQ(store->state().settings.lastBtName, "LASER-1");
}

// A worker of the session reaches into what goes right after the session: the Bluetooth hub,
// the links' machines, the services it was given. The session's end stops its workers through
// their tokens and returns once every one has left, also a worker whose task it does not own.
TEST_F(SessionTest, ItsEndStopsItsWorkersAndReturnsOnceTheyHaveLeft) {
    // "entered" only grows and tells that probing has begun; "inside" goes up and down and tells
    // how many workers are in a probe right now.
    struct Probes {
        std::atomic<int> entered{0};
        std::atomic<int> inside{0};
    };
    auto probes = std::make_shared<Probes>();  // shared: a worker left running must not outlive it
    LanScanServices services;
    // A fixed local address keeps the scan independent of the network of the computer that runs
    // the test.
    services.localAddress = [] { return std::optional<std::string>("192.168.1.57"); };
    // The probe holds the shared counters by value, so they exist as long as a worker might still
    // write to them.
    services.probe = [probes](const std::string&, std::uint16_t, const CancelToken& token) {
        ++probes->inside;
        ++probes->entered;
        token.waitFor(std::chrono::minutes(2));  // a guard against a hang only
        --probes->inside;
        return false;
    };
    session->setLanScanServices(services);
    // Keeping this token apart from the session makes the test meaningful: the session cannot rely
    // on the scan's owner to cancel and has to stop its workers itself.
    CancelToken scanToken;  // the scan's own token, which the session does not hold
    auto scan = spawn(executor, session->scanLan(8080, executor.now() + 90s, nullptr), scanToken);
    // At least one worker must be inside a probe before the session ends, or the count of 0 below
    // would hold trivially.
    ASSERT_TRUE(settleOnFlag([&] { return probes->entered.load() > 0; }));

    // Destroying the store ends the session too. The call must block until the probes have
    // returned, since a worker that is still running would go on using services that are about to
    // disappear.
    store.reset();
    EXPECT_EQ(probes->inside.load(), 0) << "the session ended with its workers still probing";
    scanToken.cancel();  // lets probes still held go, had the session not stopped them
}

}  // namespace
}  // namespace pelkor::test
