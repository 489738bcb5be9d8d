// job_machine_faults_test.cpp - Jobs on a GRBL machine on loopback TCP that rejects lines, locks
// up in an alarm, drops the link, goes silent, or would act on bytes inside a comment.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "job/job_file_name.h"
#include "job/resume_preamble.h"
#include "job_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> preambleOf(const std::vector<std::string>& program, std::int64_t from) {
    return resumePreamble(modalStateAt(program, from));
}

class MachineFaultTest : public JobTest {
  protected:
    // Streams `program` to the responder, which answers each program line with `reply(number,
    // line)` (1-based among the program lines it got on this link) and reports Run while lines
    // are still to come, Idle after.
    void startOn(std::vector<std::string> program,
                 std::function<std::string(std::size_t, const std::string&)> reply) {
        const std::size_t total = program.size();
        responder.onLine([this, reply = std::move(reply)](const std::string& line) {
            if (line == "[ESP210]") {
                return std::string("No SD card [SD Free: 0 B]\r\n");
            }
            return reply(++received, line);
        });
        reportRunUntil(total);
        link = wifiTo(responder);
        open(std::move(program));
        runner->start();
    }

    // Run while fewer than `total` lines came and for two reports after, Idle then.
    void reportRunUntil(std::size_t total) {
        responder.onRealtime([this, total](char byte) {
            if (byte != '?') {
                return std::string();
            }
            const bool running = received.load() < total || ++reportsAfterEnd <= 2;
            return running ? std::string("<Run|MPos:0,0,0|FS:3000,500>\r\n")
                           : std::string(testing::GrblResponder::kIdleReport) + "\r\n";
        });
    }

    // An interrupted job of the test project, resumable from its imported program.
    static JobCheckpoint checkpointAt(std::int64_t sent, std::int64_t total) {
        JobCheckpoint checkpoint;
        checkpoint.projectId = "proj_ABCDEF1234";
        checkpoint.projectName = "Coaster";
        checkpoint.sent = sent;
        checkpoint.total = total;
        return checkpoint;
    }

    // Runs the job to its end, the machine running for a second after the last line, then idle.
    void finishRunningThenIdle() {
        ASSERT_TRUE(executor.runUntil(
            [this] { return runner->supervising() || !runner->jobTaskRunning(); }));
        const double began = nowMs();
        while (runner->supervising() && nowMs() - began < 60000) {
            const bool running = nowMs() - began < 1000;
            store->edit([running](AppState& st) {
                st.device.state = running ? "Run" : "Idle";
                st.device.lastStatusAt = nowMs();
            });
            executor.advance(100ms);
        }
        finishJob();
    }

    testing::GrblResponder responder;
    std::atomic<std::size_t> received{0};
    std::atomic<int> reportsAfterEnd{0};
};

TEST_F(MachineFaultTest, RejectedLinesAreToldAndTheJobIsNoPlainSuccess) {
    const std::vector<std::string> program = programOf(96);
    startOn(program, [](std::size_t number, const std::string&) {
        return number == 9 || number == 13 ? std::string("error:20\r\n") : std::string("ok\r\n");
    });
    finishRunningThenIdle();

    const AppState& s = state();
    ASSERT_TRUE(s.job);
    EXPECT_EQ(runner->rejectedLines(), 2);
    // Every line went out and the stream went on past the rejections.
    EXPECT_EQ(responder.lines().size(), 100u);
    EXPECT_TRUE(consoleHas(s, "! line 9 rejected: " + program[8] + " \u2192 error:20"));
    EXPECT_TRUE(consoleHas(s, "! line 13 rejected: " + program[12] + " \u2192 error:20"));
    const std::string told =
        "The machine rejected 2 lines; the first was line 9: " + program[8] + " (error:20)";
    EXPECT_EQ(s.job->status, "done");
    EXPECT_EQ(s.job->error, told);
    EXPECT_EQ(store->flash(), told);
    EXPECT_EQ(s.messages.front().title, "Job ended with rejected lines");
    EXPECT_EQ(s.messages.front().body, "Coaster: " + told);
    EXPECT_EQ(s.consoleLog.front(), "> job finished \u00b7 100 lines, 2 rejected");
    ASSERT_EQ(s.jobHistory.size(), 1u);
    EXPECT_EQ(s.jobHistory.front().status, "rejected");
    EXPECT_EQ(s.jobHistory.front().progress, 98);
}

