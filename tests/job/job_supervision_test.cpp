// job_supervision_test.cpp - The end of a streamed job: the finish watch's outcomes and deadlines,
// the timed wait, the bare status query on Wi-Fi and USB, and the progress ticker.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "job/cut_decision.h"
#include "job/scripted_transport.h"
#include "job_fixture.h"
#include "link/grbl_responder.h"
#include "link/pty_machine.h"
#include "link/serial_transport.h"
#include "link/wifi_transport.h"
#include "platform/pty_available.h"
#include "platform/temp_dir.h"
#include "platform/thread_starts.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

class SupervisionTest : public JobTest {
  protected:
    // Opens the store on the scripted link and runs the job until it waits for the machine.
    void streamToSupervision(std::vector<std::string> program = programOf(20)) {
        link = scripted;
        open(std::move(program));
        runner->start();
        ASSERT_TRUE(executor.runUntil(
            [this] { return runner->supervising() || !runner->jobTaskRunning(); }));
        ASSERT_TRUE(runner->supervising());
        supervisionBegan = nowMs();
    }

    // A fresh status report from the machine, as the session stores it.
    void report(std::string_view word) {
        store->edit([word](AppState& s) {
            s.device.state = std::string(word);
            s.device.lastStatusAt = nowMs();
        });
    }

    // Moves virtual time on in 100 ms steps, with `machine` acting before each step, until the
    // supervision is over; the time it took.
    double superviseUntilEnded(const std::function<void(double elapsedMs)>& machine,
                               Millis limit = 20min) {
        while (runner->supervising() &&
               nowMs() - supervisionBegan < static_cast<double>(limit.count())) {
            machine(nowMs() - supervisionBegan);
            executor.advance(100ms);
        }
        const double took = nowMs() - supervisionBegan;
        finishJob();
        return took;
    }

    // The finish watch's deadline for the program just streamed.
    double watchSpanMs() const {
        return realCutWatchSpanMs(supervisionBudgetMs(store->jobEstimateMs(), 100));
    }

    std::shared_ptr<testing::ScriptedTransport> scripted =
        std::make_shared<testing::ScriptedTransport>();
    double supervisionBegan = 0;
};

TEST_F(SupervisionTest, RunThenIdleIsDoneAtTheFirstIdleReport) {
    streamToSupervision();
    EXPECT_EQ(state().job->status, "running");
    const double took =
        superviseUntilEnded([this](double ms) { report(ms < 2000 ? "Run|MPos:1,2,0" : "Idle"); });
    EXPECT_GE(took, 2000);
    EXPECT_LE(took, 2400);
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().job->progress, 100);
    EXPECT_FALSE(state().jobCheckpoint);
    EXPECT_EQ(state().consoleLog.front(), "> job finished \u00b7 24 lines");
    EXPECT_EQ(store->flash(), "Job done");
    EXPECT_FALSE(store->jobStreaming());
    EXPECT_FALSE(runner->cutWatchRunning());
    EXPECT_FALSE(runner->tickerRunning());
}

TEST_F(SupervisionTest, TwentyIdleReportsWithoutMotionAreUncertain) {
    streamToSupervision();
    const double took = superviseUntilEnded([this](double) { report("Idle"); });
    EXPECT_GE(took, 7600);  // the twentieth poll, 19 × 400 ms after the first
    EXPECT_LE(took, 8000);
    const AppState& s = state();
    EXPECT_EQ(s.job->status, "error");
    EXPECT_EQ(s.job->error, "uncertain");
    EXPECT_LE(s.job->progress, 99);
    // The checkpoint stays but offers no resume: the machine may have run everything.
    ASSERT_TRUE(s.jobCheckpoint);
    EXPECT_EQ(s.jobCheckpoint->sent, 24);
    EXPECT_FALSE(runner->canResume());
    const std::string text =
        "The machine may still be cutting. Look at the laser and do not open the lid.";
    EXPECT_EQ(store->flash(), text);
    EXPECT_EQ(s.consoleLog.front(), "! job not confirmed finished");
    EXPECT_EQ(s.messages.front().title, "Job not confirmed finished");
    EXPECT_EQ(s.messages.front().body, text);
    EXPECT_EQ(s.messages.front().type, "warn");
}

