// job_control_test.cpp - Pause, resume, stop and a cancelled upload per board, and a card job
// followed through the machine's status replies.
#include <gtest/gtest.h>

#include "job/scripted_transport.h"
#include "job_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// Runs the job runner against a scripted transport that records its calls, so tests can check
// exactly what each action sends. Most tests put a job record straight into the store instead of
// starting a program, then drive the runner through its pause, resume and stop calls or feed it
// status replies.
class ControlTest : public JobTest {
  protected:
    void openOn(std::string board) {
        link = scripted;
        open();
        // The board is an ordinary setting that the runner consults for each action, so a test may
        // change it later without opening again.
        store->edit([&board](AppState& s) { s.settings.mainboard = board; });
    }
    // Runs the executor until the task is finished. ASSERT_TRUE returns only from this helper, so
    // after a failure here the calling test still goes on.
    void await(Task<void> task) {
        auto handle = spawn(executor, std::move(task));
        ASSERT_TRUE(executor.runUntil([&handle] { return handle.done(); }));
    }
    // Gives the calls from index `from` on as "kind:command", with `from` being the call count
    // taken before the action. A Marlin pause gives "send:M25" and "send:M05 S0"; a soft reset has
    // no command and gives "reset:".
    std::vector<std::string> callsSince(std::size_t from) const {
        std::vector<std::string> out;
        const auto calls = scripted->calls();
        for (std::size_t i = from; i < calls.size(); ++i) {
            out.push_back(calls[i].kind + ":" + calls[i].command);
        }
        return out;
    }
    // Replaces the whole record, so pause times and errors of an earlier job are gone. With 100 of
    // 1000 lines sent and progress left at its default, later changes to either field stand out.
    // No stream runs behind it.
    void runningJob() {
        JobState job;
        job.projectName = "Sign";
        job.status = "running";
        job.total = 1000;
        job.sent = 100;
        job.startedAtMs = nowMs();
        store->edit([&job](AppState& s) { s.job = job; });
    }

    std::shared_ptr<testing::ScriptedTransport> scripted =
        std::make_shared<testing::ScriptedTransport>();
};

// Board names are matched whatever their case, and an empty name gets the same realtime commands
// as an ESP board. Commands are compared as a whole list, so an extra or reordered one fails the
// case.
TEST_F(ControlTest, EachBoardGetsItsOwnCommands) {
    enum class Action { pause, resume, stop };
    struct Case {
        const char* board;
        Action action;
        std::vector<std::string> commands;
        const char* console;
        const char* flash;
    } cases[] = {
        {"ESP32", Action::pause, {"realtime:!"}, "> hold (ESP)", "Paused"},
        {"", Action::resume, {"realtime:~"}, "> resume (ESP)", "Resumed"},
        {"grbl", Action::stop, {"reset:"}, "> job stopped (soft-reset)", "Job stopped"},
        {"marlin", Action::pause, {"send:M25", "send:M05 S0"}, "> hold (MARLIN)", "Paused"},
        // The laser comes back at zero power; the program's own S words set it again.
        {"Marlin", Action::resume, {"send:M24", "send:M03 S0"}, "> resume (MARLIN)", "Resumed"},
        {"MARLIN",
         Action::stop,
         {"send:M26", "send:M05 S0"},
         "> job stopped (soft-reset)",
         "Job stopped"},
    };
    openOn("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " " + c.console);
        store->edit([&c](AppState& s) { s.settings.mainboard = c.board; });
        // Clears the previous case's message, so the wait for "Job stopped" and the check below
        // can only be met by this case.
        store->setFlash(std::nullopt);
        const std::size_t before = scripted->calls().size();
        switch (c.action) {
            case Action::pause:
                // The flag and the task are separate: the flag is what holds a stream, while
                // pause() sends the board's commands and updates the record.
                runner->setPausedFlag(true);
                await(runner->pause());
                break;
            case Action::resume:
                runner->setPausedFlag(false);
                await(runner->resume());
                break;
            case Action::stop:
                // requestStop() hands back no task to await, so its end is recognised by the
                // message it shows.
                runner->requestStop();
                ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
                break;
        }
        EXPECT_EQ(callsSince(before), c.commands);
        // The newest console line is at the front.
        EXPECT_EQ(state().consoleLog.front(), c.console);
        EXPECT_EQ(store->flash(), c.flash);
        EXPECT_FALSE(state().job);  // without a job only the machine and the texts hear of it
    }
}