TEST_F(MachineFaultTest, RejectionsBeforeADropAreToldWhenTheResumedJobEnds) {
    const std::vector<std::string> program = programOf(996);
    // Lines 10 to 38 are refused, then the machine drops off after line 500.
    startOn(program, [](std::size_t number, const std::string&) {
        if (number > 500) {
            return std::string();
        }
        return number >= 10 && number <= 38 ? std::string("error:20\r\n") : std::string("ok\r\n");
    });
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 500; }));
    responder.dropClient();
    finishJob();
    const std::string told =
        "The machine rejected 29 lines; the first was line 10: " + program[9] + " (error:20)";
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->rejectedLines, 29);
    EXPECT_EQ(state().jobCheckpoint->firstRejectedLine, 10);
    // The interrupted ending tells them too, and they are stored with the checkpoint.
    EXPECT_NE(store->flash()->find(told), std::string::npos) << *store->flash();
    EXPECT_NE(state().messages.front().body.find(told), std::string::npos);
    ASSERT_TRUE(executor.runUntil([this] { return !store->savePending(); }));
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->jobCheckpoint->rejectedLines, 29);

    // The machine comes back and takes every remaining line.
    const std::int64_t from = state().jobCheckpoint->sent;
    received = 0;
    reportsAfterEnd = 0;
    responder.onLine([this](const std::string&) {
        ++received;
        return std::string("ok\r\n");
    });
    reportRunUntil(preambleOf(program, from).size() + program.size() - from);
    session->installedLink = wifiTo(responder);
    runner->resumeInterrupted();
    finishRunningThenIdle();
    const AppState& s = state();
    EXPECT_EQ(s.job->status, "done");
    EXPECT_EQ(s.job->error, told);
    EXPECT_EQ(store->flash(), told);
    EXPECT_EQ(s.messages.front().title, "Job ended with rejected lines");
    EXPECT_EQ(s.messages.front().body, "Coaster (resumed): " + told);
    ASSERT_EQ(s.jobHistory.size(), 1u);
    EXPECT_EQ(s.jobHistory.front().status, "rejected");
    EXPECT_EQ(s.jobHistory.front().progress, 97);
}

TEST_F(MachineFaultTest, JunkBeforeAnOkPassesAtOnce) {
    // A status report cut short before the "ok"; a bare "ok" that a report followed.
    const std::vector<std::string> program = programOf(16);
    startOn(program, [](std::size_t number, const std::string&) {
        switch (number) {
            case 5:
                return std::string("<Idle|MPos:0.000,0ok\r\n");
            case 7:
                return std::string("ok<Run|MPos:1.000,2.000,0.000|FS:3000,500>\r\n");
            case 9:
                return std::string("[MSG:Reset to conterror:20\r\n");
            default:
                return std::string("ok\r\n");
        }
    });
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 20; }, 1s));
    EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
    finishRunningThenIdle();
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(runner->rejectedLines(), 1);
    EXPECT_TRUE(consoleHas(state(), "! line 9 rejected: " + program[8] + " \u2192 error:20"));
}

TEST_F(MachineFaultTest, StopsResetLeavesBeforeTheMainThreadRunsAgain) {
    startOn(programOf(2996), [](std::size_t, const std::string&) { return std::string("ok\r\n"); });
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 200; }));
    runner->requestStop();
    // Nothing more runs on the main thread, yet the machine gets its reset.
    bool reset = false;
    for (int i = 0; i < 500 && !reset; ++i) {
        reset = responder.realtimeBytes().find('\x18') != std::string::npos;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(reset);
    finishJob();
    EXPECT_EQ(state().job->error, "stopped");
    EXPECT_FALSE(state().jobCheckpoint);
    runner->waitForFileRemovals();
    EXPECT_FALSE(std::filesystem::exists(jobFolder() / resumeFileName("proj_ABCDEF1234")));
}

TEST_F(MachineFaultTest, AnAlarmLockStopsTheStreamLikeError8) {
    const std::vector<std::string> program = programOf(96);
    startOn(program, [](std::size_t number, const std::string&) {
        return number >= 40 ? std::string("error:9\r\n") : std::string("ok\r\n");
    });
    finishJob();
    const AppState& s = state();
    EXPECT_EQ(responder.lines().size(), 40u) << "nothing after the locked line";
    EXPECT_EQ(s.job->status, "error");
    EXPECT_EQ(s.job->error, "GRBL error:9 at line 40");
    ASSERT_TRUE(s.jobCheckpoint);
    EXPECT_LE(s.jobCheckpoint->sent, 39);
    EXPECT_GE(s.jobCheckpoint->sent, 39 - 18);
    EXPECT_TRUE(s.jobHistory.empty());
}

