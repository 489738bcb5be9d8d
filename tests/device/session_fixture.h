// session_fixture.h - A store with the live session on virtual time, and machines to talk to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/store_fixture.h"
#include "device/live_device_session.h"
#include "device/session_quiet.h"
#include "link/ble_hub.h"
#include "link/fake_ble_central.h"
#include "link/grbl_responder.h"
#include "link/pty_machine.h"
#include "platform/steady_time.h"

namespace pelkor::test {

using namespace std::chrono_literals;

class SessionTest : public StoreTest {
  protected:
    // `statusWait`: how long a link waits for the answer to "?" in real time. A machine that
    // answers may be slow to on a loaded computer; only a test of a silent machine, which never
    // answers, shortens it.
    explicit SessionTest(std::chrono::milliseconds statusWait = 5s) : statusWait_(statusWait) {
        AppStoreServices s = services();
        s.makeDeviceSession = [this](AppStore& st) {
            return std::make_unique<LiveDeviceSession>(st, linkOptions());
        };
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        session = static_cast<LiveDeviceSession*>(&store->device());
        store->edit([](AppState& st) { st.settings.language = "en"; });
    }
    ~SessionTest() override { stopSession(); }

    // Makes the store afresh with `makeRunner`'s runner (the real one, in the tests of the
    // machine's routes) beside the live session; `adjust` may change the links' options first.
    void remakeStore(std::function<std::unique_ptr<JobRunner>(AppStore&)> makeRunner,
                     std::function<void(DeviceLinkOptions&)> adjust = nullptr) {
        stopSession();
        AppStoreServices s = services();
        s.makeDeviceSession = [this, adjust = std::move(adjust)](AppStore& st) {
            DeviceLinkOptions options = linkOptions();
            if (adjust) {
                adjust(options);
            }
            return std::make_unique<LiveDeviceSession>(st, options);
        };
        s.makeJobRunner = std::move(makeRunner);
        store = std::make_unique<AppStore>(executor, kv, std::move(s));
        session = static_cast<LiveDeviceSession*>(&store->device());
        store->edit([](AppState& st) { st.settings.language = "en"; });
    }

    // Ends the session and its link. A fixture whose members the link reaches calls this in
    // its own destructor, before those members go.
    void stopSession() {
        store.reset();
        executor.runReady();
    }

    DeviceLinkOptions linkOptions() {
        DeviceLinkOptions o;
        o.simulatorTime = &machineTime;
        o.wifiConnectTimeout = 3s;
        o.wifi.replyTimeout = 2s;
        o.wifi.statusTimeout = statusWait_;
        o.serial.settle = 20ms;
        o.serial.replyTimeout = 2s;
        o.serial.statusTimeout = statusWait_;
        o.serialRoot = temp.path().string();
        o.wifi.shortestQuery = 50ms;
        // A settings read waits out its whole window (it has no stop text): one that must see
        // the machine's answer leaves a loaded computer the time to hand it over.
        o.settingsListWindow = 1s;
        o.settingWindow = 1s;
        o.ble = &bleHub;
        o.settingAckWindow = 150ms;
        // Whatever address a machine reports, no link leaves this computer.
        o.wifiDialHost = [](const std::string&) { return std::string("127.0.0.1"); };
        return o;
    }

    // Each result a connect attempt reported, in order.
    DeviceSession::ConnectDone recorder() {
        return [this](bool ok, const std::optional<std::string>& message) {
            results.emplace_back(ok, message);
        };
    }

