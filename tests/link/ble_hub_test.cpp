// ble_hub_test.cpp - The Bluetooth LE hub against a scripted central, in virtual time.
#include "link/ble_hub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/ble_nus_transport.h"
#include "link/ble_peripheral_id.h"
#include "link/fake_ble_central.h"
#include "link/held_lines.h"
#include "link/junk_replies.h"
#include "link/line_protocol.h"
#include "link/link_errors.h"
#include "link/owed_reply_checks.h"
#include "platform/error.h"
#include "platform/steady_time.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;
using testing::FakeBleCentral;
using testing::FakePeripheral;
using testing::FakeService;
using testing::uartPeripheral;

// The canonical form, upper case with colons, so tests can compare it as it stands with
// hub.peripheralId() and with scan results, even where the peripheral was added or asked for in
// lower case.
constexpr const char* kMachine = "C8:2B:96:11:22:33";
constexpr const char* kCustomService = "0000FFE0-0000-1000-8000-00805F9B34FB";
constexpr const char* kCustomChar = "0000FFE1-0000-1000-8000-00805F9B34FB";
constexpr const char* kBatteryService = "0000180F-0000-1000-8000-00805F9B34FB";
constexpr const char* kBatteryLevel = "00002A19-0000-1000-8000-00805F9B34FB";

// An expected failure as one value, so a test checks code and text in a single EXPECT_EQ. The
// defaults, code 0 and no text, stand for a call that returned.
struct Failure {
    int code = 0;
    std::string description;
    bool operator==(const Failure&) const = default;
};

// gtest prints both sides of a failed EXPECT_EQ through this operator; without it a mismatch would
// show up as raw bytes.
std::ostream& operator<<(std::ostream& out, const Failure& f) {
    return out << f.code << " \"" << f.description << "\"";
}

// How a call fails; {0, ""} when it returns.
template <class Fn>
Failure failureOf(Fn&& fn) {
    // An exception that is not an Error passes through, so a cancelled call still reaches the
    // caller as CancelledError and cannot be mistaken for a failure with a code.
    try {
        fn();
    } catch (const Error& error) {
        return {error.code(), error.description()};
    }
    return {};
}

// A peripheral without the UART service whose one data service has a characteristic that can
// be written and notified, as many serial bridges have.
FakePeripheral bridgePeripheral(std::string id) {
    // The battery service comes first and can notify but not be written, so a hub that took the
    // first notifying characteristic would pick the wrong one. The data characteristic has both
    // properties on a single UUID, unlike the UART service with its separate write and notify
    // sides.
    return {std::move(id),
            "HM-10",
            -55,
            {{kBatteryService, {{kBatteryLevel, bleprop::kNotify}}},
             {kCustomService, {{kCustomChar, bleprop::kWriteWithoutResponse | bleprop::kNotify}}}}};
}

// Runs the hub on two hand-driven clocks: `main` fires its timers when a test advances it, and
// `time` is what the hub's waits are measured on. A wait of seconds thus costs almost no real time
// and its length can be checked. The hub is built from central, main and time, so these must stay
// declared before it.
class BleHubTest : public ::testing::Test {
  protected:
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
    VirtualExecutor main;
    ManualSteadyTime time;
    BleHub hub{central, main, time};
    CancelToken token;

    // Guards `reports`: the status handler appends to it on whatever thread delivers the
    // notification, while the test reads it on its own.
    std::mutex mutex;
    std::vector<std::string> reports;

    BleHubTest() {
        hub.setOnStatus([this](const std::string& report) {
            std::lock_guard lock(mutex);
            reports.push_back(report);
        });
    }

    // Brings the hub to a connected state through the UART service. With both write properties the
    // hub sends without confirmation; a test that needs confirmed writes passes kWrite alone. The
    // call to know() stands in for an earlier scan: without either, connect ends with
    // kBleNotFound. The ASSERT leaves just this helper, not the test that called it.
    void connectUart(unsigned writeProperties = bleprop::kWrite | bleprop::kWriteWithoutResponse) {
        central->add(uartPeripheral(kMachine, "PELKOR L1", -60, writeProperties));
        central->know(kMachine);
        hub.connect(kMachine, token);
        ASSERT_TRUE(hub.connected());
    }

    // Hands out a copy made under the lock, so the caller can compare it while further reports
    // come in.
    std::vector<std::string> reportsSoFar() {
        std::lock_guard lock(mutex);
        return reports;
    }

    // Starts a blocking hub call on its own thread, leaving the test thread free to play the radio
    // stack or move the clock. The returned future must be kept: its destructor waits for the call
    // to end, so dropping it would make the call synchronous.
    template <class Fn>
    auto background(Fn fn) {
        return std::async(std::launch::async, std::move(fn));
    }

    // How a send whose write waits for its confirmation ends after `event`. A send that does not
    // end within 5 s is cancelled, so that a fault fails the test instead of hanging it.
    Failure failureOfPendingWrite(const std::function<void()>& event) {
        // A token of its own, so that cancelling a stuck send leaves the fixture's token usable
        // for the rest of the test.
        CancelToken own;
        auto sending = background([&] { return failureOf([&] { hub.send("G0 X1", 8s, own); }); });
        // The event must hit a write that is already out. Fired earlier, it would find no pending
        // write and the send would fail for another reason.
        while (central->writes().empty()) {
            std::this_thread::sleep_for(1ms);
        }
        event();
        if (sending.wait_for(5s) != std::future_status::ready) {
            own.cancel();
            ADD_FAILURE() << "the write still waits";
        }
        // get() rethrows what left the thread. CancelledError comes from the cancel above, after
        // the failure was recorded, and the empty result then also differs from what the caller
        // expects.
        try {
            return sending.get();
        } catch (const CancelledError&) {
            return {};
        }
    }
};

// --- Identifiers ------------------------------------------------------------------------

