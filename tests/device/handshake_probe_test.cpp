// handshake_probe_test.cpp - The handshake probe on scripted links, in virtual time.
#include "device/handshake_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "link/device_transport.h"
#include "link/link_errors.h"
#include "platform/virtual_executor.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// A status report in Grbl's angle brackets; getting it is enough for the probe to pass.
constexpr const char* kIdleReport = "<Idle|MPos:0.000,0.000,0.000|FS:0,0>";
constexpr const char* kVersion = "[VER:1.1h.20190825:]";

// A link whose answers to "?" and "$I" are scripted; every call is counted.
class ScriptedLink final : public DeviceTransport {
  public:
    using Answer = std::function<std::string(const CancelToken&)>;

    // Unscripted calls give an empty text, which the probe treats as no answer yet. Tests set
    // these before the probe is spawned, since worker threads call them afterwards.
    Answer status = [](const CancelToken&) { return std::string(); };
    Answer buildInfo = [](const CancelToken&) { return std::string(); };
    // Atomic because the calls are counted on worker threads while the test thread reads the
    // totals.
    std::atomic<int> statusCalls{0};
    std::atomic<int> buildInfoCalls{0};

    std::string_view type() const override { return "scripted"; }
    bool isVirtual() const override { return true; }
    bool connected() const override { return true; }
    void disconnect() override {}
    std::string send(std::string_view, const CancelToken&) override {
        ADD_FAILURE() << "the build info is queried, not sent";
        return "ok";
    }
    // Pins the form of the request: "$I" with a window of 1200 ms and "ok" as its closing text. A
    // probe that changes any of these fails every test that reaches the build info.
    std::string query(std::string_view cmd, std::chrono::milliseconds window,
                      std::optional<std::string_view> until, const CancelToken& token) override {
        EXPECT_EQ(cmd, "$I");
        EXPECT_EQ(window, 1200ms);
        EXPECT_EQ(until, "ok");
        ++buildInfoCalls;
        return buildInfo(token);
    }
    std::string sendRealtime(std::string_view cmd, const CancelToken& token) override {
        EXPECT_EQ(cmd, "?");
        ++statusCalls;
        return status(token);
    }
    void softReset(const CancelToken&) override { ADD_FAILURE() << "the probe does not reset"; }
    void stream(const std::vector<std::string>&, const StreamHooks&, const CancelToken&) override {
        ADD_FAILURE() << "the probe does not stream";
    }
};

ScriptedLink::Answer answering(std::string text) {
    return [text](const CancelToken&) { return text; };
}

// The return type must be spelled out: a lambda that only throws would be deduced as returning
// void and would not convert to Answer.
ScriptedLink::Answer failing() {
    return [](const CancelToken&) -> std::string { throw responseTimedOutError(); };
}

class HandshakeProbeTest : public ::testing::Test {
  protected:
    // Runs the probe to its end: work first, and virtual time only while it waits for a timer.
    void run() {
        // The handle is kept in the fixture so that outcome() and the tests can read the result
        // after run() returns.
        handle = spawn(executor, probeHandshake(executor, workers, link));
        while (!handle.done()) {
            // Waits for either the end or a timer. Time stands still while a link call is running
            // on a worker, so executor.now() measures only the probe's pauses and not the speed of
            // the test machine.
            ASSERT_TRUE(
                executor.runUntil([&] { return handle.done() || executor.pendingTimers() > 0; }));
            if (!handle.done()) {
                // The step equals the pause between attempts, so each advance lets one more
                // attempt begin.
                executor.advance(250ms);
            }
        }
    }

    // The error code the probe ended with; 0 when it passed.
    int outcome() const {
        // result() rethrows the error the task ended with. It can be called again later, as the
        // test of the error text does.
        try {
            handle.result();
        } catch (const Error& error) {
            return error.code();
        }
        return 0;
    }

    // Members are destroyed in reverse order, so the workers and the handle go before the link and
    // the executor they were given.
    VirtualExecutor executor;
    std::shared_ptr<ScriptedLink> link = std::make_shared<ScriptedLink>();
    TaskHandle<void> handle;
    WorkerGroup workers;
};

TEST_F(HandshakeProbeTest, StatusReportPassesWithoutBuildInfo) {
    link->status = answering(kIdleReport);
    run();
    EXPECT_EQ(outcome(), 0);
    EXPECT_EQ(link->statusCalls, 1);
    EXPECT_EQ(link->buildInfoCalls, 0);
    EXPECT_EQ(executor.now(), 0ms);
}

