// job_stream_test.cpp - Streaming jobs end to end: progress, saves, endings, checkpoints, history.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <future>

#include "job/cut_decision.h"
#include "job/job_file_name.h"
#include "job_fixture.h"
#include "link/grbl_responder.h"
#include "link/wifi_transport.h"
#include "phone/model/device/job_progress.h"
#include "platform/error.h"
#include "simulator_relay.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// The simulator, streaming only the first `lines` entries of a program and then ending as told.
class ScriptedStream final : public SimulatorRelay {
  public:
    // How the stream behaves once its share of the lines is through: returnEarly returns as if all
    // were well, cancel throws without a stop having been asked for, and holdUntilCancelled blocks
    // until the job is cancelled and then throws.
    enum class End { returnEarly, cancel, holdUntilCancelled };

    // A count of 0 streams nothing, which lets a test look at what the job set up before its first
    // line.
    ScriptedStream(std::shared_ptr<SimulatorTransport> sim, std::size_t lines, End end)
        : SimulatorRelay(std::move(sim)), lines_(lines), end_(end) {}

    // Counts the reset and still passes it on, so the simulator behaves as usual while a test can
    // check how many resets a stop sent.
    void softReset(const CancelToken& token) override {
        ++softResets;
        SimulatorRelay::softReset(token);
    }
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override {
        // The smaller of the two counts keeps begin() + count inside the program when it is
        // shorter than the limit.
        const std::size_t count = std::min(lines_, lines.size());
        // The relay gets a shortened copy but the job's own hooks, so acknowledgements reach the
        // runner as in a real run and just the tail is missing.
        SimulatorRelay::stream(std::vector<std::string>(lines.begin(), lines.begin() + count),
                               hooks, token);
        // With returnEarly neither branch applies and the call returns normally, so the runner can
        // tell from the line count alone that the program is incomplete.
        if (end_ == End::cancel) {
            throw CancelledError();
        }
        // Either the hook or the token ends the hold. Waiting on the token for 20 ms at a time
        // also keeps the loop from spinning.
        if (end_ == End::holdUntilCancelled) {
            // The machine keeps the line in flight until the job is stopped.
            while (!hooks.isCancelled() && !token.waitFor(20ms)) {
            }
            // Set before the throw, so a test can wait for the end of the hold even when the
            // runner that started the stream is gone.
            streamEnded = true;
            throw CancelledError();
        }
    }

    // Both members are atomic because the stream and the reset can run on a worker while the test
    // thread reads them.
    std::atomic<int> softResets{0};
    std::atomic<bool> streamEnded{false};

  private:
    std::size_t lines_;
    End end_;
};