TEST(BlePeripheralId, AcceptsDeviceAddressesAndUuidsOnly) {
    // Surrounding spaces go and hex digits become upper case, so one device has one spelling
    // however it was typed.
    EXPECT_EQ(canonicalPeripheralId(" c8:2b:96:aa:bb:0f "), "C8:2B:96:AA:BB:0F");
    EXPECT_EQ(canonicalPeripheralId("1a2b3c4d-0000-1111-2222-333344445555"),
              "1A2B3C4D-0000-1111-2222-333344445555");
    // In order: nothing, five octets instead of six, dashes for colons, a digit beyond F, a path,
    // and a run of hex digits without the dashes of a UUID.
    for (const char* bad : {"", "C8:2B:96:AA:BB", "C8-2B-96-AA-BB-0F", "C8:2B:96:AA:BB:0G",
                            "../../etc/passwd", "1AE002A4F49AFBFD2A6E95518A67D18790"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isPeripheralId(bad));
    }
    // The end of an address but the start of a UUID goes into the name: three octets of the one,
    // the first group of eight digits of the other.
    EXPECT_EQ(unnamedPeripheralName("C8:2B:96:AA:BB:0F"), "BLE AA:BB:0F");
    EXPECT_EQ(unnamedPeripheralName("1A2B3C4D-0000-1111-2222-333344445555"), "BLE 1A2B3C4D");
}

// --- Scanning ---------------------------------------------------------------------------

TEST_F(BleHubTest, AScanRanksOurMachinesFirstAndNamesTheUnnamed) {
    // The speaker and our machine have the same signal, -60, so the order shows the ranking and
    // not the radio. The machine's rank is 80 above its signal: -60 + 80 = 20, ahead of -60, -75
    // and -90.
    central->add({"11:22:33:44:55:66", "Speaker", -60, {}});
    central->add({"c8:2b:96:11:22:33", "pelkor-L1", -60, {}});
    central->add({"1A2B3C4D-0000-1111-2222-333344445555", "", -75, {}});
    central->add({"AA:BB:CC:00:00:01", "", -90, {}});
    const auto before = time.now();
    auto list = hub.scan(4s, nullptr, token);
    // Exact equality holds because the time is virtual: the scan uses its whole window and not a
    // tick more.
    EXPECT_EQ(time.now() - before, 4s);
    EXPECT_EQ(list, (std::vector<BleScanDevice>{
                        {"pelkor-L1", "C8:2B:96:11:22:33", 20},
                        {"Speaker", "11:22:33:44:55:66", -60},
                        {"BLE 1A2B3C4D", "1A2B3C4D-0000-1111-2222-333344445555", -75},
                        {"BLE 00:00:01", "AA:BB:CC:00:00:01", -90},
                    }));
    // The scan must be stopped as well as started; one left running would show here as a missing
    // second call.
    EXPECT_EQ(central->calls(), (std::vector<std::string>{"scan", "stop scan"}));
}

// Ranks decide, again 80 above the signal: -70 gives 10, -80 gives 0 and -50 gives 30. The first
// report is listed at 10, and just the last one beats it.
TEST_F(BleHubTest, OnlyAStrongerReportChangesAListedPeripheral) {
    central->add({kMachine, "PELKOR L1", -70, {}});
    central->addReport({kMachine, "renamed", -70});    // equal rank: ignored
    central->addReport({kMachine, "PELKOR L1", -80});  // weaker: ignored
    central->addReport({kMachine, "PELKOR L2", -50});  // stronger: replaces
    std::vector<std::vector<BleScanDevice>> updates;
    auto list = hub.scan(
        1s, [&](const auto& l) { updates.push_back(l); }, token);
    // Four reports, two updates: the callback runs when the list changes, not for each report, so
    // a chatty peripheral does not redraw the list.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0], (std::vector<BleScanDevice>{{"PELKOR L1", kMachine, 10}}));
    EXPECT_EQ(list, (std::vector<BleScanDevice>{{"PELKOR L2", kMachine, 30}}));
}

TEST_F(BleHubTest, ACancelledScanEndsEarlyWithWhatItFound) {
    central->add({kMachine, "PELKOR L1", -60, {}});
    // Cancelled before it begins, the scan still returns normally with the one peripheral reported
    // at its start, and no virtual time passes. Cancellation is no error here, unlike in connect
    // and send, which throw CancelledError.
    token.cancel();
    auto list = hub.scan(10s, nullptr, token);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(time.now(), SteadyTime::Duration::zero());
}

TEST(BleHubScan, AScanStartedWhileTheRadioIsOffBeginsWhenItComesOn) {
    auto central = std::make_shared<FakeBleCentral>();
    VirtualExecutor main;
    BleHub hub(central, main);  // real time: the radio comes on during the scan
    central->script.poweredOn = false;
    central->add({kMachine, "PELKOR L1", -60, {}});
    CancelToken token;
    auto scanning = std::async(std::launch::async, [&] { return hub.scan(300ms, nullptr, token); });
    // Uses up 50 ms of the 300 ms window with the radio off. The rest must be long enough for the
    // scan to start and the peripheral to be seen once the power comes on.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(central->calls().empty()) << "nothing is started while the radio is off";
    central->powerOn();
    EXPECT_EQ(scanning.get().size(), 1u);
    EXPECT_EQ(central->calls().front(), "scan");
}

TEST(BleHubRealTime, ALineFromTheStacksThreadEndsAWaitAtOnce) {
    auto central = std::make_shared<FakeBleCentral>();
    VirtualExecutor main;
    BleHub hub(central, main);  // the system's time: waits sleep on the condition variable
    central->add(uartPeripheral(kMachine));
    central->know(kMachine);
    CancelToken token;
    hub.connect(kMachine, token);
    // An empty answer keeps the scripted machine silent, so the one reply is the one the second
    // thread delivers.
    central->onLine([](const std::string&) { return std::string(); });  // answered below
    auto sending = std::async(std::launch::async, [&] { return hub.send("G0 X1", 8s, token); });
    // Notifying before the line is out would make the "ok" a leftover from before the command,
    // which send discards.
    while (central->lines().empty()) {
        std::this_thread::sleep_for(1ms);
    }
    std::thread stack([&] { central->notify("ok\r\n"); });
    stack.join();
    // The 2 s bound is what tells waking from timing out: a wait that missed its wake-up would go
    // on towards the send's 8 s.
    ASSERT_EQ(sending.wait_for(2s), std::future_status::ready) << "the reply did not wake the wait";
    EXPECT_EQ(sending.get(), "ok");

    CancelToken own;
    auto cancelled = std::async(std::launch::async, [&] { hub.send("M8", 8s, own); });
    // The first line is still counted, so the second command is out when there are two.
    while (central->lines().size() < 2) {
        std::this_thread::sleep_for(1ms);
    }
    own.cancel();
    ASSERT_EQ(cancelled.wait_for(2s), std::future_status::ready) << "the cancel did not wake it";
    EXPECT_THROW(cancelled.get(), CancelledError);
}