    const DeviceState& device() const { return store->state().device; }
    // The console, oldest line first.
    std::vector<std::string> console() const {
        const auto& log = store->state().consoleLog;
        return {log.rbegin(), log.rend()};
    }
    bool consoleHas(const std::string& line) const {
        const auto& log = store->state().consoleLog;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    void clearConsole() {
        store->edit([](AppState& s) { s.consoleLog.clear(); });
    }
    bool settle(const std::function<bool()>& done) { return executor.runUntil(done); }
    // Runs until `done`, waiting first for every reply the session awaits: while a call to the
    // link is under way on a worker only real time passes, and virtual time moves only when
    // none is, to the next timer. So no time-out of the session runs out under a reply on its
    // way, however slow the computer. `eachTurn` runs before each look.
    bool drive(const std::function<bool()>& done, const std::function<void()>& eachTurn = nullptr) {
        const auto workersRunning = [&] {
            return session->workersRunning() + (otherCallUnderWay && otherCallUnderWay() ? 1 : 0);
        };
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < giveUp) {
            if (eachTurn) {
                eachTurn();
            }
            executor.runReady();
            if (done()) {
                return true;
            }
            if (workersRunning() > 0) {
                // Woken by the work a reply posts; `done` may wait on the machine itself.
                executor.runUntil([&] { return done() || workersRunning() == 0; }, 5ms);
                continue;
            }
            executor.runReady();  // what the last worker handed back as it ended
            if (done() || workersRunning() > 0) {
                continue;
            }
            const std::optional<Millis> due = executor.nextTimerDue();
            if (!due) {
                executor.runUntil(done, 5ms);  // only another thread can move things on
                continue;
            }
            executor.advance(*due - executor.now());
        }
        return false;
    }
    bool quiet() { return sessionQuiet(executor, *session); }
    // As settle, for a state that another thread changes without posting work: looks again
    // every few milliseconds.
    bool settleOnFlag(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            if (executor.runUntil(done, 10ms)) {
                return true;
            }
        }
        return false;
    }

    // Connects the simulated machine: once the attempt sleeps its 200 ms (after dropping a
    // link held before), lets them pass.
    void connectSimulator() {
        executor.runReady();  // work already queued may start timers of its own
        const std::size_t timers = executor.pendingTimers();
        session->connectSimulator(recorder());
        ASSERT_TRUE(settle([&] { return executor.pendingTimers() > timers; }));
        executor.advance(200ms);
        ASSERT_EQ(device().connectionType, "simulator");
    }
    // Connects to the loopback responder and waits for the connect to report.
    void connectWifi(const std::string& mode = "ap") {
        const std::size_t before = results.size();
        session->connectWifi("127.0.0.1", responder.port(), mode, recorder());
        ASSERT_TRUE(settle([&] { return results.size() > before; }));
        ASSERT_TRUE(results.back().first) << results.back().second.value_or("");
    }
    // A USB device in the test's device folder whose far end is a pseudo-terminal machine.
    std::string usbDevice() {
        if (!pty) {
            pty = std::make_unique<testing::PtyMachine>();
            std::filesystem::create_symlink(pty->devicePath(), temp.path() / "ttyUSB0");
        }
        return (temp.path() / "ttyUSB0").string();
    }
    // Moves virtual time one heartbeat on and waits for the poll it starts to come back.
    void heartbeatTick(const std::function<bool()>& done) {
        executor.advance(1s);
        ASSERT_TRUE(settle(done));
    }

    // A link's worker may still be in the simulator when a test ends, as it may be when the
    // program ends: the simulator's clock lives as long as the process, as the program's does.
    static ManualSteadyTime& lastingClock() {
        static std::deque<ManualSteadyTime> clocks;  // never shrinks, so every clock stays put
        return clocks.emplace_back();
    }
    ManualSteadyTime& machineTime = lastingClock();
    // The Bluetooth side: a scripted central under a hub on its own manual time, so scans and
    // waits pass at once.
    std::shared_ptr<testing::FakeBleCentral> bleCentral =
        std::make_shared<testing::FakeBleCentral>();
    ManualSteadyTime bleTime;
    BleHub bleHub{bleCentral, executor, bleTime};
    testing::GrblResponder responder;
    std::unique_ptr<testing::PtyMachine> pty;
    LiveDeviceSession* session = nullptr;
    // Whether a call to the machine is under way on a worker other than the session's (a job's
    // stream): drive lets only real time pass under it too.
    std::function<bool()> otherCallUnderWay;
    std::vector<std::pair<bool, std::optional<std::string>>> results;

  private:
    std::chrono::milliseconds statusWait_;
};

// A session whose machine does not answer "?": each unanswered poll costs the link's wait.
class SilentMachineTest : public SessionTest {
  protected:
    SilentMachineTest() : SessionTest(300ms) {}
};

}  // namespace pelkor::test