// The helper's program is four lines longer than the number it is given: 9996 makes 10000 here,
// and 996 makes 1000 in the tests below.
TEST_F(JobTest, TenThousandLinesStreamEndToEndWithProgressAndCountedSaves) {
    open(programOf(9996));
    std::vector<std::int64_t> progress;
    std::vector<std::string> flashes;
    // Records a value when it differs from the last one recorded, since the store signals many
    // changes that leave the percent and the banner as they were. The handle stays in scope so
    // that the watch lasts through the job.
    auto watch = store->changed().connect([this, &progress, &flashes](StoreChange) {
        const auto& job = state().job;
        if (job && (progress.empty() || progress.back() != job->progress)) {
            progress.push_back(job->progress);
        }
        if (store->flash() && (flashes.empty() || flashes.back() != *store->flash())) {
            flashes.push_back(*store->flash());
        }
    });
    // Read after open(), so saves made while opening are not counted against the job.
    const std::uint64_t savesBefore = store->persistGeneration();
    startAndFinish();

    const AppState& s = state();
    ASSERT_TRUE(s.job);
    EXPECT_EQ(s.job->status, "done");
    EXPECT_EQ(s.job->sent, 10000);
    EXPECT_EQ(s.job->total, 10000);
    EXPECT_EQ(s.job->transport, "simulator");
    EXPECT_EQ(runner->streamSent(), 10000);
    // The percent follows the time the simulated run is shown for, not the lines it
    // acknowledged ahead: it only rises, from 0 through most of the way to 100.
    ASSERT_GE(progress.size(), 50u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // The last step is from 99 to 100, so the percent did not jump at the end to make up for lines
    // acknowledged early.
    EXPECT_EQ(progress[progress.size() - 2], 99);
    // The search looks for a neighbour pair whose first value is greater or equal. Reaching the
    // end means a strict rise: 0, 1, 3 passes, while 0, 3, 2 would stop at the 3.
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end(), std::greater_equal<>()),
              progress.end());
    // The checkpoint's save and the debounced one at the start; the stream's saves at the
    // first line and at each 150th, the checkpoint's clearing, the finished record and the
    // stream's end, all taken off the main thread and merged while one is under way (at least
    // the first of the stream's and one after the last line, at most every one).
    const std::uint64_t saves = store->persistGeneration() - savesBefore;
    EXPECT_GE(saves, 1u + 1u + 1u);
    // The upper bound is 72: two saves at the start, one at the first line, 66 for the full steps
    // of 150 in 10000 lines, and three at the end.
    EXPECT_LE(saves, 2u + 1u + 66u + 3u);

    // A long job would try the card, but the simulated machine always streams.
    ASSERT_EQ(flashes.size(), 5u);
    EXPECT_EQ(flashes[0], "Preparing job\u2026");
    EXPECT_EQ(flashes[1], "Validating G-code\u2026");
    // The estimated time in the middle of this banner is not fixed, so the test compares just the
    // text on either side of it.
    EXPECT_TRUE(flashes[2].starts_with("Long job (~")) << flashes[2];
    EXPECT_TRUE(flashes[2].ends_with(") \u2192 SD")) << flashes[2];
    EXPECT_EQ(flashes[3], "Job running");
    EXPECT_EQ(flashes[4], "Job done");
    EXPECT_TRUE(consoleHas(s, "> start job 10000 lines (stream)"));
    // The newest console entry is at the front, so this one was written last; the start line above
    // is searched for anywhere in the log.
    EXPECT_EQ(s.consoleLog.front(), "> job finished \u00b7 10000 lines");
    EXPECT_EQ(store->flash(), "Job done");
    ASSERT_EQ(s.jobHistory.size(), 1u);
    EXPECT_EQ(s.jobHistory.front().projectName, "Coaster");
    EXPECT_EQ(s.jobHistory.front().transport, "simulator");
    EXPECT_TRUE(s.jobHistory.front().isVirtual);
    EXPECT_EQ(s.messages.front().title, "Job finished");
    EXPECT_EQ(s.messages.front().body, "Coaster");
    EXPECT_EQ(s.messages.front().type, "job");
    EXPECT_FALSE(s.jobCheckpoint);
    EXPECT_FALSE(std::filesystem::exists(jobFolder() / resumeFileName("proj_ABCDEF1234")));
    EXPECT_FALSE(store->jobStreaming());
    EXPECT_FALSE(store->jobKeepAwake());
    // The estimate is back to 0 once the job has ended, which is why tests that need it read it
    // while the job still runs.
    EXPECT_EQ(store->jobEstimateMs(), 0);
    // The heartbeat restarts once after a stream that leaves the link up; the link drop test
    // expects 0.
    EXPECT_EQ(session->heartbeatRestarts, 1);
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->job, s.job);
}

// The stream is given no lines and then throws, so whatever checkpoint and file exist afterwards
// were made before streaming began. The cancel without a stop is what keeps them from being
// cleared.
TEST_F(JobTest, TheCheckpointAndItsCopyAreInPlaceBeforeTheFirstLine) {
    open(programOf(296));
    auto link = std::make_shared<ScriptedStream>(simulator, 0, ScriptedStream::End::cancel);
    session->installedLink = link;
    startAndFinish();
    ASSERT_TRUE(state().jobCheckpoint);
    const JobCheckpoint& checkpoint = *state().jobCheckpoint;
    // The name carries the last eight characters of the project's id: proj_ABCDEF1234 gives
    // CDEF1234.
    EXPECT_EQ(checkpoint.gcodeFileName, "resume_CDEF1234.gcode");
    EXPECT_EQ(checkpoint.total, 300);
    EXPECT_EQ(checkpoint.sent, 0);
    EXPECT_EQ(checkpoint.reason, "unexpected");
    EXPECT_EQ(checkpoint.materialName, "Oak 3mm");
    // Reading the first line back shows that the copy has the program's text in it and is not just
    // an empty file of the right name.
    std::ifstream copy(jobFolder() / "resume_CDEF1234.gcode");
    std::string first;
    std::getline(copy, first);
    EXPECT_EQ(first, "G21");
}