// --- Connecting -------------------------------------------------------------------------

TEST_F(BleHubTest, ConnectsThroughTheUartService) {
    connectUart();
    EXPECT_EQ(hub.peripheralId(), kMachine);
    // The exact sequence matters: characteristics are asked for the UART service alone, and
    // notifications are on before connect returns, so the reply to a first command cannot be
    // missed.
    EXPECT_EQ(central->calls(), (std::vector<std::string>{
                                    std::string("connect ") + kMachine,
                                    "services",
                                    std::string("characteristics ") + std::string(nus::kService),
                                    std::string("notify ") + std::string(nus::kNotify),
                                }));
    EXPECT_TRUE(central->writes().empty()) << "a UART peripheral needs no handshake";
    // The timer of the 12 s bound is left in the queue after a successful connect. It fires during
    // the 20 s below and must find that its attempt is over.
    EXPECT_EQ(main.pendingTimers(), 1u);
    main.advance(20s);  // the bound of a finished connect does nothing
    EXPECT_TRUE(hub.connected());
}

TEST_F(BleHubTest, APeripheralSeenByAScanNeedsNoHelpFromTheStack) {
    central->add(uartPeripheral(kMachine));
    // The stack does not know the peripheral and no scan has seen it, so there is nothing to
    // connect to yet. The scan that follows is the one thing that changes.
    EXPECT_EQ(failureOf([&] { hub.connect(kMachine, token); }).code, linkerr::kBleNotFound);
    hub.scan(1s, nullptr, token);
    // Lower case and spaces must still match what the scan stored, so both go through the
    // canonical form.
    hub.connect(" c8:2b:96:11:22:33 ", token);
    EXPECT_TRUE(hub.connected());
}

TEST_F(BleHubTest, TheUartServiceIsPreferredToOtherWritableServices) {
    FakePeripheral p = bridgePeripheral(kMachine);
    // The UART service is appended after the bridge's two services; a hub that took the first
    // usable one in discovery order would fail here.
    p.services.push_back(uartPeripheral(kMachine).services[1]);
    central->add(p);
    central->know(kMachine);
    hub.connect(kMachine, token);
    EXPECT_TRUE(hub.connected());
    // With a wait of 0 ms this just looks through the calls made so far. The custom service must
    // not even be asked for its characteristics.
    EXPECT_TRUE(central->waitForCall("characteristics " + std::string(nus::kService), 0ms));
    EXPECT_FALSE(central->waitForCall(std::string("characteristics ") + kCustomService, 0ms));
}

TEST_F(BleHubTest, AnotherServiceIsUsedOnlyWhenTheMachineAnswersLikeGrbl) {
    central->add(bridgePeripheral(kMachine));
    central->know(kMachine);
    hub.connect(kMachine, token);
    EXPECT_TRUE(hub.connected());
    // Unlike the UART service, a writable characteristic elsewhere proves nothing, so the hub asks
    // "?" first. The scripted status report is enough and "$I" is not sent.
    EXPECT_EQ(central->writtenBytes(), "?") << "the status query proved it";

    // A bridge that answers nothing GRBL-like is let go again.
    central->onRealtime([](char) { return std::string(); });
    central->onLine([](const std::string&) { return std::string("AT+OK\r\n"); });
    EXPECT_EQ(failureOf([&] { hub.connect(kMachine, token); }),
              (Failure{linkerr::kBleSetupFailed, "NUS characteristics missing"}));
    EXPECT_FALSE(hub.connected());
    // Giving up has to release the link as well; otherwise the foreign device would stay connected
    // with no owner.
    EXPECT_EQ(central->calls().back(), std::string("cancel ") + kMachine);
    EXPECT_EQ(central->lines().back(), "$I") << "nothing but the handshake was written";
}