// A pause is open while pauseBeganMs is not zero. Pausing again must keep the first stamp, and
// resuming adds the time since that stamp to pausedTotalMs and clears it.
TEST_F(ControlTest, PausesAreCountedOnceEach) {
    openOn("grbl");
    runningJob();
    runner->setPausedFlag(true);
    await(runner->pause());
    const double began = state().job->pauseBeganMs;
    EXPECT_EQ(began, nowMs());
    EXPECT_EQ(state().job->status, "paused");
    executor.advance(5s);
    // Five seconds into the pause. Had this call stamped the start anew, the resume below would
    // add 0 instead of 5000.
    await(runner->pause());
    EXPECT_EQ(state().job->pauseBeganMs, began);

    runner->setPausedFlag(false);
    await(runner->resume());
    EXPECT_EQ(state().job->pausedTotalMs, 5000);
    EXPECT_EQ(state().job->pauseBeganMs, 0);
    EXPECT_EQ(state().job->status, "running");
    executor.advance(1s);
    // No pause is open now, so the second that has just passed must not be counted.
    await(runner->resume());
    EXPECT_EQ(state().job->pausedTotalMs, 5000);

    // A pause stamped later than now (the clock was set back) adds nothing.
    store->edit([](AppState& s) { s.job->pauseBeganMs = nowMs() + 60000; });
    // The difference here is -60000 ms. It counts as zero, so the total stays at 5000, but the
    // stamp is still cleared.
    await(runner->resume());
    EXPECT_EQ(state().job->pausedTotalMs, 5000);
    EXPECT_EQ(state().job->pauseBeganMs, 0);
}

// A stop overrides an end that was already recorded. It is stored with status "error", so only the
// error text "stopped" tells it from a failure such as "ALARM".
TEST_F(ControlTest, StopTurnsEvenADoneJobIntoStopped) {
    openOn("grbl");
    runningJob();
    store->edit([](AppState& s) { s.job->status = "done"; });
    runner->requestStop();
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "stopped");
    EXPECT_EQ(session->heartbeatRestarts, 1);
}

TEST_F(ControlTest, CancellingAnUploadWhenNothingIsPreparedDoesNothing) {
    openOn("grbl");
    store->setFlash(std::nullopt);
    runner->cancelUpload();
    executor.runReady();
    // Longer than the 2.8 s after which a cancelled upload's state is cleared, so a delayed effect
    // of the cancel would show up in the checks below.
    executor.advance(3s);
    EXPECT_TRUE(scripted->calls().empty());
    EXPECT_FALSE(store->flash());
    EXPECT_EQ(store->sdUpload(), SdUploadState{});
}

TEST_F(JobTest, CancellingTheUploadOfAJobInPreparationEndsItWithoutAJob) {
    open();
    runner->start();
    ASSERT_TRUE(store->jobPreparing());
    runner->cancelUpload();
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Upload cancelled"; }));
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_EQ(store->jobPrepareProgress(), 0);
    // The "cancelled" phase stays visible for a while after the cancel; the 2800 ms advance below
    // brings the upload state back to its default.
    EXPECT_EQ(store->sdUpload().phase, "cancelled");
    EXPECT_TRUE(consoleHas(state(), "> SD upload cancelled"));
    EXPECT_FALSE(state().job);
    executor.advance(2800ms);
    EXPECT_EQ(store->sdUpload(), SdUploadState{});
}