// Lines acknowledged and lines executed differ on a real machine. Of 420 acknowledged lines up to
// 18 may still be waiting in the planner, so the job must resume from 402; resuming at 420 could
// leave a gap in the cut.
TEST_F(JobTest, ALinkDropLeavesTheCheckpointAtTheLineTheMachineWasExecuting) {
    testing::GrblResponder responder;
    link = wifiTo(responder);
    open(programOf(996));

    constexpr std::int64_t kAnswered = 420;
    std::atomic<std::int64_t> seen{0};
    responder.onLine([&seen](const std::string& line) {
        // The card query is answered before the counter is touched, so `seen` counts the other
        // lines and the cut-off falls at the intended one.
        if (line == "[ESP210]") {
            return std::string("No SD card [SD Free: 0 B]\r\nok\r\n");  // a long job streams then
        }
        // The 420th line still gets its ok. The 421st gets an empty answer and stays in flight,
        // which holds the stream there until the link is dropped.
        return ++seen <= kAnswered ? std::string("ok\r\n") : std::string();
    });
    runner->start();
    // Waiting for execTotalMs as well makes sure the runner has an execution estimate before
    // virtual time is moved on.
    ASSERT_TRUE(executor.runUntil([this] {
        return runner->streamSent() >= kAnswered && state().job && state().job->execTotalMs;
    }));
    EXPECT_TRUE(runner->tickerRunning());
    EXPECT_TRUE(runner->cutWatchRunning());
    // Long after the machine could have run every line it took, the estimate still stands the
    // planner's depth behind the last acknowledged line.
    executor.advance(30min);
    EXPECT_EQ(state().job->sent, kAnswered - 18);
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->sent, kAnswered - 18);
    responder.dropClient();
    finishJob();

    const AppState& s = state();
    ASSERT_TRUE(s.job);
    EXPECT_EQ(s.job->status, "error");
    ASSERT_TRUE(s.job->error);
    EXPECT_FALSE(s.job->error->empty());
    EXPECT_EQ(store->flash(), s.job->error);
    // The failure must not move the position: it stays at 402, where the ticker had put it.
    EXPECT_EQ(s.job->sent, kAnswered - 18);
    ASSERT_TRUE(s.jobCheckpoint);
    EXPECT_EQ(s.jobCheckpoint->sent, kAnswered - 18);
    EXPECT_EQ(s.jobCheckpoint->total, 1000);
    EXPECT_TRUE(std::filesystem::exists(jobFolder() / s.jobCheckpoint->gcodeFileName));
    // The user reads what happened, where, and that the job can go on.
    EXPECT_EQ(s.job->error,
              "The link to the machine was lost at line 421. Reconnect, then resume the job.");
    // The console keeps the transport's own error, while the banner and the message carry the
    // sentence written for the user.
    EXPECT_EQ(s.consoleLog.front(), "! job error: Not connected");
    EXPECT_EQ(s.messages.front().title, "Job interrupted");
    EXPECT_EQ(s.messages.front().body, *s.job->error);
    EXPECT_TRUE(runner->canResume());
    // 402 of 1000 lines is 40.2 percent, and the whole-number division drops the rest.
    EXPECT_EQ(runner->resumeInfo(), "Coaster \u00b7 40%");
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->jobCheckpoint, s.jobCheckpoint);
    EXPECT_EQ(session->heartbeatRestarts, 0);  // the link is gone
    EXPECT_FALSE(runner->tickerRunning());
    EXPECT_FALSE(runner->cutWatchRunning());
}

TEST_F(JobTest, AStreamThatEndsEarlyIsIncompleteAndResumable) {
    open(programOf(996));
    session->installedLink =
        std::make_shared<ScriptedStream>(simulator, 400, ScriptedStream::End::returnEarly);
    startAndFinish();
    const AppState& s = state();
    ASSERT_TRUE(s.job);
    EXPECT_EQ(s.job->status, "error");
    // The simulated machine acknowledged 400 lines ahead of its shown run: the job stands
    // where that run was shown to be.
    const std::int64_t reached = s.job->sent;
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 400);
    const std::string sent = std::to_string(reached);
    EXPECT_EQ(s.job->error, "Incomplete: " + sent + "/1000 lines");
    // Whole-number division again: 37 lines of 1000 would show as 3 percent.
    EXPECT_EQ(s.job->progress, reached * 100 / 1000);
    ASSERT_TRUE(s.jobCheckpoint);
    EXPECT_EQ(s.jobCheckpoint->sent, reached);
    EXPECT_EQ(s.consoleLog.front(),
              "! job incomplete: Incomplete: " + sent + "/1000 lines \u2014 resume available");
    EXPECT_EQ(s.messages.front().title, "Job incomplete");
    EXPECT_EQ(s.messages.front().body,
              "Sent " + sent + " of 1000 \u2014 tap Resume to continue \u201cCoaster\u201d");
    EXPECT_EQ(store->flash(), "Incomplete: " + sent + "/1000 lines");
    EXPECT_TRUE(runner->canResume());
}