TEST_F(MachineFaultTest, ADropLeavesTheCheckpointInTheQueueAndTheResumeSendsEachLineOnce) {
    const std::vector<std::string> program = programOf(2996);
    constexpr std::size_t kAnswered = 1500;
    startOn(program, [](std::size_t number, const std::string&) {
        return number <= kAnswered ? std::string("ok\r\n") : std::string();
    });
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 1500; }));
    // No time for the run-time estimate to catch up: the machine dropped off at once.
    responder.dropClient();
    finishJob();
    ASSERT_TRUE(state().jobCheckpoint);
    const std::int64_t from = state().jobCheckpoint->sent;
    EXPECT_GE(from, 1500 - 18);
    EXPECT_LE(from, 1500);
    EXPECT_GE(state().job->progress, (1500 - 18) * 100 / 3000 - 1);
    EXPECT_EQ(store->flash(),
              "The link to the machine was lost at line 1501. Reconnect, then resume the job.");
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->jobCheckpoint->sent, from);

    // The machine comes back; the resume sends the preamble, then each remaining line once.
    const std::size_t before = responder.lines().size();
    received = 0;
    reportsAfterEnd = 0;
    responder.onLine([this](const std::string&) {
        ++received;
        return std::string("ok\r\n");
    });
    reportRunUntil(preambleOf(program, from).size() + program.size() - from);
    session->installedLink = wifiTo(responder);
    runner->resumeInterrupted();
    finishRunningThenIdle();
    const std::vector<std::string> all = responder.lines();
    const std::vector<std::string> resumed(all.begin() + static_cast<std::ptrdiff_t>(before),
                                           all.end());
    const std::vector<std::string> preamble = preambleOf(program, from);
    ASSERT_EQ(resumed.size(), preamble.size() + program.size() - static_cast<std::size_t>(from));
    EXPECT_TRUE(std::equal(program.begin() + from, program.end(),
                           resumed.begin() + static_cast<std::ptrdiff_t>(preamble.size())));
    EXPECT_EQ(state().job->status, "done");
}

TEST_F(MachineFaultTest, AfterAResumeMessagesNameTheProgramsOwnLines) {
    const std::vector<std::string> program = programOf(996);
    open(program);
    const JobCheckpoint checkpoint = checkpointAt(500, 1000);
    store->edit([&checkpoint](AppState& s) { s.jobCheckpoint = checkpoint; });
    // Program line 600 raises the alarm.
    responder.onLine([&program](const std::string& line) {
        return line == program[599] ? std::string("ALARM:1\r\n") : std::string("ok\r\n");
    });
    session->installedLink = wifiTo(responder);
    runner->resumeInterrupted();
    finishJob();
    EXPECT_EQ(state().job->error, "GRBL ALARM:1 at line 600");
    EXPECT_EQ(responder.lines().back(), program[599]);
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_GE(state().jobCheckpoint->sent, 599 - 18);
    EXPECT_LE(state().jobCheckpoint->sent, 599);
}

TEST_F(MachineFaultTest, AResumeWaitsUntilTheMachineLeavesItsAlarm) {
    open(programOf(996));
    const JobCheckpoint checkpoint = checkpointAt(500, 1000);
    store->edit([&checkpoint](AppState& s) {
        s.jobCheckpoint = checkpoint;
        s.device.state = "Alarm";
    });
    session->installedLink = wifiTo(responder);
    runner->resumeInterrupted();
    executor.runReady();
    EXPECT_EQ(store->flash(), "The machine is in alarm. Unlock it or home it first, then resume.");
    EXPECT_FALSE(runner->jobTaskRunning());
    EXPECT_TRUE(responder.lines().empty());
    EXPECT_EQ(state().jobCheckpoint, checkpoint);

    store->edit([](AppState& s) { s.device.state = "Idle"; });
    responder.onLine([this](const std::string&) {
        ++received;
        return std::string("ok\r\n");
    });
    reportRunUntil(preambleOf(programOf(996), 500).size() + 500);
    runner->resumeInterrupted();
    finishRunningThenIdle();
    EXPECT_FALSE(responder.lines().empty());
    EXPECT_EQ(state().job->status, "done");
}

TEST_F(MachineFaultTest, AMachineThatStopsAnsweringEndsTheJobInterrupted) {
    startOn(programOf(996), [](std::size_t number, const std::string&) {
        return number <= 300 ? std::string("ok\r\n") : std::string();
    });
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 300; }));
    responder.onRealtime([](char) { return std::string(); });  // nothing more at all
    for (int i = 0; i < 60 && store->jobStreaming(); ++i) {
        executor.advance(400ms);
        executor.runUntil([this] { return !store->jobStreaming(); }, 50ms);
    }
    finishJob();
    const AppState& s = state();
    EXPECT_EQ(s.job->status, "error");
    EXPECT_EQ(s.job->error,
              "The machine stopped answering at line 301. Check it, reconnect and "
              "resume the job.");
    ASSERT_TRUE(s.jobCheckpoint);
    EXPECT_GE(s.jobCheckpoint->sent, 300 - 18);
    EXPECT_TRUE(runner->canResume());
    EXPECT_TRUE(consoleHas(s, "! machine stopped answering"));
}

TEST_F(MachineFaultTest, ACommentHoldingAFeedHoldReachesTheMachineWithoutIt) {
    std::vector<std::string> program = programOf(6);
    program[4] = "G1 X5 Y5 S500 F3000 (done!)";
    program[5] = "G1 X6 Y6 S500 F3000 ; hold? no";
    startOn(program, [](std::size_t, const std::string&) { return std::string("ok\r\n"); });
    finishRunningThenIdle();
    const std::vector<std::string> got = responder.lines();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[4], "G1 X5 Y5 S500 F3000");
    EXPECT_EQ(got[5], "G1 X6 Y6 S500 F3000");
    EXPECT_EQ(responder.realtimeBytes().find_first_of("!~"), std::string::npos);
    EXPECT_EQ(state().job->status, "done");
}

}  // namespace
}  // namespace pelkor::test
