// rest_holds_test.cpp - Holds on the machine that end when the machine says it rests: a homing
// longer than the link's reply wait, a macro's homing, a frame after a homing on the simulated
// machine, and a move of several lines, through the live session, the real job runner and the
// macro runner against GRBL machines on loopback TCP; and a job line answered late.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/machine/mac_jog.h"
#include "desktop/model/machine/mac_move.h"
#include "desktop/model/machine/macro_run.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "device/session_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "job/job_fixture.h"
#include "job/live_job_runner.h"
#include "model/device/device_profile.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kHoming = "Homing\u2026";
constexpr const char* kMoving = "Moving\u2026";
constexpr const char* kSilent = "! machine stopped answering";

// A GRBL machine that homes until the test says it is home: its "ok" to "$H" comes then, and
// its reports say "Home" meanwhile. It refuses one line of the job with "error:2", can hold
// its reply to a line until the test lets it go, and can answer a line late.
class HomingMachine {
  public:
    explicit HomingMachine(testing::GrblResponder& responder) : responder_(responder) {
        responder.onLine([this](const std::string& line) { return answer(line); });
        responder.onRealtime([this](char byte) -> std::string {
            if (byte != '?') {
                return "";
            }
            std::lock_guard lock(mutex_);
            ++reports_;
            changed_.notify_all();
            return homing_ ? "<Home|MPos:12.000,7.000,0.000|FS:0,0>\r\n"
                           : "<Idle|MPos:0.000,0.000,0.000|FS:0,0>\r\n";
        });
    }
    void refuse(std::string line) {
        std::lock_guard lock(mutex_);
        refused_ = std::move(line);
    }
    // The machine answers `line` only when the test sends its "ok", answering "?" meanwhile.
    void answerLater(std::string line) {
        std::lock_guard lock(mutex_);
        later_ = std::move(line);
    }
    bool lateLineCame() {
        std::lock_guard lock(mutex_);
        return lateLineCame_;
    }
    void holdReplyTo(std::string prefix) {
        std::lock_guard lock(mutex_);
        holdPrefix_ = std::move(prefix);
    }
    // The machine is home: the homing's late "ok", then idle reports.
    void home() {
        {
            std::lock_guard lock(mutex_);
            homing_ = false;
        }
        responder_.sendRaw("ok\r\n");
    }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Waits for `count` status reports answered while homing or not.
    bool waitForReports(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return reports_ >= count; });
    }
    bool waitForHeldLine() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return holding_; });
    }
    int reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

  private:
    std::string answer(const std::string& line) {
        std::unique_lock lock(mutex_);
        if (!later_.empty() && line == later_) {
            later_.clear();
            lateLineCame_ = true;
            return "";
        }
        if (line == "$H") {
            homing_ = true;
            return "";  // answered once home
        }
        if (!holdPrefix_.empty() && line.starts_with(holdPrefix_)) {
            holdPrefix_.clear();
            held_ = true;
            holding_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
        }
        return line == refused_ ? "error:2\r\n" : "ok\r\n";
    }

    testing::GrblResponder& responder_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool homing_ = false;
    int reports_ = 0;
    std::string refused_;
    std::string holdPrefix_;
    bool held_ = false;
    bool holding_ = false;
    std::string later_;
    bool lateLineCame_ = false;
};

class RestHoldsTest : public SessionTest {
  protected:
    RestHoldsTest() {
        remakeStore(liveRunnerInto(jobs));  // the base's store has a stand-in runner
        store->edit([](AppState& st) { st.settings.preferSdJob = false; });
        installOnlyProject(*store, coasterProject(programOf(20)));
        macros = std::make_unique<MacroRunner>(*store);
        // The stream waits for its replies in real time. Virtual time moving on under it would
        // run the cut watch's polls, which the store's clock, standing still, shows unanswered:
        // a line answered late on a loaded computer would end the job as a silent machine.
        otherCallUnderWay = [this] { return store->jobStreaming() && !jobs->supervising(); };
    }
    ~RestHoldsTest() override {
        machine.letGo();
        macros.reset();
        stopSession();
    }

