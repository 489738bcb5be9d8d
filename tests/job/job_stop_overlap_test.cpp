// job_stop_overlap_test.cpp - What a press does while a stop is still under way: a GRBL machine
// on loopback TCP behind a link whose soft-reset pause the test holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "held_link.h"
#include "job_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStillStopping = "Still stopping the last job\u2026";

class StopOverlapTest : public JobTest {
  protected:
    // The machine answers every line but the 501st of the first run, which it never answers:
    // the first job stands there until it is stopped.
    void openHeld() {
        responder.onLine([this](const std::string& line) {
            if (line == "[ESP210]") {
                return std::string("No SD card [SD Free: 0 B]\r\nok\r\n");
            }
            const std::size_t number = ++received;
            return !secondRun && number == 501 ? std::string() : std::string("ok\r\n");
        });
        held = std::make_shared<HeldLink>(wifiTo(responder));
        link = held;
        open(program);
    }

    // Starts the job, stops it at its 500th line and holds the stop's reset in its pause.
    void stopInTheResetPause() {
        openHeld();
        runner->start();
        ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 500; }));
        held->holdResets(true);
        runner->requestStop();
        ASSERT_TRUE(held->waitForPauses(1));
    }

    // The program lines the machine got from `from` on, card probes aside.
    std::vector<std::string> linesFrom(std::size_t from) const {
        const std::vector<std::string> all = responder.lines();
        std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        std::erase(out, "[ESP210]");
        return out;
    }

    std::vector<std::string> program = programOf(996);  // 1,000 lines
    testing::GrblResponder responder;
    std::shared_ptr<HeldLink> held;
    std::atomic<std::size_t> received{0};
    std::atomic<bool> secondRun{false};
};

TEST_F(StopOverlapTest, PressesDuringTheResetPauseAreRefusedAndTheNextJobIsItsOwn) {
    ASSERT_NO_FATAL_FAILURE(stopInTheResetPause());
    executor.runReady();

    // Start, resume and the job controls all wait for the stop: nothing goes to the machine.
    runner->start();
    ASSERT_EQ(store->flash(), kStillStopping);
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_FALSE(store->jobStreaming());
    store->setFlash(std::nullopt);
    auto resuming = spawn(executor, runner->resume());
    ASSERT_TRUE(executor.runUntil([&resuming] { return resuming.done(); }));
    EXPECT_EQ(store->flash(), kStillStopping);
    EXPECT_EQ(responder.realtimeBytes().find('~'), std::string::npos);
    EXPECT_TRUE(runner->stopping());

    held->holdResets(false);
    ASSERT_TRUE(executor.runUntil([this] { return !runner->stopping(); }));
    EXPECT_EQ(store->flash(), "Job stopped");
    EXPECT_EQ(state().job->error, "stopped");
    // The stop's unlock went out before anything of the next job.
    const std::size_t before = responder.lines().size();
    ASSERT_GT(before, 0u);
    EXPECT_EQ(responder.lines().back(), "$X");

    secondRun = true;
    runner->start();
    ASSERT_TRUE(store->jobPreparing());
    finishRunningThenIdle();
    EXPECT_EQ(linesFrom(before), program);
    ASSERT_TRUE(state().job);
    EXPECT_EQ(state().job->status, "done");
    EXPECT_FALSE(state().job->error);
    EXPECT_EQ(state().jobHistory.size(), 1u);
    EXPECT_EQ(store->flash(), "Job done");
    EXPECT_EQ(std::ranges::count(state().consoleLog, "> job stopped (soft-reset)"), 1);
}

TEST_F(StopOverlapTest, ASecondStopJoinsTheFirst) {
    ASSERT_NO_FATAL_FAILURE(stopInTheResetPause());
    bool quitWaited = false;
    runner->stopKeepingCheckpoint([&quitWaited] { quitWaited = true; });
    // What a disconnect awaits before it closes the link.
    auto sent = spawn(executor, runner->stopCommandsSent());
    executor.runReady();
    EXPECT_FALSE(quitWaited);  // the stop has not ended yet
    EXPECT_FALSE(sent.done());

    held->holdResets(false);
    ASSERT_TRUE(executor.runUntil([&sent] { return sent.done(); }));
    EXPECT_EQ(std::ranges::count(responder.lines(), "$X"), 1);
    ASSERT_TRUE(executor.runUntil([this] { return !runner->stopping(); }));
    EXPECT_TRUE(quitWaited);
    // One reset, one ending.
    EXPECT_EQ(std::ranges::count(responder.realtimeBytes(), '\x18'), 1);
    EXPECT_EQ(std::ranges::count(responder.lines(), "$X"), 1);
    EXPECT_EQ(std::ranges::count(state().consoleLog, "> job stopped (soft-reset)"), 1);
    EXPECT_EQ(state().job->error, "stopped");
}

}  // namespace
}  // namespace pelkor::test