TEST_F(BleHubTest, ConnectFailuresCarryTheirCodes) {
    // setUp changes the script of a fresh central that already has and knows kMachine, so a case
    // differs from a working connect in just the one thing it names.
    struct Case {
        const char* name;
        std::function<void(FakeBleCentral&)> setUp;
        const char* id;
        Failure failure;
    };
    // Two rules run through the table. Text from the stack is passed on unchanged under
    // kBlePlatform, while a refusal without text gets the hub's own wording and the code of the
    // step that failed. A malformed identifier ends like an unknown one, with kBleNotFound.
    const Case cases[] = {
        {"unknown peripheral",
         [](FakeBleCentral&) {},
         "C8:2B:96:00:00:01",
         {linkerr::kBleNotFound, "Device not found"}},
        {"not an identifier",
         [](FakeBleCentral&) {},
         "/dev/ttyUSB0",
         {linkerr::kBleNotFound, "Device not found"}},
        {"refused without a reason",
         [](FakeBleCentral& c) { c.script.connect = FakeBleCentral::Step::fail; },
         kMachine,
         {linkerr::kBleConnectFailed, "Connection failed. Move closer and retry."}},
        {"refused with the stack's reason",
         [](FakeBleCentral& c) {
             c.script.connect = FakeBleCentral::Step::fail;
             c.script.connectError = "Cannot find local adapter";
         },
         kMachine,
         {linkerr::kBlePlatform, "Cannot find local adapter"}},
        {"gone while discovering",
         [](FakeBleCentral& c) { c.script.dropWhileDiscovering = true; },
         kMachine,
         {linkerr::kBleCancelled, "BLE disconnected"}},
        {"notifications refused without a reason",
         [](FakeBleCentral& c) { c.script.notify = FakeBleCentral::Step::fail; },
         kMachine,
         {linkerr::kBleSetupFailed, "Notify failed"}},
        {"notifications refused with a reason",
         [](FakeBleCentral& c) {
             c.script.notify = FakeBleCentral::Step::fail;
             c.script.notifyError = "Operation not permitted";
         },
         kMachine,
         {linkerr::kBlePlatform, "Operation not permitted"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_shared<FakeBleCentral>();
        fake->add(uartPeripheral(kMachine));
        fake->know(kMachine);
        c.setUp(*fake);
        // A new hub for each case, so no state of an earlier failure can influence the next.
        BleHub own(fake, main, time);
        EXPECT_EQ(failureOf([&] { own.connect(c.id, token); }), c.failure);
        EXPECT_FALSE(own.connected());
    }
}

TEST_F(BleHubTest, APeripheralWithoutBothUsableCharacteristicsIsRefused) {
    struct Case {
        const char* name;
        std::vector<FakeService> services;
    };
    // Each case lacks one half. The third has the UART service itself, which shows that the
    // service's presence is not enough: its notify characteristic must be there too.
    const Case cases[] = {
        {"no service", {}},
        {"notify only", {{kBatteryService, {{kBatteryLevel, bleprop::kNotify}}}}},
        {"UART without its notify side",
         {{std::string(nus::kService), {{std::string(nus::kWrite), bleprop::kWrite}}}}},
        {"writable only",
         {{kCustomService, {{kCustomChar, bleprop::kWrite | bleprop::kWriteWithoutResponse}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_shared<FakeBleCentral>();
        fake->add({kMachine, "Thing", -50, c.services});
        fake->know(kMachine);
        BleHub own(fake, main, time);
        EXPECT_EQ(failureOf([&] { own.connect(kMachine, token); }),
                  (Failure{linkerr::kBleSetupFailed, "NUS characteristics missing"}));
        // A bridge with both properties gets a handshake; here the properties alone rule the
        // device out, so not even "?" may reach it.
        EXPECT_TRUE(fake->writes().empty()) << "nothing is written to a device that is no machine";
    }
}

TEST_F(BleHubTest, TheConnectBoundIsTwelveSecondsOnTheMainThread) {
    // The stack accepts the request and says nothing more, so the hub's own bound is all that can
    // end the attempt.
    central->script.connect = FakeBleCentral::Step::silent;
    central->add(uartPeripheral(kMachine));
    central->know(kMachine);
    auto connecting = background([&] { return failureOf([&] { hub.connect(kMachine, token); }); });
    // The attempt must be under way before the clock moves; time advanced earlier would not count
    // against its bound.
    ASSERT_TRUE(central->waitForCall(std::string("connect ") + kMachine));
    main.advance(11999ms);
    // The 50 ms are real time, given to the connecting thread to end wrongly. At 11999 ms it must
    // still wait; the next millisecond makes 12 s.
    EXPECT_EQ(connecting.wait_for(50ms), std::future_status::timeout);
    main.advance(1ms);
    EXPECT_EQ(connecting.get(),
              (Failure{linkerr::kBleConnectFailed, "Connection failed. Move closer and retry."}));
    // The stack may still be trying, so the timed-out attempt has to be withdrawn there too.
    EXPECT_EQ(central->calls().back(), std::string("cancel ") + kMachine);
    EXPECT_FALSE(hub.connected());
}

TEST_F(BleHubTest, AnEarlierAttemptsBoundDoesNotCutALaterOneShort) {
    central->add(uartPeripheral(kMachine));
    central->know(kMachine);
    hub.connect(kMachine, token);
    hub.disconnect();
    // The first attempt began at 0 s, so its bound falls at 12 s. The second starts at 6 s and
    // runs to 18 s.
    main.advance(6s);
    central->script.connect = FakeBleCentral::Step::silent;
    auto connecting = background([&] { return failureOf([&] { hub.connect(kMachine, token); }); });
    ASSERT_TRUE(central->waitForCall("cancel " + std::string(kMachine)));
    // waitForCall would not do: the first attempt left the same "connect" call in the record.
    // Looking at the last call tells the second one apart.
    while (central->calls().back() != std::string("connect ") + kMachine) {
        std::this_thread::sleep_for(1ms);
    }
    // Now at 13 s: past the bound at 12 s, which must recognise that its attempt is gone, and
    // short of the second's at 18 s.
    main.advance(7s);  // past the first attempt's bound
    EXPECT_EQ(connecting.wait_for(50ms), std::future_status::timeout);
    central->completeConnect(kMachine);
    EXPECT_EQ(connecting.get(), Failure{});
    EXPECT_TRUE(hub.connected());
}

TEST_F(BleHubTest, DisconnectEndsAPendingConnectAndItsBoundThenDoesNothing) {
    central->script.connect = FakeBleCentral::Step::silent;
    central->add(uartPeripheral(kMachine));
    central->know(kMachine);
    auto connecting = background([&] { return failureOf([&] { hub.connect(kMachine, token); }); });
    ASSERT_TRUE(central->waitForCall(std::string("connect ") + kMachine));
    hub.disconnect();
    // Ended by disconnect(), the attempt fails with a code and text. Ended through its token, as
    // in the next test, it throws CancelledError instead.
    EXPECT_EQ(connecting.get(), (Failure{linkerr::kBleCancelled, "Cancelled"}));
    // Fires the bound of the abandoned attempt, which must neither fail nor revive anything.
    main.advance(12s);
    EXPECT_FALSE(hub.connected());
    EXPECT_EQ(hub.peripheralId(), "");
}

TEST_F(BleHubTest, ACancelledConnectGivesUpTheConnection) {
    central->script.connect = FakeBleCentral::Step::silent;
    central->add(uartPeripheral(kMachine));
    central->know(kMachine);
    auto connecting = background([&] { hub.connect(kMachine, token); });
    ASSERT_TRUE(central->waitForCall(std::string("connect ") + kMachine));
    token.cancel();
    EXPECT_THROW(connecting.get(), CancelledError);
    EXPECT_EQ(central->calls().back(), std::string("cancel ") + kMachine);
    // The stack can confirm a connection after the hub has withdrawn the request. Taking that for
    // success would leave the hub connected with nobody having asked for it.
    central->completeConnect(kMachine);  // a late answer of the stack is ignored
    EXPECT_FALSE(hub.connected());
}

// --- Receiving --------------------------------------------------------------------------

TEST_F(BleHubTest, NotificationsAreAssembledIntoLinesAndStatusReports) {
    // What goes in by notification comes out in two places: replies and messages in the line
    // queue, status reports at the handler set in the fixture. A case lists both, so a piece that
    // takes the wrong way fails twice.
    struct Case {
        const char* name;
        std::vector<std::string> notifications;
        std::vector<std::string> lines;
        std::vector<std::string> reports;
    };
    const std::string report = FakeBleCentral::kIdleReport;
    // Notifications cut the stream anywhere, so the hub has to keep a rest between them. A lone
    // "\r" ends a line, the "\n" of a "\r\n" adds no empty one, and a report is complete at its
    // ">". The split "é" must be joined as bytes, since neither half is valid UTF-8.
    const Case cases[] = {
        {"two replies in one notification", {"ok\r\nok\r"}, {"ok", "ok"}, {}},
        {"a report needs no line end", {report}, {}, {report}},
        {"a report split in two", {report.substr(0, 12), report.substr(12) + "\r\n"}, {}, {report}},
        {"a message between replies",
         {"[MSG:Caution: Unlocked]\n", "ok\n"},
         {"[MSG:Caution: Unlocked]", "ok"},
         {}},
        {"a character split between notifications",
         {"[MSG:caf\xC3", "\xA9]\n"},
         {"[MSG:caf\xC3\xA9]"},
         {}},
        {"spaces and tabs trimmed, empty lines dropped", {" \tok \r\n\r\n\n"}, {"ok"}, {}},
    };
    // One connection serves the whole table, so a rest that a case left behind would turn up in
    // the next one's lines.
    connectUart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(mutex);
            reports.clear();
        }
        for (const auto& n : c.notifications) {
            central->notify(n);
        }
        std::vector<std::string> lines;
        // With 0 ms waitLine takes what is queued and returns nothing once the queue is empty,
        // which also leaves it clean for the next case.
        while (auto line = hub.waitLine(0ms, token)) {
            lines.push_back(*line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(reportsSoFar(), c.reports);
    }
}

// --- Writing ----------------------------------------------------------------------------

TEST_F(BleHubTest, WritesAreSplitToTheConnectionsLargestWrite) {
    // With its line end the command is 45 bytes: 20 + 20 + 5 at a largest write of 20, and a
    // single piece at 244.
    const std::string line(44, 'X');
    struct Case {
        const char* name;
        unsigned properties;
        std::size_t maxWrite;
        std::vector<std::size_t> pieces;
        bool acknowledged;
        SteadyTime::Duration pauses;
    };
    // Unconfirmed pieces are followed by a pause of 12 ms, the last one too: 3 x 12 = 36 ms, and
    // 12 ms for one piece. Confirmed pieces need none, as the confirmation paces them. The first
    // case offers both properties and shows that writing without response is preferred.
    const Case cases[] = {
        {"default MTU, without response",
         bleprop::kWriteWithoutResponse | bleprop::kWrite,
         20,
         {20, 20, 5},
         false,
         36ms},
        {"negotiated MTU of 247", bleprop::kWriteWithoutResponse, 244, {45}, false, 12ms},
        {"with response, each piece confirmed", bleprop::kWrite, 20, {20, 20, 5}, true, 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fake = std::make_shared<FakeBleCentral>();
        fake->add(uartPeripheral(kMachine, "PELKOR L1", -60, c.properties));
        fake->know(kMachine);
        fake->script.maxWrite = c.maxWrite;
        BleHub own(fake, main, time);
        own.connect(kMachine, token);
        const auto before = time.now();
        EXPECT_EQ(own.send(line, 8s, token), "ok");
        std::vector<std::size_t> pieces;
        for (const auto& [bytes, acknowledged] : fake->writes()) {
            pieces.push_back(bytes.size());
            EXPECT_EQ(acknowledged, c.acknowledged);
        }
        EXPECT_EQ(pieces, c.pieces);
        // The machine must see one line again: the splitting may not add, drop or reorder bytes.
        EXPECT_EQ(fake->lines(), std::vector<std::string>{line});
        EXPECT_EQ(time.now() - before, c.pauses);
    }
}

TEST_F(BleHubTest, RealtimeBytesGoOutAsOneByteAndAsGiven) {
    connectUart();
    // Encoded as UTF-8 text, the character 0x85 would go out as two bytes, C2 85. The empty
    // results show that these bytes wait for no answer, unlike "?".
    EXPECT_EQ(hub.sendRealtime(realtime::kJogCancel, token), "");
    EXPECT_EQ(hub.sendRealtime("!", token), "");
    EXPECT_EQ(central->writtenBytes(), "\x85!");
}

TEST_F(BleHubTest, APendingAcknowledgedWriteFailsWhenTheLinkDrops) {
    // With kWrite alone each piece needs its confirmation, and the script then withholds it, so
    // the send is stuck in the write and has not begun to wait for a reply.
    connectUart(bleprop::kWrite);
    central->script.confirmWrites = false;
    EXPECT_EQ(failureOfPendingWrite([&] { central->dropConnection(); }),
              (Failure{linkerr::kBleCancelled, "BLE disconnected"}));
    // The drop also has to mark the hub as disconnected: the next send is refused before writing,
    // with a code of its own.
    EXPECT_EQ(failureOf([&] { hub.send("G0", 8s, token); }),
              (Failure{linkerr::kNotConnected, "BLE is disconnected; reconnect and try again"}));
}

TEST_F(BleHubTest, DisconnectAlsoEndsAPendingAcknowledgedWrite) {
    connectUart(bleprop::kWrite);
    central->script.confirmWrites = false;
    // The waiting send sees the same failure whether the link was lost or closed on purpose.
    EXPECT_EQ(failureOfPendingWrite([&] { hub.disconnect(); }),
              (Failure{linkerr::kBleCancelled, "BLE disconnected"}));
}

TEST_F(BleHubTest, CancellationEndsAPendingAcknowledgedWrite) {
    connectUart(bleprop::kWrite);
    central->script.confirmWrites = false;
    CancelToken own;
    auto sending = background([&] { hub.send("G0 X1", 8s, own); });
    while (central->writes().empty()) {
        std::this_thread::sleep_for(1ms);
    }
    own.cancel();
    // The background call is not wrapped in failureOf, so the exception itself can be checked: a
    // cancelled send reports no error code.
    EXPECT_THROW(sending.get(), CancelledError);
}

TEST_F(BleHubTest, TheJobRunnersBareStatusQueryNeedsAnUnacknowledgedWrite) {
    connectUart(bleprop::kWriteWithoutResponse);
    // True means the byte went out, and the pair's false that no confirmation was asked for. With
    // the link down, or with confirmed writes only, the answer is false and nothing is written.
    EXPECT_TRUE(hub.writeStatusQueryUnacknowledged());
    EXPECT_EQ(central->writes(), (std::vector<std::pair<std::string, bool>>{{"?", false}}));
    hub.disconnect();
    EXPECT_FALSE(hub.writeStatusQueryUnacknowledged());

    auto fake = std::make_shared<FakeBleCentral>();
    fake->add(uartPeripheral(kMachine, "PELKOR L1", -60, bleprop::kWrite));
    fake->know(kMachine);
    BleHub acknowledged(fake, main, time);
    acknowledged.connect(kMachine, token);
    EXPECT_FALSE(acknowledged.writeStatusQueryUnacknowledged());
    EXPECT_TRUE(fake->writes().empty());
}

// --- Commands ---------------------------------------------------------------------------

TEST_F(BleHubTest, SendReturnsTheLineThatEndsTheCommand) {
    struct Case {
        const char* name;
        std::string answer;
        std::string reply;
    };
    // The reply must be the whole word, so "okay" is skipped, but its case does not matter. It is
    // returned as the machine wrote it, which is why "OK" and "ERROR:20" come back in capitals.
    const Case cases[] = {
        {"ok after a message and a report", "[MSG:Pgm End]\r\n<Idle|MPos:0,0,0>\r\nok\r\n", "ok"},
        {"ok in capitals", "OK\r\n", "OK"},
        {"okay is no reply", "okay\r\nok\r\n", "ok"},
        {"alarm", "alarm:1\r\n", "alarm:1"},
        {"rejection", "ERROR:20\r\n", "ERROR:20"},
    };
    std::string next;
    central->onLine([&](const std::string&) { return next; });
    connectUart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        next = c.answer;
        EXPECT_EQ(hub.send("  G0 X1 \r\n", 8s, token), c.reply);
    }
    // The line end the caller gave is replaced and the spaces are kept: the hub does not tidy up
    // the command itself. Five lines for five cases also show that none was sent twice.
    EXPECT_EQ(central->lines(), std::vector<std::string>(5, "  G0 X1 "));
}

TEST_F(BleHubTest, TextJunkBeforeAReplyIsDroppedAndTold) {
    std::string next;
    central->onLine([&](const std::string&) { return next; });
    connectUart();
    testing::DroppedLog dropped;
    // Collects what the hub reports as thrown away, so the check covers both the reply found
    // behind the junk and the junk that was dropped.
    hub.setOnDropped(dropped.handler());
    testing::expectRepliesBehindJunk(
        testing::junkReplies(0), [&](const std::string& answer) { next = answer; },
        [&] {
            // On virtual time: the reply comes at once, not at the send's timeout.
            const auto began = time.now();
            std::string reply = hub.send("G0 X1", 8s, token);
            EXPECT_LT(time.now() - began, 1s);
            return reply;
        },
        dropped);
}

TEST_F(BleHubTest, AnEmptyOrTwoLineCommandWritesNothing) {
    connectUart();
    // A command that is empty without its line ends counts as done: "ok" from send, no lines from
    // query. Writing it would bring a reply that belongs to no command.
    EXPECT_EQ(hub.send("\r\n\n", 8s, token), "ok");
    EXPECT_EQ(hub.query("\n", 1000ms, std::nullopt, token), "");
    // Two lines in one call would bring two replies for one wait, and the second would be taken
    // for the next command's. The hub refuses the call before anything is written.
    EXPECT_EQ(failureOf([&] { hub.send("G0 X1\nM3 S1000", 8s, token); }).code,
              linkerr::kNotOneLine);
    EXPECT_TRUE(central->writes().empty());
}

TEST_F(BleHubTest, SendTimesOutAfterItsTimeInVirtualTime) {
    // A message is a line but no reply: it must neither end the wait nor make it longer.
    central->onLine([](const std::string&) { return std::string("[MSG:busy]\r\n"); });
    connectUart();
    const auto before = time.now();
    EXPECT_EQ(failureOf([&] { hub.send("M8", 8s, token); }),
              (Failure{linkerr::kTimedOut, "Device response timed out"}));
    const auto waited = time.now() - before;
    EXPECT_GE(waited, 8s);
    // The margin leaves room for the 12 ms pause after the written piece, which passes in virtual
    // time as well.
    EXPECT_LT(waited, 8s + 100ms);
    EXPECT_TRUE(hub.connected()) << "a time-out leaves the connection as it is";
}

TEST_F(BleHubTest, ALineThatCameBeforeACommandDoesNotAnswerIt) {
    central->onLine([](const std::string&) { return std::string("error:5\r\n"); });
    connectUart();
    // Nothing was sent before this "ok", so no command is owed it. Left in the queue, it would
    // pass for the reply to G1 X1 and hide the rejection.
    central->notify("ok\r\n");  // a late reply of something earlier
    EXPECT_EQ(hub.send("G1 X1", 8s, token), "error:5");
}

// A line the machine never got is never answered: the command after it gets its own reply once
// its wait is over, and the one after that is answered at once.
TEST_F(BleHubTest, AReplyThatNeverComesHoldsUpOnlyTheNextCommand) {
    central->onLine([](const std::string& line) {
        if (line == "$H") {
            return std::string();
        }
        return std::string(line == "G0 X1" ? "error:20\r\n" : "ok\r\n");
    });
    connectUart();
    // From here the hub counts one reply as owed. It cannot tell a late one from one that will not
    // come, so the next command has to wait that out before it goes.
    EXPECT_EQ(failureOf([&] { hub.send("$H", 8s, token); }).code, linkerr::kTimedOut);
    EXPECT_EQ(hub.send("G0 X1", 8s, token), "error:20");
    const auto before = time.now();
    EXPECT_EQ(hub.send("G0 X2", 8s, token), "ok");
    // The debt was written off when the wait for it ended. Had it been kept, this command would be
    // held up in the same way.
    EXPECT_LT(time.now() - before, 1s) << "it waited for a reply still owed";
}

TEST_F(BleHubTest, ALinkLostDuringASendTimesItOutAndTheNextFailsAtOnce) {
    central->onLine([&](const std::string&) {
        // Drops the link inside the write, after the hub has checked that it is connected. That
        // send therefore runs into its time-out; the state is noticed by the next one.
        central->dropConnection();
        return std::string();
    });
    connectUart();
    EXPECT_EQ(failureOf([&] { hub.send("G0 X1", 8s, token); }).code, linkerr::kTimedOut);
    const auto before = time.now();
    EXPECT_EQ(failureOf([&] { hub.send("G0 X1", 8s, token); }).code, linkerr::kNotConnected);
    EXPECT_EQ(time.now(), before);
}

TEST_F(BleHubTest, AStatusPollTakesTheNextReportAndLeavesRepliesQueued) {
    connectUart();
    central->notify("ok\r\n");  // a command's reply, not yet taken
    // Reports and replies are kept apart, so a poll in the middle of a command gets its report
    // while the "ok" stays for whoever waits for it.
    EXPECT_EQ(hub.sendRealtime("?", token), FakeBleCentral::kIdleReport);
    EXPECT_EQ(hub.waitLine(0ms, token), "ok") << "the poll did not take the command's reply";

    central->onRealtime([](char) { return std::string(); });
    // This report is complete before the poll starts. Returning it would show an outdated machine
    // state as current, so the poll waits its 1.5 s for a newer one and then gives up with "".
    central->notify("<Old|A:1>\r\n");
    const auto before = time.now();
    EXPECT_EQ(hub.sendRealtime("?", token), "") << "a report from before the poll is no answer";
    EXPECT_GE(time.now() - before, 1500ms);
}

TEST_F(BleHubTest, QueryCollectsItsLinesUntilItsEnd) {
    struct Case {
        const char* name;
        std::string answer;
        std::optional<std::string> until;
        std::string collected;
    };
    // Without a terminator "ok" is just another line of the window. With one, the query ends at
    // the matching line, which is included, or at "ok": "more" and "later" are left out. The
    // status report in the first case goes to the handler and not into the result, and "[OPT:V",
    // cut off without a line end, is still handed over at the end.
    const Case cases[] = {
        {"the whole window", "$0=10\r\n<Idle|A:1>\r\n$1=25\r\nok\r\n", std::nullopt,
         "$0=10\n$1=25\nok\n"},
        {"up to the terminator, ignoring case", "one\r\nDONE here\r\nmore\r\n", "done",
         "one\nDONE here\n"},
        {"the end of an SD-card listing", "[FILE:/a.nc|SIZE:10]\r\nok\r\nlater\r\n", "never",
         "[FILE:/a.nc|SIZE:10]\nok\n"},
        {"an unfinished rest at the end", "[VER:1.1h]\r\n[OPT:V", "never", "[VER:1.1h]\n[OPT:V\n"},
    };
    std::string next;
    central->onLine([&](const std::string&) { return next; });
    connectUart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        next = c.answer;
        // A view into the case's own string, which outlives the query. An absent terminator has to
        // stay absent: an empty string would be a different request.
        std::optional<std::string_view> until;
        if (c.until) {
            until = *c.until;
        }
        EXPECT_EQ(hub.query("$$", 2000ms, until, token), c.collected);
    }
}

// --- Replies owed, on the system's time -------------------------------------------------

// A hub on the system's time over its own scripted central: a reply that comes while a line
// waits to go out is seen only with real waits.
struct RealTimeHub {
    std::shared_ptr<FakeBleCentral> central = std::make_shared<FakeBleCentral>();
    VirtualExecutor main;
    BleHub hub;
    // A promise can be set once and a second set_value throws, so `first` lets just the first
    // report through, whichever thread brings it.
    std::promise<void> heard;  // the first status report
    std::atomic<bool> first{true};

    // The reply time-out is a parameter because these tests wait in real time and need a short
    // one. The status handler is set before connecting, so a report cannot arrive unheard.
    explicit RealTimeHub(std::chrono::milliseconds replyTimeout)
        : hub(central, main, systemSteadyTime(), timingsWith(replyTimeout)) {
        hub.setOnStatus([this](const std::string&) {
            if (first.exchange(false)) {
                heard.set_value();
            }
        });
        central->add(uartPeripheral(kMachine, "PELKOR L1", -60));
        central->know(kMachine);
        CancelToken token;
        hub.connect(kMachine, token);
    }
    static BleTimings timingsWith(std::chrono::milliseconds replyTimeout) {
        BleTimings t;
        t.replyTimeout = replyTimeout;
        return t;
    }
};

// GRBL answers every line it got, a long one late ("$H" once homing ends, a Wi-Fi scan after
// its query's window): a reply that comes after its line's wait ended answers no later line,
// which goes out only after it.
TEST(BleHubOwedRepliesTest, AReplyThatComesAfterItsWaitAnswersNoLaterCommand) {
    constexpr auto kReplyWait = 400ms;
    // One hub serves the whole table: a debt that a case failed to settle would spoil the one
    // after it.
    RealTimeHub machine(kReplyWait);
    BleHub& hub = machine.hub;
    CancelToken token;
    // "$H", "[ESP410]" and dwells are answered by the test, and hold later lines back; the one
    // of them the test says is written just before its caller's wait is cancelled.
    testing::HeldLines held;
    // While this holds a token, the scripted machine cancels it on receiving a slow line. The
    // caller's wait then ends at a moment when the line is surely out, which is what makes its
    // reply owed.
    std::optional<CancelToken> cancelling;
    machine.central->onLine([&](const std::string& line) {
        if (line == "$H" || line == "[ESP410]" || line.starts_with("G4")) {
            held.hold();
            if (cancelling) {
                cancelling->cancel();
            }
            return std::string();
        }
        held.answersWait();
        return std::string(line == "$I" ? "[VER:1.1h]\r\nok\r\n" : "error:2\r\n");
    });
    // Two ways to leave a reply owed: the wait runs out, or it is cancelled. Both must be counted
    // alike, since the machine has the line in either case.
    const auto homingTimesOut = [&] {
        EXPECT_EQ(failureOf([&] { hub.send("$H", kReplyWait, token); }).code, linkerr::kTimedOut);
    };
    const auto homingCancelled = [&] {
        cancelling.emplace();
        EXPECT_THROW(hub.send("$H", kReplyWait, *cancelling), CancelledError);
        // Cleared again so that the next slow line is not cancelled on arrival.
        cancelling.reset();
    };
    const auto sendG0 = [&] { return hub.send("G0 X1", kReplyWait, token); };
    // The late reply is an "ok" while the next command's own answer is different, "error:2" or the
    // version lines, so a mix-up shows in the result. In two cases the "ok" is stuck to the rest
    // of a damaged line and must still settle the debt.
    const testing::LateReply cases[] = {
        {"an ok, then the rejection", homingTimesOut, "ok\r\n", sendG0, "error:2"},
        {"an ok behind a report cut short", homingCancelled, "<Idle|MPos:0.000,0ok\r\n", sendG0,
         "error:2"},
        {"an ok behind text of no line form", homingCancelled, "MPos:0.000,0ok\r\n", sendG0,
         "error:2"},
        {"an ok, then a query's lines", homingCancelled, "ok\r\n",
         [&] { return hub.query("$I", 2000ms, "ok", token); }, "[VER:1.1h]\nok\n"},
        {"a query answered after its window",
         [&] { EXPECT_EQ(hub.query("[ESP410]", 300ms, std::nullopt, token), ""); },
         "[{\"SSID\":\"home\"}]\r\nok\r\n", sendG0, "error:2"},
        {"a cancelled query",
         [&] {
             cancelling.emplace();  // the scan's sheet closes
             EXPECT_THROW(hub.query("[ESP410]", 5000ms, std::nullopt, *cancelling), CancelledError);
             cancelling.reset();
         },
         "ok\r\n", sendG0, "error:2"},
        {"two slow lines in a row",
         [&] {
             EXPECT_EQ(failureOf([&] { hub.send("G4 P1", kReplyWait, token); }).code,
                       linkerr::kTimedOut);
             // The second dwell is held back by the first one's debt. The "ok" settles that and
             // lets it out, then it times out itself, so exactly one reply is owed when the case
             // goes on.
             auto second = std::async(std::launch::async, [&] {
                 return failureOf([&] { hub.send("G4 P1", kReplyWait, token); }).code;
             });
             machine.central->notify("ok\r\n");  // the first dwell ends
             held.release();
             EXPECT_EQ(second.get(), linkerr::kTimedOut);
         },
         "ok\r\n", sendG0, "error:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.leaveOwed();
        // The next command starts while the reply is still owed, on its own thread because it has
        // to wait. Its reply time is 400 ms, so the 100 ms below do not use it up.
        auto next = std::async(std::launch::async, c.next);
        std::this_thread::sleep_for(100ms);  // time for a next line that went out too soon
        machine.central->notify(c.late);
        // Released after the late reply is in, so the machine's answer to the next line cannot
        // overtake it.
        held.release();
        EXPECT_EQ(next.get(), c.reply);
    }
}

// A reply the machine never sends holds the next job up for one ordinary reply wait at most,
// not for a streamed line's wait; the machine's word that it rests with its receive buffer
// empty settles it at once.
TEST(BleHubOwedRepliesTest, AReplyThatNeverComesCostsOneReplyWaitAtMost) {
    for (const auto& c : testing::kNeverAnswered) {
        SCOPED_TRACE(c.name);
        RealTimeHub machine(c.replyTimeout);
        CancelToken console;
        // The token is captured by value; its copies share one state, so cancelling this one ends
        // the send that waits on the original.
        machine.central->onLine([console](const std::string& line) {
            if (line == "M8") {
                console.cancel();  // the console line's wait ends; its reply is owed
                return std::string();
            }
            return std::string(line == testing::kRefusedLine ? "error:20\r\n" : "ok\r\n");
        });
        EXPECT_THROW(machine.hub.send("M8", c.replyTimeout, console), CancelledError);
        if (!c.word.empty()) {
            machine.central->notify(c.word);
            // The job must start after the hub has taken in the machine's word; otherwise the debt
            // might still stand and the case would measure the wrong thing.
            ASSERT_EQ(machine.heard.get_future().wait_for(5s), std::future_status::ready);
        }
        BleNusTransport link(machine.hub, kMachine, "PELKOR L1");
        // The job runs on the same hub that is still owed the reply to M8. If that debt were
        // handled wrongly, replies would be counted against the wrong lines and the refusal would
        // land beside its own.
        testing::expectTheJobEndsWithTheRefusalOnItsLine(link);
    }
}

}  // namespace
}  // namespace pelkor