TEST_F(SupervisionTest, AnAlarmEndsTheJobButKeepsItsCheckpoint) {
    streamToSupervision();
    superviseUntilEnded([this](double ms) { report(ms < 1000 ? "Run" : "Alarm:1"); });
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "ALARM");
    // The lines the machine still held did not run.
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_LT(state().jobCheckpoint->sent, state().jobCheckpoint->total);
    EXPECT_TRUE(runner->canResume());
    EXPECT_EQ(store->flash(), "Machine alarm");
    EXPECT_TRUE(std::find(state().consoleLog.begin(), state().consoleLog.end(),
                          "! job alarm while finishing") != state().consoleLog.end());
}

TEST_F(SupervisionTest, ALostLinkIsInterruptedAndKeepsTheCheckpoint) {
    streamToSupervision();
    superviseUntilEnded([this](double ms) {
        report("Run");
        if (ms >= 1000) {
            scripted->setConnected(false);
        }
    });
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "interrupted");
    // The checkpoint stays at the line the ticker last estimated: the job resumes there.
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->sent, state().job->sent);
    EXPECT_TRUE(runner->canResume());
    const std::string lost =
        "The link to the machine was lost at line 24. Reconnect, then resume the job.";
    EXPECT_EQ(store->flash(), lost);
    EXPECT_EQ(state().messages.front().title, "Job interrupted");
    EXPECT_EQ(state().messages.front().body, lost + " \u201cCoaster\u201d");
    EXPECT_EQ(session->heartbeatRestarts, 0);
}

TEST_F(SupervisionTest, AMachineThatNeverStopsRunningEndsUncertainAtTheDeadline) {
    streamToSupervision();
    const double span = watchSpanMs();
    EXPECT_EQ(span, 210000);  // a short job: 180 s + 30 s
    const double took = superviseUntilEnded([this](double) { report("Run"); });
    EXPECT_GT(took, span);
    EXPECT_LE(took, span + 400);
    EXPECT_EQ(state().job->error, "uncertain");
}

TEST_F(SupervisionTest, APauseMovesTheDeadlineByItsLength) {
    streamToSupervision();
    const double span = watchSpanMs();
    const double took = superviseUntilEnded([this](double ms) {
        report("Run");
        runner->setPausedFlag(ms >= 100000 && ms < 130000);
    });
    EXPECT_GT(took, span + 30000);
    EXPECT_LE(took, span + 30000 + 500);
    EXPECT_EQ(state().job->error, "uncertain");
}

TEST_F(SupervisionTest, AStopDuringTheWatchRecordsOnlyTheStop) {
    streamToSupervision();
    report("Run");
    executor.advance(1s);
    runner->requestStop();
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    EXPECT_EQ(state().job->error, "stopped");
    EXPECT_TRUE(state().jobHistory.empty());
    EXPECT_EQ(std::count(state().consoleLog.begin(), state().consoleLog.end(),
                         "! job not confirmed finished"),
              0);
}

// A computer without a clock battery sets its clock when it reaches a time server, an hour or
// more at once: the watch measures on steady time, so the machine's own word still ends the
// job, and the job holds the machine until then.
class SupervisionClockStepTest : public SupervisionTest,
                                 public ::testing::WithParamInterface<double> {};

