// job_machine_faults_test.cpp - Jobs on a GRBL machine on loopback TCP that rejects lines, locks
// up in an alarm, drops the link, goes silent, or would act on bytes inside a comment.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "job/job_file_name.h"
#include "job/resume_preamble.h"
#include "job_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// Runs the real job runner over a loopback Wi-Fi link to a responder whose answers each test
// chooses, then checks the lines that arrived, the checkpoint, and the texts shown to the user. A
// test sets the responder's handlers, connects a link, opens the store and starts or resumes a
// job; the handlers count lines, and the count decides whether status reports say Run or Idle. An
// interrupted job leaves a checkpoint, from which a resume sends a preamble and then the remaining
// program lines. preambleOf computes that preamble, so tests know exactly how many lines to
// expect. programOf adds four lines to its moves, so 996 moves make 1000 lines.
std::vector<std::string> preambleOf(const std::vector<std::string>& program, std::int64_t from) {
    return resumePreamble(modalStateAt(program, from));
}

// The two counters belong to one link at a time. They tell the status handler when the program has
// arrived, so they must be set back to zero before another job or resume runs on the same fixture.
class MachineFaultTest : public JobTest {
  protected:
    // Streams `program` to the responder, which answers each program line with `reply(number,
    // line)` (1-based among the program lines it got on this link) and reports Run while lines
    // are still to come, Idle after.
    void startOn(std::vector<std::string> program,
                 std::function<std::string(std::size_t, const std::string&)> reply) {
        // The size is read here because the program is moved away below.
        const std::size_t total = program.size();
        // The card query is no program line, so it is answered without being counted; otherwise
        // the numbers given to `reply` would not match the program's. Its answer reports no card,
        // which leaves streaming as the route.
        responder.onLine([this, reply = std::move(reply)](const std::string& line) {
            if (line == "[ESP210]") {
                return std::string("No SD card [SD Free: 0 B]\r\nok\r\n");
            }
            return reply(++received, line);
        });
        // The handlers are in place before the link connects, and the link is set before open(),
        // because the fake session takes `link` at the moment the store makes it.
        reportRunUntil(total);
        link = wifiTo(responder);
        open(std::move(program));
        runner->start();
    }

    // Run while fewer than `total` lines came and for two reports after, Idle then.
    void reportRunUntil(std::size_t total) {
        // '?' is GRBL's status request. Other real-time bytes, such as a reset, get no answer.
        responder.onRealtime([this, total](char byte) {
            if (byte != '?') {
                return std::string();
            }
            // The second counter moves only once all lines have come, as || skips it before that.
            // Reports one and two after the end still say Run, and the third says Idle.
            const bool running = received.load() < total || ++reportsAfterEnd <= 2;
            return running ? std::string("<Run|MPos:0,0,0|FS:3000,500>\r\n")
                           : std::string(testing::GrblResponder::kIdleReport) + "\r\n";
        });
    }

    // Streams `program`, answering "error:20" to the lines for which `refused` holds, until the
    // machine drops off after line 500: the job ends interrupted.
    void dropAfterLine500(std::vector<std::string> program,
                          std::function<bool(std::size_t)> refused) {
        startOn(std::move(program),
                [refused = std::move(refused)](std::size_t number, const std::string&) {
                    // An empty reply leaves the line unanswered, so the count of sent lines cannot
                    // pass 500 before the link is dropped.
                    if (number > 500) {
                        return std::string();
                    }
                    return refused(number) ? std::string("error:20\r\n") : std::string("ok\r\n");
                });
        // A refused line is answered too and counts as sent, so 500 is reached even with refusals
        // among the lines.
        ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 500; }));
        responder.dropClient();
        finishJob();
    }

    // The machine comes back and takes every remaining line; the job resumes from its
    // checkpoint.
    void resumeOnAMachineTakingEveryLine(const std::vector<std::string>& program) {
        // Read before the resume starts, since the running job moves the checkpoint on.
        const std::int64_t from = state().jobCheckpoint->sent;
        received = 0;
        reportsAfterEnd = 0;
        responder.onLine([this](const std::string&) {
            ++received;
            return std::string("ok\r\n");
        });
        // The machine must report Run until the preamble and the rest of the program have come.
        // From a checkpoint at 490 of 1000 lines that is the preamble plus 510.
        reportRunUntil(preambleOf(program, from).size() + program.size() - from);
        // The session already exists, so the new link goes straight into it; setting `link` would
        // only reach a session made later.
        session->installedLink = wifiTo(responder);
        runner->resumeInterrupted();
    }

    // An interrupted job of the test project, resumable from its imported program.
    static JobCheckpoint checkpointAt(std::int64_t sent, std::int64_t total) {
        JobCheckpoint checkpoint;
        // The same id that coasterProject gives, so that the resume finds its program in the
        // store.
        checkpoint.projectId = "proj_ABCDEF1234";
        checkpoint.projectName = "Coaster";
        checkpoint.sent = sent;
        checkpoint.total = total;
        return checkpoint;
    }

    testing::GrblResponder responder;
    std::atomic<std::size_t> received{0};
    std::atomic<int> reportsAfterEnd{0};
};