// An error from the status call does not end the attempt: the build info is still asked at once,
// with no pause between, so the time stays at 0.
TEST_F(HandshakeProbeTest, BuildInfoPassesWhenTheStatusCallFails) {
    link->status = failing();
    link->buildInfo = answering(kVersion);
    run();
    EXPECT_EQ(outcome(), 0);
    EXPECT_EQ(link->statusCalls, 1);
    EXPECT_EQ(link->buildInfoCalls, 1);
    EXPECT_EQ(executor.now(), 0ms);
}

// Regression: asked with `send`, "$I" gave back only its closing "ok".
TEST_F(HandshakeProbeTest, BuildInfoIsReadWhole) {
    link->status = answering("");
    // The version line comes first and two more lines follow, so a reply cut down to its last line
    // would hold no version and the probe would fail.
    link->buildInfo = answering(std::string(kVersion) + "\n[OPT:V,15,128]\nok");
    run();
    EXPECT_EQ(outcome(), 0);
    EXPECT_EQ(link->buildInfoCalls, 1);
}

// An answer that is not empty but is not Grbl's settles that question, so each is asked once. The
// verdict still waits for the deadline: 20 pauses of 250 ms make the 5000 ms.
TEST_F(HandshakeProbeTest, AnswersThatAreNoGrblAreNotAskedAgain) {
    link->status = answering("hello");
    link->buildInfo = answering("ok");
    run();
    EXPECT_EQ(outcome(), kHandshakeFailedCode);
    EXPECT_EQ(link->statusCalls, 1);
    EXPECT_EQ(link->buildInfoCalls, 1);
    EXPECT_EQ(executor.now(), 5000ms);
    try {
        handle.result();
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "Connection failed. Move closer and retry.");
    }
}

// Unlike a wrong answer, a thrown error leaves the question open, so both calls are repeated. The
// last attempt begins at 19 × 250 = 4750 ms; the next would fall on the 5000 ms deadline.
TEST_F(HandshakeProbeTest, FailingCallsAreAskedInEveryAttempt) {
    link->status = failing();
    link->buildInfo = failing();
    run();
    EXPECT_EQ(outcome(), kHandshakeFailedCode);
    EXPECT_EQ(link->statusCalls, 20);  // attempts at 0, 250, ... 4750 ms
    EXPECT_EQ(link->buildInfoCalls, 20);
}

TEST_F(HandshakeProbeTest, LateStatusAnswerIsTakenWhenItArrives) {
    int calls = 0;
    link->status = [&calls](const CancelToken&) {
        // Empty twice, then a report: the attempts at 0 and 250 ms get nothing and the one at 500
        // ms passes, which gives three calls.
        return ++calls < 3 ? std::string() : std::string(kIdleReport);
    };
    run();
    EXPECT_EQ(outcome(), 0);
    EXPECT_EQ(link->statusCalls, 3);
    EXPECT_EQ(executor.now(), 500ms);
}

TEST_F(HandshakeProbeTest, CancelledDuringAPauseEndsWithCancellation) {
    link->status = answering("hello");
    handle = spawn(executor, probeHandshake(executor, workers, link));
    // run() would move the clock past the pause, so this test drives the executor itself and stops
    // once the timer is set.
    ASSERT_TRUE(executor.runUntil([&] { return executor.pendingTimers() > 0; }));
    handle.cancel();
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_THROW(handle.result(), CancelledError);
    // Time has not moved, so it was the cancellation that ended the pause and not its timer.
    EXPECT_EQ(executor.now(), 0ms);
}

TEST_F(HandshakeProbeTest, SlowCallsCarryAnAttemptPastTheDeadline) {
    // The status call outlasts the deadline (the link's own time-out); the attempt still asks
    // for the build info, which passes.
    std::mutex mutex;
    // The status call blocks a worker on this condition until the test sets `release`. Both flags
    // are shared between the two threads and are touched only under the mutex.
    std::condition_variable wake;
    bool started = false;
    bool release = false;
    link->status = [&](const CancelToken&) {
        std::unique_lock lock(mutex);
        started = true;
        executor.post([] {});  // wakes the runUntil below
        wake.wait(lock, [&] { return release; });
        return std::string();
    };
    link->buildInfo = answering(kVersion);
    handle = spawn(executor, probeHandshake(executor, workers, link));
    ASSERT_TRUE(executor.runUntil([&] {
        std::lock_guard lock(mutex);
        return started;
    }));
    // Passes the 5000 ms deadline while the status call is still blocked. Moving the clock only
    // after the release could let the attempt finish in time and test nothing.
    executor.advance(6s);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    wake.notify_all();
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_EQ(outcome(), 0);
    // The deadline is not checked between the two questions of an attempt, so the build info is
    // asked even at 6 s, and its answer counts.
    EXPECT_EQ(link->buildInfoCalls, 1);
}

}  // namespace
}  // namespace pelkor