TEST_P(SupervisionClockStepTest, AClockSetDuringTheWatchChangesNeitherTheEndNorTheHolder) {
    streamToSupervision();
    const Millis began = executor.now();
    bool stepped = false;
    while (runner->supervising() && executor.now() - began < 20min) {
        const Millis ms = executor.now() - began;
        if (!stepped && ms >= 1s) {
            clock.step(GetParam());
            stepped = true;
        }
        report(ms < 3s ? "Run|MPos:1,2,0" : "Idle");
        if (ms < 3s) {
            ASSERT_EQ(state().job->status, "running") << ms.count();
            ASSERT_EQ(store->machine().holder(), MachineUse::Job) << ms.count();
        }
        executor.advance(100ms);
    }
    const Millis took = executor.now() - began;
    finishJob();
    EXPECT_GE(took, 3s);
    EXPECT_LE(took, 3400ms);
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(store->machine().holder(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Steps, SupervisionClockStepTest, ::testing::Values(-3.6e6, 3.6e6),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param < 0 ? "HourBack" : "HourForward";
                         });

// ---- The timed wait of the simulated machine and of Marlin boards

TEST_F(JobTest, TheSimulatedMachineIsDoneOnceItsEstimateHasRun) {
    open(programOf(200));
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));
    EXPECT_FALSE(runner->cutWatchRunning());
    EXPECT_FALSE(runner->tickerRunning());
    const double budget = static_cast<double>(store->jobEstimateMs());
    const double startedAt = state().job->startedAtMs;
    ASSERT_GT(budget, nowMs() - startedAt);  // the estimate has not run yet
    while (runner->supervising()) {
        EXPECT_EQ(state().job->status, "running");
        executor.advance(100ms);
    }
    const double active = nowMs() - startedAt;
    EXPECT_GE(active, budget);
    EXPECT_LE(active, budget + 200);
    finishJob();
    EXPECT_EQ(state().job->status, "done");
}

TEST_F(JobTest, TheTimedWaitEndsInterruptedWhenTheLinkIsLost) {
    open(programOf(200));
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));
    executor.advance(1s);
    simulator->setConnected(false);
    executor.advance(200ms);
    finishJob();
    EXPECT_EQ(state().job->status, "error");
    EXPECT_EQ(state().job->error, "interrupted");
    EXPECT_TRUE(state().jobCheckpoint);
    EXPECT_TRUE(state().jobHistory.empty());
    EXPECT_EQ(store->flash(),
              "The link to the machine was lost at line 204. Reconnect, then resume the job.");
}

TEST_F(SupervisionTest, AMarlinBoardWaitsItsEstimateAndAPauseMovesTheEnd) {
    link = scripted;
    open(programOf(400));
    store->edit([](AppState& s) { s.settings.mainboard = "Marlin"; });
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));
    supervisionBegan = nowMs();
    EXPECT_FALSE(runner->cutWatchRunning());  // no status poll on a Marlin board
    const double budget = static_cast<double>(store->jobEstimateMs());
    const double startedAt = state().job->startedAtMs;

    executor.advance(Millis(static_cast<std::int64_t>(budget / 2)));
    runner->setPausedFlag(true);
    auto pausing = spawn(executor, runner->pause());
    ASSERT_TRUE(executor.runUntil([&pausing] { return pausing.done(); }));
    EXPECT_EQ(state().job->status, "paused");
    executor.advance(10s);
    runner->setPausedFlag(false);
    auto resuming = spawn(executor, runner->resume());
    ASSERT_TRUE(executor.runUntil([&resuming] { return resuming.done(); }));
    EXPECT_NEAR(state().job->pausedTotalMs, 10000, 1);
    while (runner->supervising()) {
        executor.advance(50ms);
    }
    const double ended = nowMs() - startedAt;
    EXPECT_GE(ended, budget + 10000);
    EXPECT_LE(ended, budget + 10000 + 500);
    finishJob();
    EXPECT_EQ(state().job->status, "done");
    std::vector<std::string> commands;
    for (const auto& call : scripted->calls()) {
        if (call.command.starts_with("M2") || call.command.starts_with("M0")) {
            commands.push_back(call.command);
        }
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"M25", "M05 S0", "M24", "M03 S0"}));
}