// error:20 refuses one line without stopping the stream, so the job runs to its end and must
// report what it lost.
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
    // The job itself still counts as "done", with the refusals in its error text; the history
    // entry is where the status "rejected" appears.
    EXPECT_EQ(s.job->status, "done");
    EXPECT_EQ(s.job->error, told);
    EXPECT_EQ(store->flash(), told);
    EXPECT_EQ(s.messages.front().title, "Job ended with rejected lines");
    EXPECT_EQ(s.messages.front().body, "Coaster: " + told);
    EXPECT_EQ(s.consoleLog.front(), "> job finished \u00b7 100 lines, 2 rejected");
    ASSERT_EQ(s.jobHistory.size(), 1u);
    EXPECT_EQ(s.jobHistory.front().status, "rejected");
    // Refused lines do not count as progress: 98 of 100 were accepted.
    EXPECT_EQ(s.jobHistory.front().progress, 98);
}

// The refused lines lie below the checkpoint, so the resume does not send them again and they must
// stay in the count until the final report.
TEST_F(MachineFaultTest, RejectionsBeforeADropAreToldWhenTheResumedJobEnds) {
    const std::vector<std::string> program = programOf(996);
    // Lines 10 to 38 are refused, then the machine drops off after line 500.
    dropAfterLine500(program, [](std::size_t number) { return number >= 10 && number <= 38; });
    const std::string told =
        "The machine rejected 29 lines; the first was line 10: " + program[9] + " (error:20)";
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->rejectedLines, 29);
    EXPECT_EQ(state().jobCheckpoint->firstRejectedLine, 10);
    // The interrupted ending tells them too, and they are stored with the checkpoint.
    EXPECT_NE(store->flash()->find(told), std::string::npos) << *store->flash();
    EXPECT_NE(state().messages.front().body.find(told), std::string::npos);
    // storedState() reads the database, so the pending save has to land first.
    ASSERT_TRUE(executor.runUntil([this] { return !store->savePending(); }));
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->jobCheckpoint->rejectedLines, 29);

    resumeOnAMachineTakingEveryLine(program);
    finishRunningThenIdle();
    const AppState& s = state();
    EXPECT_EQ(s.job->status, "done");
    EXPECT_EQ(s.job->error, told);
    EXPECT_EQ(store->flash(), told);
    EXPECT_EQ(s.messages.front().title, "Job ended with rejected lines");
    EXPECT_EQ(s.messages.front().body, "Coaster (resumed): " + told);
    // The interruption added no history entry of its own; the one entry belongs to the resumed
    // ending.
    ASSERT_EQ(s.jobHistory.size(), 1u);
    EXPECT_EQ(s.jobHistory.front().status, "rejected");
    // 971 of 1000 lines were accepted, which gives 97 percent.
    EXPECT_EQ(s.jobHistory.front().progress, 97);
}

// The checkpoint trails the last answered line, so a resume repeats a few lines. A refusal among
// those is judged afresh by its second answer: 30 refusals before the drop become 29.
TEST_F(MachineFaultTest, ARejectedLineThatTheResumeSendsAgainNoLongerCounts) {
    const std::vector<std::string> program = programOf(996);
    // Lines 10 to 38 are refused, and line 495, a few lines before the drop.
    dropAfterLine500(program, [](std::size_t number) {
        return (number >= 10 && number <= 38) || number == 495;
    });
    ASSERT_TRUE(state().jobCheckpoint);
    // The case depends on this: with a checkpoint at 495 or later, the refused line would not be
    // repeated and its refusal would rightly stay.
    ASSERT_LT(state().jobCheckpoint->sent, 495) << "line 495 is sent again by the resume";
    EXPECT_EQ(state().jobCheckpoint->rejectedLines, 30);

    // The machine takes line 495 this time.
    resumeOnAMachineTakingEveryLine(program);
    finishRunningThenIdle();
    const std::string told =
        "The machine rejected 29 lines; the first was line 10: " + program[9] + " (error:20)";
    EXPECT_EQ(runner->rejectedLines(), 29);
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().job->error, told);
    // The 1000 lines are those of the whole program, not those sent over the second link.
    EXPECT_EQ(state().consoleLog.front(),
              "> job finished (resumed) \u00b7 1000 lines, 29 rejected");
}