    // Each route that would move the machine, pressed while the homing holds it.
    void expectEveryRouteRefused(const char* reason) {
        const std::size_t before = responder.lines().size();
        const auto press = [&](const char* name, const std::function<void()>& route) {
            SCOPED_TRACE(name);
            store->setFlash(std::nullopt);
            route();
            executor.runReady();
            EXPECT_EQ(store->flash(), reason);
        };
        press("start", [this] { jobs->start(); });
        press("frame", [this] { session->frame(); });
        press("jog", [this] { session->jog(1, 0, 5.0); });
        press("macro", [this] { macros->start("G0 X1\nG0 Y1"); });
        press("console line", [this] { session->sendText("G0 X10"); });
        press("second homing", [this] { session->sendText("$H"); });
        EXPECT_FALSE(macros->running());
        executor.runUntil([] { return false; }, 50ms);
        EXPECT_EQ(responder.lines().size(), before) << "nothing went to the machine";
    }

    LiveJobRunner* jobs = nullptr;
    std::unique_ptr<MacroRunner> macros;
    HomingMachine machine{responder};
};

TEST_F(RestHoldsTest, AHomingLongerThanTheReplyWaitHoldsTheMachineUntilItIsHome) {
    connectWifi();
    const std::vector<std::string> program = programOf(20);
    machine.refuse(program[8]);  // "G1 X5 Y5 S500 F3000"
    session->sendText("$H");
    ASSERT_TRUE(drive([&] { return !responder.lines().empty(); }));
    // Past the link's reply wait the machine still homes and says so when asked.
    const int before = machine.reports();
    ASSERT_TRUE(drive([&] { return machine.reports() >= before + 2; }));
    EXPECT_EQ(device().state, "Home");
    EXPECT_EQ(store->machine().holder(), MachineUse::Home);
    expectEveryRouteRefused(kHoming);

    store->setFlash(std::nullopt);
    machine.home();
    ASSERT_TRUE(drive([&] { return !store->machine().holder(); }));
    EXPECT_EQ(device().state, "Idle");
    EXPECT_EQ(store->flash(), std::nullopt) << "a homing that ended well reports no time-out";

    // The job after it: each reply is its own line's.
    clearConsole();
    jobs->start();
    const std::string rejected = "! line 9 rejected: " + program[8] + " \u2192 error:2";
    ASSERT_TRUE(drive([&] { return consoleHas(rejected); })) << ::testing::PrintToString(console());
    EXPECT_EQ(std::ranges::count_if(console(),
                                    [](const std::string& l) { return l.starts_with("! line "); }),
              1);
}

TEST_F(RestHoldsTest, AJobLineAnsweredLateIsNoSilentMachine) {
    connectWifi();
    const std::vector<std::string> program = programOf(20);
    machine.refuse(program[8]);
    machine.answerLater(program[5]);
    jobs->start();
    // The reply comes after many turns of waiting, as on a loaded computer, if no virtual time
    // passed meanwhile: time that passed would have run the job's own watch on the wait.
    std::optional<Millis> cameAt;
    int turnsWaited = 0;
    bool answered = false;
    const std::string rejected = "! line 9 rejected: " + program[8] + " \u2192 error:2";
    ASSERT_TRUE(drive([&] { return consoleHas(rejected) || consoleHas(kSilent); },
                      [&] {
                          if (!cameAt && machine.lateLineCame()) {
                              cameAt = executor.now();
                          }
                          if (!answered && cameAt && ++turnsWaited > 300 &&
                              executor.now() == *cameAt) {
                              answered = true;
                              responder.sendRaw("ok\r\n");
                          }
                      }))
        << ::testing::PrintToString(console());
    EXPECT_TRUE(answered);
    EXPECT_TRUE(consoleHas(rejected)) << ::testing::PrintToString(console());
    EXPECT_FALSE(consoleHas(kSilent));
}