TEST_F(SupervisionTest, AMarlinJobWhoseLinkIsLostDuringTheWaitIsInterrupted) {
    link = scripted;
    open(programOf(400));
    store->edit([](AppState& s) { s.settings.mainboard = "marlin"; });
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));
    executor.advance(900ms);
    scripted->setConnected(false);
    executor.advance(450ms);
    finishJob();
    EXPECT_EQ(state().job->error, "interrupted");
    EXPECT_TRUE(runner->canResume());
}

// ---- The bare status query

// A job on a loopback Wi-Fi machine that answers the program's first ten lines only: the
// eleventh stays in flight.
class LineInFlightTest : public JobTest {
  protected:
    void openWithALineInFlight() {
        auto wifi = std::make_shared<WifiTransport>("127.0.0.1", responder.port(), 2s);
        CancelToken token;
        wifi->connect(token);
        ASSERT_TRUE(responder.waitForClient());
        link = wifi;
        open(programOf(96));
        responder.onLine([this](const std::string&) {
            return ++answered <= 10 ? std::string("ok\r\n") : std::string();
        });
    }

    testing::GrblResponder responder;
    std::atomic<int> answered{0};
};

TEST_F(LineInFlightTest, TheCutWatchAsksWiFiMachinesPastALineInFlight) {
    openWithALineInFlight();
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 10; }));
    ASSERT_TRUE(responder.waitForLines(11));
    const auto queries = [this] {
        const std::string bytes = responder.realtimeBytes();
        return std::count(bytes.begin(), bytes.end(), '?');
    };
    const auto before = queries();
    // The eleventh line waits for its answer; the polls go out regardless, one per 400 ms.
    for (int step = 0; step < 30 && queries() < before + 3; ++step) {
        const auto asked = queries();
        executor.advance(400ms);
        executor.runUntil([&] { return queries() > asked; }, 1s);
    }
    EXPECT_GE(queries(), before + 3);
    EXPECT_EQ(responder.lines().size(), 11u);
    runner->requestStop();
    finishJob();
}

// The job's workers (the program's making, the stream, the cut watch's queries, a Stop's
// machine commands) start on threads made before they were needed: the main thread starts
// none, so none holds the Stop's reset byte back.
TEST_F(LineInFlightTest, TheCutWatchAndAStopStartNoThreadOnTheMainThread) {
    openWithALineInFlight();
    const std::size_t started = threadsStartedHere();
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 10; }));
    const auto bytes = [this](char byte) {
        const std::string all = responder.realtimeBytes();
        return std::count(all.begin(), all.end(), byte);
    };
    for (int step = 0; step < 30 && bytes('?') < 3; ++step) {
        const auto asked = bytes('?');
        executor.advance(400ms);
        executor.runUntil([&] { return bytes('?') > asked; }, 1s);
    }
    EXPECT_GE(bytes('?'), 3);
    runner->requestStop();
    ASSERT_TRUE(executor.runUntil([&] { return bytes('\x18') > 0; }));
    finishJob();
    EXPECT_EQ(threadsStartedHere(), started);
}