// Here the runner that saw the refusals is gone. The new one has only the stored state from which
// to learn that one of the 30 lies beyond the checkpoint.
TEST_F(MachineFaultTest, ARejectionTheResumeSendsAgainAfterARestartNoLongerCounts) {
    const std::vector<std::string> program = programOf(996);
    // Lines 10 to 38 are refused, and line 495, a few lines before the drop.
    dropAfterLine500(program, [](std::size_t number) {
        return (number >= 10 && number <= 38) || number == 495;
    });
    ASSERT_TRUE(state().jobCheckpoint);
    ASSERT_LT(state().jobCheckpoint->sent, 495) << "line 495 is sent again by the resume";
    // The checkpoint must be in the database before the store goes, since the next store reads it
    // from there.
    settleSaves();
    store.reset();  // the program ends, or crashes, and starts again
    executor.runReady();
    // open() installs the project again but leaves the checkpoint alone, so what follows was
    // loaded from the database, which outlives the store.
    open(program);
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->rejectedLines, 30);

    // The machine takes line 495 this time.
    resumeOnAMachineTakingEveryLine(program);
    finishRunningThenIdle();
    EXPECT_EQ(runner->rejectedLines(), 29);
    EXPECT_EQ(state().job->error, "The machine rejected 29 lines; the first was line 10: " +
                                      program[9] + " (error:20)");
    EXPECT_EQ(state().consoleLog.front(),
              "> job finished (resumed) \u00b7 1000 lines, 29 rejected");
}

// Both kinds of press must be refused while the first resume is still preparing, and that resume
// must then run as if nothing had been pressed.
TEST_F(MachineFaultTest, APressWhileAResumeReadsItsProgramPutsNoSecondProgramOnTheLink) {
    const std::vector<std::string> program = programOf(996);
    open(program);
    session->installedLink = wifiTo(responder);
    std::vector<std::string> expected = preambleOf(program, 500);
    expected.insert(expected.end(), program.begin() + 500, program.end());
    struct Case {
        std::string name;
        std::function<void()> press;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"a second resume", [this] { runner->resumeInterrupted(); }, "Job already running"},
        {"a start", [this] { runner->start(); }, "Still preparing\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JobCheckpoint checkpoint = checkpointAt(500, 1000);
        // Both rounds use the same store, so the finished job of the round before is cleared and a
        // fresh checkpoint put in.
        store->edit([&checkpoint](AppState& s) {
            s.job.reset();
            s.jobCheckpoint = checkpoint;
        });
        received = 0;
        reportsAfterEnd = 0;
        responder.onLine([this](const std::string&) {
            ++received;
            return std::string("ok\r\n");
        });
        reportRunUntil(expected.size());
        // The responder keeps the lines of earlier rounds; this mark separates them from the ones
        // to come.
        const std::size_t before = responder.lines().size();
        runner->resumeInterrupted();
        // Pressed while the resume reads its program back on a worker.
        c.press();
        // Checked before the executor runs again, because the end of the job replaces this text.
        EXPECT_EQ(store->flash(), c.refusal);
        finishRunningThenIdle();
        const std::vector<std::string> all = responder.lines();
        // Comparing the whole sequence catches a second preamble, a repeated line and two programs
        // mixed together alike.
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            expected);
        EXPECT_EQ(state().job->status, "done");
        EXPECT_FALSE(store->jobPreparing());
    }
}

