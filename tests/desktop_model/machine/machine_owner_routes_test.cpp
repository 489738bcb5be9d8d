// machine_owner_routes_test.cpp - Every route to the machine while a stop or a card upload holds
// it, through the live session, the real job runner and the macro runner, against GRBL and
// Marlin machines on loopback TCP.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "desktop/model/machine/macro_run.h"
#include "device/session_fixture.h"
#include "job/job_fixture.h"
#include "job/live_job_runner.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStillStopping = "Still stopping the last job\u2026";
constexpr const char* kJobRunning = "Job running";

// A gate the machine's thread waits at until the test opens it.
class HeldReply {
  public:
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    void waitHere() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
    }
    bool waitForWaiter() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return waiting_ > 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
};

class MachineOwnerRoutesTest : public SessionTest {
  protected:
    MachineOwnerRoutesTest() {
        // The base's store has a stand-in runner: this one has the real one. A reply the test
        // holds must not time out first on a loaded machine.
        remakeStore(liveRunnerInto(jobs),
                    [](DeviceLinkOptions& options) { options.wifi.replyTimeout = 60s; });
        store->edit([](AppState& st) { st.settings.preferSdJob = false; });
        installOnlyProject(*store, coasterProject(program));
        macros = std::make_unique<MacroRunner>(*store);
    }
    ~MachineOwnerRoutesTest() override {
        unlock.open();
        macros.reset();
        stopSession();
    }

    // A GRBL machine that never answers the 501st line of the job, so that the job stands
    // there until stopped, and holds its answer to "$X" while `unlock` is held. The responder
    // is locked meanwhile: what it got is read from `seenLines`.
    void grblMachine() {
        responder.onLine([this](const std::string& line) {
            {
                std::lock_guard lock(seenMutex);
                seen.push_back(line);
            }
            if (line == "$X") {
                unlock.waitHere();
                return std::string("ok\r\n");
            }
            return ++received == 501 ? std::string() : std::string("ok\r\n");
        });
    }
    std::vector<std::string> seenLines() {
        std::lock_guard lock(seenMutex);
        return seen;
    }

    // A Marlin board with a card that never answers the 10th line written into a file, so that
    // the upload stands there until stopped.
    void marlinMachine() {
        store->edit([](AppState& st) {
            st.settings.mainboard = "Marlin";
            st.settings.preferSdJob = true;
        });
        responder.onLine([this](const std::string& line) -> std::string {
            if (line == "M997") {
                return "M997 IDLE\r\nok\r\n";
            }
            if (line == "M20") {
                return "Begin file list\r\nEnd file list\r\nok\r\n";
            }
            if (line.starts_with("M28 ")) {
                writing = true;
                return "Writing to file: " + line.substr(4) + "\r\nok\r\n";
            }
            if (line == "M29") {
                writing = false;
                return "Done saving file.\r\nok\r\n";
            }
            if (writing) {
                std::lock_guard lock(writtenMutex);
                written.push_back(line);
                return written.size() == 10 ? std::string() : std::string("ok\r\n");
            }
            return "ok\r\n";
        });
    }

    // The job runs and its stop waits for the machine's answer to "$X".
    void stopHeldInItsUnlock() {
        grblMachine();
        ASSERT_NO_FATAL_FAILURE(connectWifi());
        jobs->start();
        ASSERT_TRUE(settle([this] { return jobs->streamSent() >= 400; }))
            << store->flash().value_or("") << "\n"
            << ::testing::PrintToString(store->state().consoleLog);
        unlock.hold();
        jobs->requestStop();
        ASSERT_TRUE(settleOnFlag([this] { return unlock.waitForWaiter(); }));
        ASSERT_TRUE(jobs->stopping());
    }

    // The program is being written into the card's file and waits at its 10th line.
    void uploadHeld() {
        marlinMachine();
        ASSERT_NO_FATAL_FAILURE(connectWifi());
        jobs->start();
        ASSERT_TRUE(settleOnFlag([this] {
            std::lock_guard lock(writtenMutex);
            return written.size() >= 10;
        }));
        ASSERT_TRUE(jobs->sdUploading());
    }

    std::vector<std::string> writtenLines() {
        std::lock_guard lock(writtenMutex);
        return written;
    }

    // Each route that sends lines, pressed while another owner holds the machine.
    void pressEveryRoute() {
        const auto press = [this](const char* name, const std::function<void()>& route) {
            SCOPED_TRACE(name);
            store->setFlash(std::nullopt);
            route();
            executor.runReady();
            EXPECT_EQ(store->flash(), refusal);
        };
        press("console line", [this] { session->sendText("G0 X10"); });
        press("home", [this] { session->sendText("$H"); });
        press("macro", [this] { macros->start("G0 X1\nG0 Y1"); });
        press("jog", [this] { session->jog(1, 0, 5.0); });
        press("origin", [this] { session->goToOrigin(); });
        press("zero", [this] { session->setZero(); });
        press("air", [this] { session->toggleAir(); });  // a card upload would write it
        press("frame", [this] { session->frame(); });
        EXPECT_FALSE(macros->running());
    }