// A CancelledError alone does not mean the user stopped the job. No requestStop() came first, so
// the runner treats it as an interruption that can be resumed.
TEST_F(JobTest, ACancelledStreamWithoutAStopIsInterruptedAndKeepsItsCheckpoint) {
    open(programOf(996));
    session->installedLink =
        std::make_shared<ScriptedStream>(simulator, 250, ScriptedStream::End::cancel);
    startAndFinish();
    const AppState& s = state();
    ASSERT_TRUE(s.job);
    EXPECT_EQ(s.job->status, "error");
    EXPECT_EQ(s.job->error, "interrupted");
    EXPECT_EQ(s.consoleLog.front(), "> job interrupted (recoverable)");
    EXPECT_EQ(s.messages.front().title, "Job interrupted");
    EXPECT_EQ(s.messages.front().body, "Tap Resume on Device to continue \u201cCoaster\u201d");
    // Where the simulated run was shown to be, not the 250 lines acknowledged ahead of it.
    ASSERT_TRUE(s.jobCheckpoint);
    EXPECT_GT(s.jobCheckpoint->sent, 0);
    EXPECT_LT(s.jobCheckpoint->sent, 250);
    // The job card and the checkpoint must agree, or a resume would begin at another line than the
    // one shown.
    EXPECT_EQ(s.jobCheckpoint->sent, s.job->sent);
    EXPECT_EQ(runner->resumeInfo(),
              "Coaster \u00b7 " + std::to_string(s.jobCheckpoint->sent * 100 / 1000) + "%");
}

TEST_F(JobTest, StoppingAStreamClearsTheCheckpointAndItsCopy) {
    open(programOf(996));
    auto held =
        std::make_shared<ScriptedStream>(simulator, 300, ScriptedStream::End::holdUntilCancelled);
    session->installedLink = held;
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 300; }));
    // Runs what the acknowledgements left queued on the main executor, so the state read next is
    // up to date.
    executor.runReady();
    ASSERT_TRUE(state().jobCheckpoint);
    // The path is taken now because the stop clears the checkpoint that names the file.
    const auto copy = jobFolder() / state().jobCheckpoint->gcodeFileName;
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(state().job->status, "running");

    runner->requestStop();
    // Both checks come before the executor runs again: the streaming flag and the checkpoint are
    // cleared inside requestStop() itself, not by a later task.
    EXPECT_FALSE(store->jobStreaming());
    EXPECT_FALSE(state().jobCheckpoint);
    finishJob();
    // The stop's banner comes from work of its own that may end after the job task, so the test
    // waits for it separately.
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    executor.runReady();
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "stopped");
    EXPECT_FALSE(state().jobCheckpoint);
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_TRUE(consoleHas(state(), "> job stopped (soft-reset)"));
    EXPECT_TRUE(consoleHas(state(), "> job cancelled"));
    // The stop and the cancelled stream both end the job, yet the machine gets a single reset.
    EXPECT_EQ(held->softResets.load(), 1);
    EXPECT_FALSE(runner->canResume());
}

TEST_F(JobTest, AStopOnTheSimulatorShowsThePercentItsRunReached) {
    // The simulated machine acknowledges lines far ahead of the time its job is shown for.
    open(programOf(2996));
    auto held =
        std::make_shared<ScriptedStream>(simulator, 300, ScriptedStream::End::holdUntilCancelled);
    session->installedLink = held;
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 300; }));
    executor.runReady();
    const std::int64_t total = state().job->total;
    const double estimateMs = static_cast<double>(store->jobEstimateMs());
    // The share of the estimate already run is what the user sees as progress. It is taken just
    // before the stop, with no virtual time moved on by the test in between.
    const double share = runner->activeMs() / estimateMs;
    ASSERT_GT(share, 0.0);
    ASSERT_LT(share, 0.05) << "a stop at a few percent";
    const auto reached = static_cast<std::int64_t>(static_cast<double>(total) * share);

    runner->requestStop();
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    const JobState& job = *state().job;
    EXPECT_EQ(job.error, "stopped");
    // One line of tolerance allows for the rounding of the time share to a whole line.
    EXPECT_NEAR(static_cast<double>(job.sent), static_cast<double>(reached), 1.0)
        << "not the 300 lines acknowledged";
    EXPECT_EQ(job.progress, job.sent * 100 / total);
    EXPECT_LT(job.progress, 5);
    // What the laser panel and the device card show.
    EXPECT_EQ(jobProgressEstimate(job, nowMs(), *store).percent, job.progress);
}