TEST_F(MachineFaultTest, AMachineThatRestartsMidJobEndsItInterruptedAtOnce) {
    const std::vector<std::string> program = programOf(996);
    // A reset without an alarm: the banner where line 300's "ok" was due, normal answers after.
    startOn(program, [](std::size_t number, const std::string&) {
        return number == 300 ? std::string("Grbl 1.1h ['$' for help]\r\n") : std::string("ok\r\n");
    });
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Builds with a sanitizer run far slower, so they get a wider limit.
    constexpr auto kWithin = 20s;
#else
    constexpr auto kWithin = 1s;
#endif
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 299; }));
    // Measured in real time: the executor's virtual time is not advanced here, so the job has to
    // end because of the banner and not because a time limit ran out.
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(executor.runUntil([this] { return !store->jobStreaming(); }, kWithin));
    EXPECT_LT(std::chrono::steady_clock::now() - began, kWithin);
    finishJob();

    const AppState& s = state();
    const std::string told =
        "The machine restarted at line 300 and lost the job. Check the workpiece, then resume "
        "the job.";
    EXPECT_EQ(responder.lines().back(), program[299]) << "nothing after the lost line";
    EXPECT_EQ(s.job->status, "error");
    EXPECT_EQ(s.job->error, told);
    EXPECT_EQ(store->flash(), told);
    EXPECT_EQ(s.messages.front().title, "Job interrupted");
    EXPECT_TRUE(consoleHas(s, "! job error: Machine restarted: Grbl 1.1h ['$' for help]"));
    ASSERT_TRUE(s.jobCheckpoint);
    EXPECT_LE(s.jobCheckpoint->sent, 299);
    EXPECT_TRUE(runner->canResume());
    // An interrupted job gets no history entry while it can still be resumed.
    EXPECT_TRUE(s.jobHistory.empty());
}

TEST_F(MachineFaultTest, ARejectionTheResumeClearsLeavesAPlainSuccess) {
    const std::vector<std::string> program = programOf(996);
    dropAfterLine500(program, [](std::size_t number) { return number == 497; });
    ASSERT_TRUE(state().jobCheckpoint);
    const std::int64_t from = state().jobCheckpoint->sent;
    ASSERT_LT(from, 497);
    resumeOnAMachineTakingEveryLine(program);
    // The checkpoint no longer holds it, should the resumed job be interrupted too.
    ASSERT_TRUE(executor.runUntil([this, from] { return runner->streamSent() > from + 50; }));
    // Looked at while the job still streams, since the checkpoint is needed only until its end.
    EXPECT_EQ(runner->rejectedLines(), 0);
    ASSERT_TRUE(state().jobCheckpoint);
    // With no refusals left the field is empty, not zero.
    EXPECT_FALSE(state().jobCheckpoint->rejectedLines);
    finishRunningThenIdle();
    EXPECT_EQ(state().job->status, "done");
    // The error has to be unset as well, or the job would still read as one that lost lines.
    EXPECT_FALSE(state().job->error);
    EXPECT_EQ(store->flash(), "Job done");
}

// The count and its console line must reach watchers in the same change, so that none of them sees
// a new count without the line that explains it.
TEST_F(MachineFaultTest, EachRejectionIsOneNotification) {
    const std::vector<std::string> program = programOf(96);
    // Each notification that shows a new count of rejections already shows its console line.
    std::vector<std::string> missing;
    // The highest count seen so far; changes that do not raise it are ignored.
    std::int64_t seen = 0;
    startOn(program, [](std::size_t number, const std::string&) {
        return number % 10 == 0 ? std::string("error:20\r\n") : std::string("ok\r\n");
    });
    Connection watch = store->changed().connect([&](StoreChange) {
        const std::optional<JobCheckpoint>& checkpoint = state().jobCheckpoint;
        // The field is empty until the first refusal, which counts as zero here.
        const std::int64_t count = checkpoint ? checkpoint->rejectedLines.value_or(0) : 0;
        if (count <= seen) {
            return;
        }
        seen = count;
        // The console log holds its newest line first.
        const std::string& newest = state().consoleLog.front();
        if (newest.rfind("! line ", 0) != 0) {
            missing.push_back(std::to_string(count) + ": " + newest);
        }
    });
    finishRunningThenIdle();
    EXPECT_EQ(runner->rejectedLines(), 10);
    EXPECT_EQ(seen, 10);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(missing.empty()) << missing.front();
}