TEST_F(RestHoldsTest, AMacrosHomingHoldsTheMachineUntilItIsHome) {
    connectWifi();
    macros->start("$H\nG0 X1");
    ASSERT_TRUE(drive([&] { return !responder.lines().empty(); }));
    const int before = machine.reports();
    ASSERT_TRUE(drive([&] { return machine.reports() >= before + 2; }));
    EXPECT_EQ(store->machine().holder(), MachineUse::Macro);
    machine.home();
    ASSERT_TRUE(drive([&] { return !store->machine().holder(); }));
    EXPECT_EQ(responder.lines(), (std::vector<std::string>{"$H", "G0 X1"}));
    EXPECT_FALSE(macros->running());
}

TEST_F(RestHoldsTest, OnTheSimulatorAFrameAfterAHomingEndsIdle) {
    Project square = coasterProject({});
    square.elements = {rectAt("r", 20, 20)};
    installOnlyProject(*store, square);
    connectSimulator();
    const auto framed = [this] {
        return std::ranges::any_of(console(),
                                   [](const std::string& l) { return l.starts_with("> frame "); });
    };
    // Home, then Frame a moment later: the frame waits for the machine to be home. (The
    // machine's clock moves only as it works, so a homing move cut short would stay "Home".)
    session->sendText("$H");
    executor.runReady();
    store->setFlash(std::nullopt);
    session->frame();
    EXPECT_EQ(store->flash(), kHoming);
    ASSERT_TRUE(drive([&] { return !store->machine().holder(); }))
        << device().state << " " << ::testing::PrintToString(console());
    clearConsole();
    session->frame();
    ASSERT_TRUE(drive([&] { return framed() && !store->machine().holder(); }));
    EXPECT_EQ(device().state, "Idle");
    heartbeatTick([&] { return session->workersRunning() == 0; });
    EXPECT_EQ(device().state, "Idle") << "the simulated machine does not stay homing";
}

// A jog written as plain moves is "G91 … G0 …" then "G90": nothing goes between them.
class MoveOfSeveralLinesTest : public RestHoldsTest {
  protected:
    MoveOfSeveralLinesTest() {
        ws.setStore(store.get());
        ws.ensureProject();
        ws.setTopTab("move");
        DeviceProfile profile = DeviceProfile::defaultsFor(precisionDeviceType(kv));
        profile.jogJ = false;
        EXPECT_TRUE(profile.save(kv, precisionDeviceType(kv)));
    }
    ~MoveOfSeveralLinesTest() override {
        machine.letGo();
        jog.reset();
        ws.setStore(nullptr);
        stopSession();
    }

    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    MacMove move{kv, ws};
    std::unique_ptr<MacJog> jog = std::make_unique<MacJog>(ws, move);
};

TEST_F(MoveOfSeveralLinesTest, HoldsTheMachineFromItsFirstLineToItsLast) {
    connectWifi();
    machine.holdReplyTo("G91");
    ASSERT_TRUE(jog->isReady());
    jog->jogXY(10, 0, 600);
    ASSERT_TRUE(settleOnFlag([&] { return machine.waitForHeldLine(); }));
    EXPECT_EQ(store->machine().holder(), MachineUse::Move);
    const auto press = [&](const char* name, const std::function<void()>& route) {
        SCOPED_TRACE(name);
        store->setFlash(std::nullopt);
        route();
        executor.runReady();
        EXPECT_EQ(store->flash(), kMoving);
    };
    press("console line", [this] { session->sendText("G0 X50"); });
    press("macro", [this] { macros->start("G0 X1"); });
    press("start", [this] { jobs->start(); });
    machine.letGo();
    ASSERT_TRUE(drive([&] { return !store->machine().holder() && responder.lines().size() >= 2; }));
    const std::vector<std::string> lines = responder.lines();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with("G91 G21 G0 X10.000")) << lines[0];
    EXPECT_EQ(lines[1], "G90") << "the machine is back in absolute mode for what comes next";
}

}  // namespace
}  // namespace pelkor::test