TEST_F(JobTest, AStopForQuittingResetsTheMachineAndKeepsTheCheckpointWhereItStands) {
    open(programOf(996));
    auto held =
        std::make_shared<ScriptedStream>(simulator, 300, ScriptedStream::End::holdUntilCancelled);
    session->installedLink = held;
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 300; }));
    executor.runReady();
    ASSERT_TRUE(state().jobCheckpoint);
    const auto copy = jobFolder() / state().jobCheckpoint->gcodeFileName;

    // A counter and not a flag, so that a second call of the callback would show in the last
    // check.
    int stopped = 0;
    // Writes made on the test thread so far. The same number inside the callback shows that the
    // final save did not block the event loop.
    const int mainWrites = writes.onTestThread();
    runner->stopKeepingCheckpoint([&] {
        ++stopped;
        // The laser is off before the program may end, and the saved state holds the job,
        // written on a worker while the event loop went on.
        EXPECT_EQ(held->softResets.load(), 1);
        // Reads the state from storage and not from memory, because the program may exit as soon
        // as this callback returns.
        ASSERT_TRUE(storedState() && storedState()->jobCheckpoint);
        EXPECT_GT(storedState()->jobCheckpoint->sent, 0);
        EXPECT_EQ(writes.onTestThread(), mainWrites);
    });
    // The streaming flag drops at once, although the reset and the save are still to come.
    EXPECT_FALSE(store->jobStreaming());
    finishJob();
    ASSERT_TRUE(executor.runUntil([&] { return stopped == 1; }));
    executor.runReady();
    EXPECT_EQ(state().job->error, "stopped");
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_GT(state().jobCheckpoint->sent, 0);
    EXPECT_LE(state().jobCheckpoint->sent, 300);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(stopped, 1);
}

TEST_F(JobTest, AJobStoppedForQuittingOnTheSimulatorIsOfferedAgainAtTheNextStart) {
    // The simulator acknowledges every line at once; the job then runs for its estimated time.
    open(programOf(996));
    runner->start();
    // Supervising means that the whole program has been streamed and the job is now waiting for
    // the machine to finish.
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));
    const std::int64_t total = state().job->total;
    ASSERT_EQ(runner->streamSent(), total);
    const std::int64_t estimateMs = store->jobEstimateMs();
    ASSERT_GT(estimateMs, 4000);
    // Moves on by a quarter of the estimate. The share is then measured instead of taken as 0.25,
    // since time counted before this point belongs to it too.
    executor.advance(Millis(estimateMs / 4));
    // How far the job is shown to be: the time it has run of its estimate.
    const double shown = runner->activeMs() / static_cast<double>(estimateMs);
    // Keeps the later bound meaningful: with a share near 1, a checkpoint wrongly set to the last
    // line could pass as well.
    ASSERT_LT(shown, 0.9);

    bool stopped = false;
    runner->stopKeepingCheckpoint([&] { stopped = true; });
    ASSERT_TRUE(executor.runUntil([&] { return stopped; }));
    // Pending saves have to land before the store is destroyed, since the second open() reads the
    // checkpoint back from storage.
    settleSaves();
    store.reset();  // the program ends
    executor.runReady();

    open(programOf(996));
    ASSERT_TRUE(state().jobCheckpoint);
    const JobCheckpoint& checkpoint = *state().jobCheckpoint;
    EXPECT_GT(checkpoint.sent, 0);
    EXPECT_LE(checkpoint.sent, static_cast<std::int64_t>(static_cast<double>(total) * shown) + 1);
    EXPECT_TRUE(std::filesystem::exists(jobFolder() / checkpoint.gcodeFileName));
    EXPECT_TRUE(runner->canResume());
}

// A simulated machine that stops acknowledging after `heldAt` lines until the test lets it
// go: a stop then finds the stream part way.
class HeldSimulator final : public SimulatorRelay {
  public:
    HeldSimulator(std::shared_ptr<SimulatorTransport> sim, std::size_t heldAt)
        : SimulatorRelay(std::move(sim)), heldAt_(heldAt) {}

    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override {
        StreamHooks held = hooks;
        // The original hook is captured by copy and called first, so the runner has already
        // counted line `heldAt` when the stream stops there.
        held.progress = [this, progress = hooks.progress](std::size_t handled, std::size_t all) {
            if (progress) {
                progress(handled, all);
            }
            // The test is for equality because a promise can be set once; a second set_value()
            // would throw.
            if (handled == heldAt_) {
                reached_.set_value();
                // Blocks the thread that streams, in the middle of its progress call, until
                // release() is called.
                released_.get_future().wait();
            }
        };
        SimulatorRelay::stream(lines, held, token);
    }
    // Call it once per object: a promise hands out its future a single time and throws on the next
    // request.
    std::future<void> reached() { return reached_.get_future(); }
    // Has to follow once the held line is reached, or the stream does not return and the job
    // cannot finish.
    void release() { released_.set_value(); }

  private:
    std::size_t heldAt_;
    std::promise<void> reached_;
    std::promise<void> released_;
};