TEST_F(JobTest, AStreamHeldByThePauseFlagIsStoppedWhereItStands) {
    open(programOf(996));
    runner->start();
    runner->setPausedFlag(true);  // the stream holds before its first line
    ASSERT_TRUE(executor.runUntil([this] { return store->jobStreaming() && state().job; }));
    auto pausing = spawn(executor, runner->pause());
    ASSERT_TRUE(executor.runUntil([&pausing] { return pausing.done(); }));
    EXPECT_EQ(state().job->status, "paused");
    // The stream is under way but waits on the flag, so not one line has been counted as sent.
    EXPECT_EQ(runner->streamSent(), 0);

    runner->requestStop();
    // Checked before the executor runs again, so it is requestStop() itself that releases the
    // flag, not a later step of the stop.
    EXPECT_FALSE(runner->pausedFlag());
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "stopped");
    // Only a full run is ruled out. The flag is released as part of the stop, so the test does not
    // insist that the count is still zero.
    EXPECT_LT(runner->streamSent(), 1000);
    EXPECT_FALSE(state().jobCheckpoint);
    EXPECT_TRUE(consoleHas(state(), "> job cancelled"));
    EXPECT_TRUE(state().jobHistory.empty());
}

// ---- A job on the machine's card, followed through its status replies

TEST_F(ControlTest, ACardJobFollowsTheMachineToItsEnd) {
    openOn("marlin");
    runningJob();
    // The steps act on one job in turn, so each row builds on those before it. Progress is cut to
    // a whole percentage and `sent` follows from it: 45.2 gives 45, and 45 % of 1000 lines is 450.
    // A report of 150 % is capped at 100, giving 1000. The first idle reply leaves the job
    // running, while the later one ends it because motion was seen in between.
    struct Step {
        const char* reply;
        const char* status;
        std::int64_t progress;
        std::int64_t sent;
        const char* deviceState;
    } steps[] = {
        {"M997 IDLE", "running", 0, 100, "Idle"},  // idle before any motion ends nothing
        {"<Hold:0|MPos:1.000,2.000,0.000>", "paused", 0, 100, "Hold"},
        {"<Run|MPos:1.000,2.000,0.000>", "running", 0, 100, "Run"},
        {"<Run|MPos:1,2,0|SD:45.2,/sd/job.nc>", "running", 45, 450, "Run"},
        {"<Run|SD:40,job.nc>", "running", 45, 450, "Run"},  // never back
        {"M27 37", "running", 45, 450, "Run"},  // a progress alone keeps the state shown
        {"ok\nM997 PRINTING\n", "running", 45, 450, "Run"},
        {"M27 150%", "running", 100, 1000, "Run"},
        {"garbage", "running", 100, 1000, "Run"},
        {"M997 IDLE", "done", 100, 1000, "Idle"},
        {"<Alarm:1|MPos:0,0,0>", "done", 100, 1000, "Idle"},  // an ended job is left alone
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reply);
        runner->onMachineStatus(step.reply);
        EXPECT_EQ(state().job->status, step.status);
        EXPECT_EQ(state().job->progress, step.progress);
        EXPECT_EQ(state().job->sent, step.sent);
        EXPECT_EQ(state().device.state, step.deviceState);
    }
    EXPECT_EQ(state().consoleLog.front(), "> job finished (machine idle)");
    // One entry only: the alarm reply that followed the end added nothing to the history.
    EXPECT_EQ(state().jobHistory.size(), 1u);
}

TEST_F(ControlTest, TheUsersPauseHoldsUnlessTheMachineReportsProgress) {
    openOn("grbl");
    runningJob();
    // The machine can pause the job by itself: a door reply does so without the user's flag being
    // set.
    runner->onMachineStatus("<Door:0|MPos:0,0,0>");
    EXPECT_EQ(state().job->status, "paused");
    store->edit([](AppState& s) { s.job->pauseBeganMs = 5; });
    runner->setPausedFlag(true);
    // A bare Run word does not outweigh the user's flag. Once the flag is cleared, the same reply
    // resumes the job and drops the open pause stamp.
    runner->onMachineStatus("<Run|MPos:0,0,0>");
    EXPECT_EQ(state().job->status, "paused");
    runner->setPausedFlag(false);
    runner->onMachineStatus("<Run|MPos:0,0,0>");
    EXPECT_EQ(state().job->status, "running");
    EXPECT_EQ(state().job->pauseBeganMs, 0);
    runner->setPausedFlag(true);
    runner->onMachineStatus("<Hold|SD:10,a.nc>");
    // This Run reply carries a card percentage, which shows that the file is moving, so the job
    // runs again even though the flag is still set.
    runner->onMachineStatus("<Run|SD:12,a.nc>");
    EXPECT_EQ(state().job->status, "running");
    runner->onMachineStatus("<Check|MPos:0,0,0>");  // Check counts as idle
    EXPECT_EQ(state().job->status, "done");
}