// Two sentences are joined here, the alarm and the refusal. English puts a full stop and a space
// between them; Japanese uses its own full stop with no space and full-width brackets.
TEST_F(MachineFaultTest, TheRejectionsFollowTheSentenceBeforeInEachLanguage) {
    struct Case {
        std::string language;
        std::string flash;
    };
    const std::vector<std::string> program = programOf(96);
    const std::vector<Case> cases = {
        {"en",
         "GRBL ALARM:1 at line 50. The machine rejected line 9: " + program[8] + " (error:20)"},
        {"ja",
         "GRBL ALARM:1 at line 50\u3002\u30de\u30b7\u30f3\u304c 9 \u884c\u76ee\u3092\u62d2"
         "\u5426\u3057\u307e\u3057\u305f\uff1a" +
             program[8] + "\uff08error:20\uff09"},
    };
    // The handler picks lines by their text, not by a count, so it serves both rounds without a
    // reset. The 96 moves all differ, so each text matches one line.
    responder.onLine([&program](const std::string& line) {
        if (line == program[8]) {
            return std::string("error:20\r\n");
        }
        return std::string(line == program[49] ? "ALARM:1\r\n" : "ok\r\n");
    });
    link = wifiTo(responder);
    open(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Puts away the job that the round before left in error; the first round has none yet.
        runner->dismissJob();
        store->edit([&c](AppState& st) { st.settings.language = c.language; });
        runner->start();
        finishJob();
        EXPECT_EQ(store->flash(), c.flash);
    }
}

TEST_F(MachineFaultTest, JunkBeforeAnOkPassesAtOnce) {
    // A status report cut short before the "ok"; a bare "ok" that a report followed; plain
    // text, a report that lost its "<" and 3 MB of text before an "ok" or an "error:N".
    const std::vector<std::string> program = programOf(16);
    startOn(program, [](std::size_t number, const std::string&) {
        switch (number) {
            case 3:
                return std::string("xyzok\r\n");
            case 11:
                return std::string("MPos:0.000,0ok\r\n");
            case 12:
                // 3 << 20 is 3,145,728 characters ahead of the "ok", all of it in one line.
                return std::string(3 << 20, 'x') + "ok\r\n";
            case 14:
                return std::string("garbage error:20\r\n");
            case 5:
                return std::string("<Idle|MPos:0.000,0ok\r\n");
            case 7:
                // Here the junk comes after the reply: the report follows the "ok" with no line
                // end between them.
                return std::string("ok<Run|MPos:1.000,2.000,0.000|FS:3000,500>\r\n");
            case 9:
                return std::string("[MSG:Reset to conterror:20\r\n");
            default:
                return std::string("ok\r\n");
        }
    });
    // A line held behind junk waits 180 s for its reply: the stream never gets through in
    // the minute this guard waits.
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 20; }, 60s));
    finishRunningThenIdle();
    EXPECT_EQ(state().job->status, "done");
    // Exactly two: no junk was taken for a refusal, and neither real refusal was lost in it.
    EXPECT_EQ(runner->rejectedLines(), 2);
    EXPECT_TRUE(consoleHas(state(), "! line 9 rejected: " + program[8] + " \u2192 error:20"));
    EXPECT_TRUE(consoleHas(state(), "! line 14 rejected: " + program[13] + " \u2192 error:20"));
}

// A reset that waited its turn on the main thread would come late whenever that thread is busy, so
// the stop has to send it by another way.
TEST_F(MachineFaultTest, StopsResetLeavesBeforeTheMainThreadRunsAgain) {
    startOn(programOf(2996), [](std::size_t, const std::string&) { return std::string("ok\r\n"); });
    ASSERT_TRUE(executor.runUntil([this] { return runner->streamSent() >= 200; }));
    runner->requestStop();
    // Nothing more runs on the main thread, yet the machine gets its reset.
    bool reset = false;
    // Up to 500 waits of 10 ms, 5 s in all, during which the executor is not run.
    for (int i = 0; i < 500 && !reset; ++i) {
        // 0x18 is Ctrl-X, GRBL's soft reset.
        reset = responder.realtimeBytes().find('\x18') != std::string::npos;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(reset);
    finishJob();
    EXPECT_EQ(state().job->error, "stopped");
    // A stop is final, unlike a drop: it leaves no checkpoint and so nothing to resume.
    EXPECT_FALSE(state().jobCheckpoint);
    // Files are removed off the main thread, so the check has to wait for that.
    runner->waitForFileRemovals();
    EXPECT_FALSE(std::filesystem::exists(jobFolder() / resumeFileName("proj_ABCDEF1234")));
}

// error:9 means that GRBL is locked and refuses G-code. Unlike error:20 it would meet each
// following line too, so the job ends at the first one.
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
    // With 1500 lines answered, the checkpoint must lie between 1482 and 1500.
    EXPECT_GE(from, 1500 - 18);
    EXPECT_LE(from, 1500);
    // In whole numbers 1482 * 100 / 3000 is 49, so at least 48 percent must be shown.
    EXPECT_GE(state().job->progress, (1500 - 18) * 100 / 3000 - 1);
    EXPECT_EQ(store->flash(),
              "The link to the machine was lost at line 1501. Reconnect, then resume the job.");
    // The database must hold the same checkpoint, or a restart would resume from another line.
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->jobCheckpoint->sent, from);

    // The machine comes back; the resume sends the preamble, then each remaining line once.
    const std::size_t before = responder.lines().size();
    resumeOnAMachineTakingEveryLine(program);
    finishRunningThenIdle();
    const std::vector<std::string> all = responder.lines();
    const std::vector<std::string> resumed(all.begin() + static_cast<std::ptrdiff_t>(before),
                                           all.end());
    const std::vector<std::string> preamble = preambleOf(program, from);
    // The size leaves no room for a repeated or additional line, and the comparison after it
    // checks the order.
    ASSERT_EQ(resumed.size(), preamble.size() + program.size() - static_cast<std::size_t>(from));
    EXPECT_TRUE(std::equal(program.begin() + from, program.end(),
                           resumed.begin() + static_cast<std::ptrdiff_t>(preamble.size())));
    EXPECT_EQ(state().job->status, "done");
}