TEST_F(JobTest, AStopForQuittingMidStreamOnTheSimulatorKeepsTheLineItsTimeHasReached) {
    // Its lines take 8 ms each to acknowledge, several times less than the moves they make.
    auto held = std::make_shared<HeldSimulator>(simulator, 600);
    link = held;
    open(programOf(1200));
    std::future<void> reached = held->reached();
    runner->start();
    // A wait of zero seconds just polls the future, so the executor goes on running the job's
    // tasks while the test waits.
    ASSERT_TRUE(executor.runUntil([&reached] {
        return reached.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    executor.runReady();
    const std::int64_t total = state().job->total;
    const std::int64_t estimateMs = store->jobEstimateMs();
    ASSERT_GT(estimateMs, 4000);
    const double shown = runner->activeMs() / static_cast<double>(estimateMs);
    // Checks the setup: the line reached by time must lie below 600, or the final bound could not
    // tell it from the acknowledged count.
    ASSERT_LT(static_cast<double>(total) * shown + 1, 600.0) << "the time lags the stream";

    bool stopped = false;
    runner->stopKeepingCheckpoint([&] { stopped = true; });
    held->release();
    ASSERT_TRUE(executor.runUntil([&] { return stopped; }));
    settleSaves();
    ASSERT_TRUE(state().jobCheckpoint);
    const JobCheckpoint& checkpoint = *state().jobCheckpoint;
    EXPECT_GT(checkpoint.sent, 0);
    EXPECT_LE(checkpoint.sent, static_cast<std::int64_t>(static_cast<double>(total) * shown) + 1)
        << "not the " << 600 << " lines acknowledged ahead of it";
    EXPECT_TRUE(runner->canResume());
}

TEST_F(JobTest, TheStoreMayGoWhileAJobStreams) {
    open(programOf(996));
    auto held =
        std::make_shared<ScriptedStream>(simulator, 300, ScriptedStream::End::holdUntilCancelled);
    session->installedLink = held;
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 300; }));
    store.reset();  // the runner goes with it; the stream is told to end
    ASSERT_TRUE(executor.runUntil([&held] { return held->streamEnded.load(); }));
    // The job task resumes once more, sees its runner gone and ends without touching it,
    // letting go of everything it held.
    ASSERT_TRUE(executor.runUntil([&held] { return held.use_count() == 1; }));
    // Destroying the store ends the stream but is not a stop by the user, so no reset goes to the
    // machine.
    EXPECT_EQ(held->softResets.load(), 0);
}

TEST_F(JobTest, TasksQueuedBeforeTheStoreWentNeverRun) {
    open();
    runner->start();
    runner->finishSdUpload(true, "done", "Uploaded");
    runner->requestStop();
    store.reset();  // the job, stop and clearing tasks are still queued
    executor.runReady();
    // Three seconds are more than the 2.2 s after which an ended upload is cleared, so a surviving
    // timer would have fired here.
    executor.advance(3s);
    // The return value counts the tasks run; 0 means that nothing was left in the queue after the
    // store went.
    EXPECT_EQ(executor.runReady(), 0u);
}

TEST_F(JobTest, ANewCheckpointTakesTheOldResumeCopyAlong) {
    open();
    std::filesystem::create_directories(jobFolder());
    std::ofstream(jobFolder() / "resume_OLDPROJ1.gcode") << "G21\n";
    std::ofstream(jobFolder() / "plate.gcode") << "G21\n";
    JobCheckpoint old;
    old.projectId = "proj_OLDPROJ1";
    old.gcodeFileName = "resume_OLDPROJ1.gcode";
    old.sent = 10;
    old.total = 100;
    store->edit([&old](AppState& s) { s.jobCheckpoint = old; });
    // Five lines and a cancel leave the new project's checkpoint in place, so its copy must still
    // exist after the run.
    session->installedLink =
        std::make_shared<ScriptedStream>(simulator, 5, ScriptedStream::End::cancel);
    startAndFinish();
    EXPECT_FALSE(std::filesystem::exists(jobFolder() / "resume_OLDPROJ1.gcode"));
    EXPECT_TRUE(std::filesystem::exists(jobFolder() / "resume_CDEF1234.gcode"));

    // A copy the card route wrote is not the checkpoint's to remove.
    old.gcodeFileName = "plate.gcode";
    // The second run starts with a checkpoint naming a file without the resume_ prefix, while the
    // copy from the first run is still on disk.
    store->edit([&old](AppState& s) { s.jobCheckpoint = old; });
    startAndFinish();
    EXPECT_TRUE(std::filesystem::exists(jobFolder() / "plate.gcode"));
    // The same project's copy is rewritten, not removed.
    EXPECT_TRUE(std::filesystem::exists(jobFolder() / "resume_CDEF1234.gcode"));
}