TEST_F(ControlTest, AnAlarmEndsACardJobButKeepsItsCheckpoint) {
    openOn("grbl");
    runningJob();
    JobCheckpoint checkpoint;
    checkpoint.total = 1000;
    checkpoint.sent = 10;
    // Stored beforehand so that the test can tell a kept checkpoint from one that the alarm
    // removed.
    store->edit([&checkpoint](AppState& s) { s.jobCheckpoint = checkpoint; });
    runner->onMachineStatus("<Alarm:1|MPos:0,0,0>");
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "ALARM");
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->sent, 10);
    // Lets pending saves finish, so that the stored state is compared as well as the one in
    // memory.
    settleSaves();
    EXPECT_EQ(storedState()->jobCheckpoint, state().jobCheckpoint);
    EXPECT_EQ(state().consoleLog.front(), "! job alarm from machine");
    // An alarm is final: even a Run reply with progress does not reopen the job, unlike an end
    // marked "uncertain", which a later run can take back.
    runner->onMachineStatus("<Run|SD:50,a.nc>");
    EXPECT_EQ(state().job->status, "error");
}

// Idle replies with the card's file still open never end the run as done; once the machine has
// been idle for the time a file is given to open, however often it was asked (here as often as
// the Move panel asks), it is no longer shown running.
TEST_F(ControlTest, ACardRunIdleWithItsFileStillOpenEndsUncertain) {
    openOn("grbl");
    runningJob();
    const std::string idleOpen = "<Idle|MPos:0,0,0|SD:0.00,/sd/job.nc>";
    // Reply i arrives i * 250 ms after the first, so the last one in the loop comes 250 ms before
    // the wait is over and the one after it exactly at the limit. This needs kCardIdleWait to be a
    // multiple of 250 ms; otherwise the final reply would come too early.
    const auto polls = LiveJobRunner::kCardIdleWait / 250ms;
    for (std::int64_t i = 0; i < polls; ++i) {
        runner->onMachineStatus(idleOpen);
        executor.advance(250ms);
    }
    // The time has passed, yet the job still shows running: it takes a further reply to end it.
    EXPECT_EQ(state().job->status, "running");
    runner->onMachineStatus(idleOpen);
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "uncertain");
    EXPECT_TRUE(state().jobHistory.empty());
    EXPECT_TRUE(consoleHas(state(), "! job not confirmed finished"));
    EXPECT_TRUE(consoleHas(state(), "! machine idle, card file still open"));
}

// A resume whose commands were under way when the job ended does not reopen its record.
TEST_F(ControlTest, ALateResumeLeavesAnEndedJobEnded) {
    openOn("grbl");
    for (const char* status : {"error", "done"}) {
        SCOPED_TRACE(status);
        // Builds a new record on each pass, so the second status does not inherit anything from
        // the first.
        runningJob();
        store->edit([status](AppState& s) { s.job->status = status; });
        runner->setPausedFlag(false);
        await(runner->resume());
        EXPECT_EQ(state().job->status, status);
        // Pausing an ended job must not open a pause either, hence the check that the stamp stays
        // at zero.
        await(runner->pause());
        EXPECT_EQ(state().job->status, status);
        EXPECT_EQ(state().job->pauseBeganMs, 0);
    }
}

TEST_F(ControlTest, NothingChangesWhileAProgramStreams) {
    openOn("grbl");
    runningJob();
    // While a stream runs, it owns the job record, and status replies must leave both the job and
    // the device state alone.
    store->setJobStreaming(true);
    const AppState before = state();
    // An idle reply at 100 % would otherwise raise the job's progress, so the comparison with the
    // copy taken before would fail.
    runner->onMachineStatus("<Idle|SD:100,x.nc>");
    EXPECT_EQ(state().job, before.job);
    EXPECT_EQ(state().device, before.device);
}

}  // namespace
}  // namespace pelkor::test