TEST_F(MachineFaultTest, AfterAResumeMessagesNameTheProgramsOwnLines) {
    const std::vector<std::string> program = programOf(996);
    open(program);
    const JobCheckpoint checkpoint = checkpointAt(500, 1000);
    // The checkpoint is put in by hand, so no first run is needed to produce an interruption.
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

// The refusal comes before anything is sent and keeps the checkpoint as it was, so the same resume
// works once the alarm is gone.
TEST_F(MachineFaultTest, AResumeWaitsUntilTheMachineLeavesItsAlarm) {
    open(programOf(996));
    const JobCheckpoint checkpoint = checkpointAt(500, 1000);
    store->edit([&checkpoint](AppState& s) {
        s.jobCheckpoint = checkpoint;
        s.device.state = "Alarm";
    });
    session->installedLink = wifiTo(responder);
    runner->resumeInterrupted();
    // Lets queued work run, so that the empty list of lines below shows that nothing was sent and
    // not merely that nothing was sent yet.
    executor.runReady();
    EXPECT_EQ(store->flash(), "The machine is in alarm. Unlock it or home it first, then resume.");
    EXPECT_FALSE(runner->jobTaskRunning());
    EXPECT_TRUE(responder.lines().empty());
    EXPECT_EQ(state().jobCheckpoint, checkpoint);

    // Stands for the unlock: the fixture writes the state that a status report would bring.
    store->edit([](AppState& s) { s.device.state = "Idle"; });
    responder.onLine([this](const std::string&) {
        ++received;
        return std::string("ok\r\n");
    });
    // The preamble and the 500 lines after the checkpoint.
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
    // Status requests go unanswered as well: a machine that still reports may only be slow with a
    // long move.
    responder.onRealtime([](char) { return std::string(); });  // nothing more at all
    // At most 60 steps of 400 ms, 24 s of virtual time. After each step the runner gets up to 50
    // ms of real time to notice the silence and end the stream.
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
    // At most 18 lines behind the 300 that were answered.
    EXPECT_GE(s.jobCheckpoint->sent, 300 - 18);
    EXPECT_TRUE(runner->canResume());
    EXPECT_TRUE(consoleHas(s, "! machine stopped answering"));
}

// GRBL acts on '!', '~' and '?' wherever they stand in the stream, even inside a comment: the "!"
// in "(done!)" would halt the machine. Comments of both kinds are therefore cut off before a line
// goes out.
TEST_F(MachineFaultTest, ACommentHoldingAFeedHoldReachesTheMachineWithoutIt) {
    std::vector<std::string> program = programOf(6);
    program[4] = "G1 X5 Y5 S500 F3000 (done!)";
    program[5] = "G1 X6 Y6 S500 F3000 ; hold? no";
    startOn(program, [](std::size_t, const std::string&) { return std::string("ok\r\n"); });
    finishRunningThenIdle();
    const std::vector<std::string> got = responder.lines();
    // Three lines of setup, six moves and M5: a line that loses its comment is still sent.
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got[4], "G1 X5 Y5 S500 F3000");
    EXPECT_EQ(got[5], "G1 X6 Y6 S500 F3000");
    // '?' is left out of this search because the status requests send it anyway.
    EXPECT_EQ(responder.realtimeBytes().find_first_of("!~"), std::string::npos);
    EXPECT_EQ(state().job->status, "done");
}

}  // namespace
}  // namespace pelkor::test