    std::vector<std::string> program = programOf(996);  // 1,000 lines
    LiveJobRunner* jobs = nullptr;
    std::unique_ptr<MacroRunner> macros;
    HeldReply unlock;
    std::atomic<int> received{0};
    std::atomic<bool> writing{false};
    std::mutex writtenMutex;
    std::vector<std::string> written;
    std::mutex seenMutex;
    std::vector<std::string> seen;
    std::string refusal;
    testing::GrblResponder other;  // the machine connected next
};

TEST_F(MachineOwnerRoutesTest, DuringAStopNoLineGoesOutButRealTimeBytes) {
    ASSERT_NO_FATAL_FAILURE(stopHeldInItsUnlock());
    refusal = kStillStopping;
    pressEveryRoute();

    unlock.open();
    ASSERT_TRUE(settle([this] { return !jobs->stopping(); }));
    executor.runUntil([] { return false; }, 100ms);
    const std::vector<std::string> lines = seenLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "$X") << "nothing after the stop's own unlock";
    EXPECT_EQ(std::ranges::count(lines, "$X"), 1);

    // Once the stop has ended, the machine is free again.
    store->setFlash(std::nullopt);
    session->sendText("G0 X10");
    ASSERT_TRUE(settleOnFlag([&] { return responder.lines().size() > lines.size(); }));
    EXPECT_EQ(responder.lines().back(), "G0 X10");
}

TEST_F(MachineOwnerRoutesTest, DuringACardUploadNothingElseIsWrittenIntoTheFile) {
    ASSERT_NO_FATAL_FAILURE(uploadHeld());
    refusal = kJobRunning;
    pressEveryRoute();

    // The status query is a real-time byte: the owner lets it pass whoever holds the machine.
    store->setFlash(std::nullopt);
    session->sendText("?");
    executor.runReady();
    EXPECT_TRUE(consoleHas("> ?"));
    EXPECT_EQ(store->flash(), std::nullopt);
    executor.runUntil([] { return false; }, 100ms);
    const std::vector<std::string> lines = writtenLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), program.begin()))
        << "the file holds the program's own lines only";

    // A second Start from any screen is refused: no second file is opened.
    store->setFlash(std::nullopt);
    jobs->start();
    EXPECT_EQ(store->flash(), "Job already running");
    EXPECT_EQ(std::ranges::count_if(responder.lines(),
                                    [](const std::string& l) { return l.starts_with("M28 "); }),
              1);
}

// A connect while the machine is held ends that work as a stop does, its commands on the old
// link, and keeps the new link; so does one pressed 30 ms after a disconnect.
class ConnectDuringHoldTest : public MachineOwnerRoutesTest {
  protected:
    // `closing`: the line the old machine gets before its link closes (none: "").
    void connectOther(bool disconnectFirst, const std::string& closing) {
        if (disconnectFirst) {
            session->disconnect();
            executor.advance(30ms);
        }
        results.clear();
        session->connectWifi("127.0.0.1", other.port(), "ap", recorder());
        if (jobs->stopping()) {
            executor.runUntil([] { return false; }, 50ms);
            EXPECT_TRUE(results.empty()) << "the connect waits for the old machine's commands";
        }
        unlock.open();
        ASSERT_TRUE(settle([this] { return !results.empty(); }));
        ASSERT_TRUE(results.back().first) << results.back().second.value_or("");
        ASSERT_TRUE(settle([this] { return !jobs->stopping(); }));
        executor.runUntil([] { return false; }, 200ms);  // a late disconnect's ending, if any

        ASSERT_TRUE(responder.waitForLines(1));
        const std::vector<std::string> old = responder.lines();
        if (!closing.empty()) {
            EXPECT_NE(std::find(old.begin(), old.end(), closing), old.end());
        }
        EXPECT_TRUE(session->hasLink());
        ASSERT_TRUE(session->transport());
        EXPECT_TRUE(session->transport()->connected()) << "the new link stays";
        EXPECT_TRUE(device().connected);
        EXPECT_EQ(store->state().settings.wifiPort, std::to_string(other.port()));

        // The new machine takes lines at once.
        const std::size_t sent = other.lines().size();
        session->sendText("G0 X5");
        ASSERT_TRUE(settleOnFlag([&] { return other.lines().size() > sent; }));
        EXPECT_EQ(other.lines().back(), "G0 X5");
    }
};

TEST_F(ConnectDuringHoldTest, DuringAStop) {
    ASSERT_NO_FATAL_FAILURE(stopHeldInItsUnlock());
    connectOther(false, "$X");
}

TEST_F(ConnectDuringHoldTest, DuringACardUpload) {
    ASSERT_NO_FATAL_FAILURE(uploadHeld());
    // Its line in flight still owes its reply: no closing line goes out before the link ends.
    connectOther(false, "");
    EXPECT_EQ(writtenLines().size(), 10u) << "no line after the file was closed";
}

TEST_F(ConnectDuringHoldTest, ThirtyMillisecondsAfterADisconnect) {
    ASSERT_NO_FATAL_FAILURE(stopHeldInItsUnlock());
    connectOther(true, "$X");
}

}  // namespace
}  // namespace pelkor::test