TEST_F(JobTest, TheHistoryKeepsItsNewest150) {
    open();
    // Fills the history to its limit with "old 0" as the newest. The finished job goes in front,
    // so "old 149" falls off the end and "old 148" becomes the last.
    store->edit([](AppState& s) {
        for (int i = 0; i < 150; ++i) {
            JobHistoryItem item;
            item.projectName = "old " + std::to_string(i);
            s.jobHistory.push_back(item);
        }
    });
    startAndFinish();
    ASSERT_EQ(state().jobHistory.size(), 150u);
    EXPECT_EQ(state().jobHistory.front().projectName, "Coaster");
    EXPECT_EQ(state().jobHistory.back().projectName, "old 148");
}

TEST_F(JobTest, TheJobsBannersFollowTheLanguageSetting) {
    open();
    // Sets a running job by hand, since finishFromStatus() needs one to end; no file is streamed
    // in this test.
    store->edit([](AppState& s) {
        s.settings.language = "ar";
        JobState job;
        job.projectName = "Card job";
        job.status = "running";
        s.job = job;
    });
    runner->finishFromStatus("machine idle");
    EXPECT_EQ(store->flash(), "اكتملت المهمة");
    // No checkpoint was set, so there is nothing to resume and the call answers with a banner.
    runner->resumeInterrupted();
    EXPECT_EQ(store->flash(), "لا توجد مهمة متوقفة");
}

TEST_F(JobTest, AJobEndedByTheMachineFinishesOnce) {
    open();
    JobState job;
    job.projectName = "Card job";
    job.status = "running";
    job.sent = 5;
    // With a total of 0 no percent can be worked out from the lines, so the 100 expected below has
    // to come from the finish itself.
    job.total = 0;
    store->edit([&job](AppState& s) {
        s.job = job;
        // An unknown preset must not leave the history without a material; the record still gets
        // "Oak 3mm".
        s.activePresetId = "no-such-preset";
    });
    runner->finishFromStatus("machine idle");
    // The second report finds the job already done and must not add another history entry.
    runner->finishFromStatus("machine idle");
    const AppState& s = state();
    EXPECT_EQ(s.job->status, "done");
    EXPECT_EQ(s.job->progress, 100);
    EXPECT_EQ(s.job->sent, 5);
    ASSERT_EQ(s.jobHistory.size(), 1u);
    EXPECT_EQ(s.jobHistory.front().material, "Oak 3mm");
    EXPECT_EQ(s.jobHistory.front().transport, "");
    EXPECT_TRUE(s.jobHistory.front().isVirtual);
    EXPECT_EQ(s.consoleLog.front(), "> job finished (machine idle)");
    EXPECT_EQ(store->flash(), "Job done");

    // A job that ended in an error stays that way when the machine later reports idle.
    job.status = "error";
    store->edit([&job](AppState& st) { st.job = job; });
    runner->finishFromStatus("machine idle");
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().jobHistory.size(), 1u);
}