TEST_F(JobTest, AJobOnUsbEndsDoneThroughTheCutWatchsPoll) {
    PELKOR_SKIP_WITHOUT_PTY();
    testing::PtyMachine machine;
    TempDir devices;
    const std::string port = (devices.path() / "ttyUSB0").string();
    std::filesystem::create_symlink(machine.devicePath(), port);
    SerialTimings timings;
    timings.settle = 30ms;
    timings.replyTimeout = 2s;
    timings.streamLineTimeout = 5s;
    auto usb =
        std::make_shared<SerialTransport>(port, 115200, false, timings, devices.path().string());
    // The session's part: each report parsed into the device state on the main executor.
    usb->setOnStatus([this, poster = executor.poster()](const std::string& line) {
        poster.post([this, line] {
            const std::string word = line.substr(1, line.find_first_of("|>") - 1);
            store->edit([&word](AppState& s) {
                s.device.state = word;
                s.device.lastStatusAt = nowMs();
            });
        });
    });
    std::atomic<int> queries{0};
    machine.onRealtime([&queries](char byte) {
        if (byte != '?') {
            return std::string();
        }
        return std::string(++queries <= 3 ? "<Run|MPos:1.000,1.000,0.000|FS:600,0>"
                                          : testing::PtyMachine::kIdleReport) +
               "\r\n";
    });
    CancelToken token;
    usb->connect(token);
    link = usb;
    open(programOf(20));
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));
    for (int poll = 0; poll < 40 && runner->supervising(); ++poll) {
        const int asked = queries.load();
        executor.advance(400ms);
        // Wait for the report the poll provoked before time moves on.
        executor.runUntil(
            [&] { return queries.load() > asked && state().device.lastStatusAt >= nowMs(); },
            500ms);
    }
    finishJob();
    EXPECT_GE(queries.load(), 4);
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().device.state, "Idle");
    usb->disconnect();
}

// ---- The progress ticker

TEST_F(JobTest, TheTickerRunsAtTheFeedOverrideAndStandsStillWhilePaused) {
    testing::GrblResponder responder;
    auto wifi = std::make_shared<WifiTransport>("127.0.0.1", responder.port(), 2s);
    CancelToken token;
    wifi->connect(token);
    ASSERT_TRUE(responder.waitForClient());
    link = wifi;
    // Long, slow lines: 200 mm at 10 mm/s each. Every line is taken and the machine keeps
    // running: the estimate moves within the last lines the machine holds.
    std::vector<std::string> program = {"G21", "G90", "M4 S0"};
    for (int i = 0; i < 20; ++i) {
        program.push_back(std::string("G1 X") + (i % 2 == 0 ? "200" : "0") + " Y10 S500 F600");
    }
    program.emplace_back("M5");
    open(program);
    responder.onLine([](const std::string& line) {
        if (line == "[ESP210]") {
            return std::string("No SD card [SD Free: 0 B]\r\n");
        }
        return std::string("ok\r\n");
    });
    responder.onRealtime([](char byte) {
        return byte == '?' ? std::string("<Run|MPos:0.000,0.000,0.000|FS:600,500>\r\n")
                           : std::string();
    });
    runner->start();
    ASSERT_TRUE(executor.runUntil(
        [this] { return runner->streamSent() >= 24 && state().job && state().job->execMs; }));
    executor.advance(300ms);  // one tick of the ticker after the last acknowledgement
    const auto execMs = [this] { return *state().job->execMs; };
    // 24 acknowledged: the machine is at least at line 6, 60 s into the program.
    const double first = execMs();
    EXPECT_GE(first, 60000);
    EXPECT_GE(state().job->sent, 24 - 18);
    executor.advance(3s);
    const double atNormalFeed = execMs() - first;
    EXPECT_NEAR(atNormalFeed, 3000, 300);
    store->edit([](AppState& s) { s.device.ovFeed = 200; });
    const double before = execMs();
    const double remainBefore = *state().job->remainMs;
    executor.advance(3s);
    EXPECT_NEAR(execMs() - before, 6000, 300);
    // Twice the speed: what is left takes half as long.
    EXPECT_NEAR(*state().job->remainMs, (remainBefore - 6000) / 2, 600);
    runner->setPausedFlag(true);
    const double held = execMs();
    executor.advance(3s);
    EXPECT_EQ(execMs(), held);
    runner->setPausedFlag(false);
    EXPECT_LE(state().job->sent, 23);
    EXPECT_LE(state().job->progress, 99);
    runner->requestStop();
    finishJob();
    EXPECT_FALSE(runner->tickerRunning());
}

}  // namespace
}  // namespace pelkor::test