TEST_F(JobTest, AnEndedUploadIsClearedLaterUnlessANewerOneTookOver) {
    open();
    // -1 stands for no progress reported yet, which keeps it apart from a real 0 percent.
    EXPECT_EQ(runner->lastReportedProgress(), -1);
    EXPECT_FALSE(runner->jobTaskRunning());
    SdUploadState upload;
    upload.active = true;
    upload.fileName = "plate.gcode";
    upload.phase = "uploading";
    upload.sent = 40;
    upload.total = 80;
    upload.toMachine = true;
    store->setSdUpload(upload);

    runner->finishSdUpload(true, "done", "Uploaded");
    EXPECT_FALSE(store->sdUpload().active);
    EXPECT_EQ(store->sdUpload().phase, "done");
    // The percent follows the outcome and not the counts: it becomes 100 although 40 of 80 remain
    // recorded as sent.
    EXPECT_EQ(store->sdUpload().percent, 100);
    EXPECT_EQ(store->sdUpload().progress, 1.0);
    EXPECT_EQ(store->sdUpload().fileName, "plate.gcode");
    EXPECT_EQ(store->sdUpload().sent, 40);
    EXPECT_EQ(store->flash(), "Uploaded");
    // The two steps pin the delay to exactly 2200 ms: still shown at 2199, cleared one later.
    executor.advance(2199ms);
    EXPECT_EQ(store->sdUpload().phase, "done");
    executor.advance(1ms);
    EXPECT_EQ(store->sdUpload(), SdUploadState{});

    // Each case changes the upload state after it has ended and before its clearing is due. The
    // clearing must then leave the new state alone.
    struct Case {
        const char* name;
        std::function<void(AppStore&)> takeOver;
    } cases[] = {
        {"a newer upload",
         [](AppStore& st) {
             SdUploadState newer;
             newer.active = true;
             newer.phase = "reading";
             st.setSdUpload(newer);
         }},
        {"another message",
         [](AppStore& st) {
             // Here just the message differs while phase and outcome stay the same, so comparing
             // the phase alone would wrongly clear it.
             SdUploadState other = st.sdUpload();
             other.message = "Something else";
             st.setSdUpload(other);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store->setSdUpload(upload);
        runner->finishSdUpload(false, "error", "Upload failed");
        EXPECT_EQ(store->sdUpload().percent, 0);
        c.takeOver(*store);
        const SdUploadState kept = store->sdUpload();
        executor.advance(3s);
        EXPECT_EQ(store->sdUpload(), kept);
    }
}

TEST_F(JobTest, CheckpointQuestionsAndTheirClearing) {
    open();
    JobCheckpoint checkpoint;
    checkpoint.projectId = "proj_X";
    checkpoint.projectName = "Sign";
    checkpoint.gcodeFileName = "plate.gcode";
    checkpoint.sent = 250;
    checkpoint.total = 1000;
    std::filesystem::create_directories(jobFolder());
    std::ofstream(jobFolder() / "plate.gcode") << "G21\n";
    store->edit([&checkpoint](AppState& s) { s.jobCheckpoint = checkpoint; });
    EXPECT_EQ(runner->resumeInfo(), "Sign \u00b7 25%");
    EXPECT_TRUE(runner->canResume());

    struct Case {
        // Of these four states an error is the one that allows a resume, even though the same
        // unfinished checkpoint is present each time.
        const char* status;
        bool resumable;
    } cases[] = {{"running", false}, {"paused", false}, {"done", false}, {"error", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        JobState job;
        job.status = c.status;
        store->edit([&job](AppState& s) { s.job = job; });
        EXPECT_EQ(runner->canResume(), c.resumable);
    }

    // Dismissing a running job's card keeps its checkpoint; an ended one's goes with it.
    store->edit([](AppState& s) { s.job->status = "running"; });
    runner->dismissJob();
    EXPECT_FALSE(state().job);
    EXPECT_TRUE(state().jobCheckpoint);
    runner->discardCheckpoint();
    EXPECT_FALSE(state().jobCheckpoint);
    // Files are removed in the background, so the test waits for that before it looks at the disk.
    runner->waitForFileRemovals();
    // Discarding deletes the file the checkpoint names even without the resume_ prefix, unlike a
    // new job, which leaves such a file in place.
    EXPECT_FALSE(std::filesystem::exists(jobFolder() / "plate.gcode"));
    EXPECT_EQ(store->flash(), "Interrupted job discarded");
    EXPECT_EQ(state().consoleLog.front(), "> job checkpoint discarded");
    EXPECT_EQ(runner->resumeInfo(), "");

    // A total of 0 must not lead to a division: the percent shows as 0, no resume is offered, and
    // pruning drops the checkpoint.
    checkpoint.total = 0;
    store->edit([&checkpoint](AppState& s) { s.jobCheckpoint = checkpoint; });
    EXPECT_EQ(runner->resumeInfo(), "Sign \u00b7 0%");
    EXPECT_FALSE(runner->canResume());
    runner->pruneCheckpoint();
    EXPECT_FALSE(state().jobCheckpoint);
}

TEST_F(JobTest, ADoneCheckpointIsPrunedAtLaunch) {
    open();
    JobCheckpoint checkpoint;
    // Sent equal to total leaves nothing to resume, so the checkpoint is useless at the next
    // launch.
    checkpoint.sent = 100;
    checkpoint.total = 100;
    checkpoint.gcodeFileName = "resume_DONE0001.gcode";
    store->edit([&checkpoint](AppState& s) { s.jobCheckpoint = checkpoint; });
    // The state has to be in storage before the store is destroyed, or the next open() would find
    // no checkpoint to prune.
    store->persist(true);
    std::filesystem::create_directories(jobFolder());
    std::ofstream(jobFolder() / "resume_DONE0001.gcode") << "G21\n";
    store.reset();
    // Pruning happens as part of opening; the test does not call pruneCheckpoint() itself.
    open();
    EXPECT_FALSE(state().jobCheckpoint);
    runner->waitForFileRemovals();
    EXPECT_FALSE(std::filesystem::exists(jobFolder() / "resume_DONE0001.gcode"));
}

}  // namespace
}  // namespace pelkor::test
