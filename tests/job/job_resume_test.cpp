// job_resume_test.cpp - Resuming an interrupted job: from its saved copy, from the imported
// program, a missing or finished program, the gates, and the project that is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/import/import_blob.h"
#include "gcode/check/program_check.h"
#include "gcode/check/sanitize_imported.h"
#include "job/cut_decision.h"
#include "job/resume_preamble.h"
#include "job/scripted_transport.h"
#include "job_fixture.h"
#include "model/device/device_profile.h"
#include "phone/model/device/job_monitor.h"
#include "phone/model/device/job_progress.h"
#include "phone/model/device/monitor_job_card.h"

namespace pelkor::test {
namespace {

class ResumeTest : public JobTest {
  protected:
    AppStore& openOnScripted(std::vector<std::string> imported = programOf(20)) {
        link = scripted;
        return open(std::move(imported));
    }
    void writeCopy(const std::vector<std::string>& lines, const std::string& ending = "\r\n") {
        std::filesystem::create_directories(jobFolder());
        std::ofstream out(jobFolder() / "resume_CDEF1234.gcode", std::ios::binary);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out << lines[i] << ending;
            if (i == 10) {
                out << ending << "  \t" << ending;  // blank lines are no program lines
            }
        }
    }
    void checkpointAt(std::int64_t sent, std::int64_t total) {
        JobCheckpoint checkpoint;
        checkpoint.projectId = "proj_ABCDEF1234";
        checkpoint.projectName = "Coaster";
        checkpoint.gcodeFileName = "resume_CDEF1234.gcode";
        checkpoint.sent = sent;
        checkpoint.total = total;
        checkpoint.materialName = "Oak 3mm";
        store->edit([&checkpoint](AppState& s) { s.jobCheckpoint = checkpoint; });
    }
    // Resumes and runs the stream up to its supervision; the program lines the machine got.
    std::vector<std::string> resumeAndStream() {
        runner->resumeInterrupted();
        EXPECT_TRUE(executor.runUntil(
            [this] { return runner->supervising() || !runner->jobTaskRunning(); }));
        std::vector<std::string> sent;
        for (const auto& call : scripted->calls()) {
            if (call.kind == "send") {
                sent.push_back(call.command);
            }
        }
        return sent;
    }
    // A resume of `program` from `sent` is refused by the bed check: nothing goes to the
    // machine and the checkpoint stays for another try.
    void expectBedRefusal(const std::vector<std::string>& program, std::int64_t sent) {
        writeCopy(program);
        checkpointAt(sent, static_cast<std::int64_t>(program.size()));
        const std::size_t before = scripted->calls().size();
        resumeAndStream();
        EXPECT_EQ(scripted->calls().size(), before);
        EXPECT_EQ(state().consoleLog.front(), "> gcode bed FAIL");
        EXPECT_TRUE(state().jobCheckpoint);
    }
    void stopAndFinish() {
        runner->requestStop();
        finishJob();
        executor.runUntil([this] { return store->flash() == "Job stopped"; });
    }

    std::shared_ptr<testing::ScriptedTransport> scripted =
        std::make_shared<testing::ScriptedTransport>();
};

TEST_F(ResumeTest, ResumesFromTheSavedCopyAfterRestoringTheProgramsState) {
    openOnScripted();
    writeCopy(programOf(996));
    checkpointAt(400, 1000);
    const std::vector<std::string> sent = resumeAndStream();
    // Line 400 is the 397th move: the machine goes back to the end of the one before, laser off.
    const std::vector<std::string> preamble = {"M5",      "G21",     "G90", "G0 X146.000 Y96.000",
                                               "M4 S500", "G1 F3000"};
    ASSERT_EQ(sent.size(), preamble.size() + 600);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 6), preamble);
    EXPECT_EQ(sent[6], programOf(996)[400]);
    EXPECT_EQ(sent.back(), "M5");
    EXPECT_TRUE(consoleHas(state(), "> resume job Coaster from line 401/1000"));
    EXPECT_EQ(state().job->transport, "wifi-tcp+resume");
    EXPECT_EQ(state().job->total, 1000);
    EXPECT_EQ(state().job->materialName, "Oak 3mm");
    EXPECT_TRUE(state().jobCheckpoint);  // kept while the resumed job runs
    EXPECT_EQ(runner->streamSent(), 1000);
    stopAndFinish();
}

TEST_F(ResumeTest, TheResumedJobSharesTheStoresProject) {
    // An imported program of a few hundred thousand lines is never copied on the main thread.
    openOnScripted(programOf(96));
    checkpointAt(50, 100);
    resumeAndStream();
    ASSERT_TRUE(store->jobProject());
    EXPECT_EQ(store->jobProject(), store->projects().front());
    stopAndFinish();
}

TEST_F(ResumeTest, TheImportedProgramStandsInForAMissingCopy) {
    openOnScripted(programOf(96));
    checkpointAt(50, 100);
    const std::vector<std::string> sent = resumeAndStream();
    ASSERT_EQ(sent.size(), 6u + 50u);
    EXPECT_EQ(sent[6], programOf(96)[50]);
    stopAndFinish();

    // A negative line in a stored checkpoint starts at the top, with nothing in front.
    checkpointAt(-5, 100);
    const std::size_t before = scripted->calls().size();
    resumeAndStream();
    const auto calls = scripted->calls();
    ASSERT_GT(calls.size(), before);
    EXPECT_EQ(calls[before].command, "G21");
    stopAndFinish();
}

TEST_F(ResumeTest, TheImportedProgramIsResumedAsItWasStreamedSanitized) {
    // Sanitizing drops the setting write and the program end and adds the laser-off line: the
    // checkpoint counts these lines, not the file's.
    std::vector<std::string> imported = programOf(20);
    imported.insert(imported.begin(), "$32=1");
    imported.back() = "M30";
    const std::vector<std::string> streamed = Gcode::sanitizeImported(imported);
    ASSERT_EQ(streamed.size(), imported.size() - 1);
    ASSERT_NE(streamed[10], imported[10]);
    openOnScripted(imported);
    checkpointAt(10, static_cast<std::int64_t>(streamed.size()));
    const std::vector<std::string> sent = resumeAndStream();
    std::vector<std::string> expected = resumePreamble(modalStateAt(streamed, 10));
    expected.insert(expected.end(), streamed.begin() + 10, streamed.end());
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(sent.back(), "M5");
    stopAndFinish();
}

TEST_F(ResumeTest, ACopyConvertedToInchesResumesWhileTheMachineIsInInches) {
    DeviceProfile profile = DeviceProfile::defaultsFor("v75");
    profile.imperial = true;
    ASSERT_TRUE(profile.save(kv, "v75"));
    openOnScripted();
    // 11.5 in is 292.1 mm: inside the 300 × 200 mm bed.
    std::vector<std::string> program = {"G20", "G90", "M4 S0"};
    for (int i = 0; i < 20; ++i) {
        program.push_back("G1 X" + std::to_string(11.5 - i * 0.1) + " Y7 S500 F118");
    }
    program.emplace_back("M5");
    writeCopy(program);
    checkpointAt(5, 24);
    const std::vector<std::string> sent = resumeAndStream();
    ASSERT_EQ(sent.size(), 6u + 19u);
    EXPECT_EQ(sent[1], "G20");
    EXPECT_EQ(sent[6], program[5]);
    stopAndFinish();

    // The same copy on a machine back in millimetres would run 25.4 times too large.
    profile.imperial = false;
    ASSERT_TRUE(profile.save(kv, "v75"));
    expectBedRefusal(program, 5);  // the stop took the copy along: written again
    EXPECT_EQ(state().messages.front().body,
              "The program switches to inch units (G20). Jobs must use millimetres.");
}

TEST_F(ResumeTest, AProgramThatCannotBeReadBackIsDiscarded) {
    openOnScripted();
    Project designed;
    designed.id = "proj_ABCDEF1234";
    designed.name = "Coaster";
    setProject(designed);  // drawn on the canvas: no imported program to fall back on
    checkpointAt(10, 100);
    std::vector<std::string> flashes;
    auto watch = store->changed().connect([this, &flashes](StoreChange) {
        if (store->flash() && (flashes.empty() || flashes.back() != *store->flash())) {
            flashes.push_back(*store->flash());
        }
    });
    resumeAndStream();
    EXPECT_EQ(flashes, (std::vector<std::string>{"Resume file missing \u2014 cannot recover",
                                                 "Interrupted job discarded"}));
    EXPECT_FALSE(state().jobCheckpoint);
    EXPECT_FALSE(state().job);
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(ResumeTest, ACheckpointCoveringTheWholeProgramIsCleared) {
    openOnScripted();
    writeCopy(programOf(96));
    checkpointAt(100, 100);
    resumeAndStream();
    EXPECT_EQ(store->flash(), "Job already complete");
    EXPECT_FALSE(state().jobCheckpoint);
    runner->waitForFileRemovals();
    EXPECT_FALSE(std::filesystem::exists(jobFolder() / "resume_CDEF1234.gcode"));
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(ResumeTest, EachGateSaysWhyAResumeCannotStart) {
    openOnScripted();
    runner->resumeInterrupted();
    EXPECT_EQ(store->flash(), "No interrupted job");

    writeCopy(programOf(96));
    checkpointAt(10, 100);
    scripted->setConnected(false);
    runner->resumeInterrupted();
    EXPECT_EQ(store->flash(), "Connect device first");
    scripted->setConnected(true);

    store->setJobStreaming(true);
    runner->resumeInterrupted();
    EXPECT_EQ(store->flash(), "Job already running");
    store->setJobStreaming(false);

    EXPECT_FALSE(runner->jobTaskRunning());
    EXPECT_TRUE(state().jobCheckpoint);
    EXPECT_TRUE(scripted->calls().empty());
}

TEST_F(ResumeTest, AProjectThatIsGoneIsCheckedAgainstTheMachinesWorkArea) {
    DeviceProfile profile = DeviceProfile::defaultsFor("v75");
    profile.width = 400;
    profile.height = 400;
    ASSERT_TRUE(profile.save(kv, "v75"));
    openOnScripted();
    Project other;
    other.id = "proj_OTHER";
    setProject(other);
    // Beyond the 300 × 200 mm a fixed placeholder bed would have, inside the machine's.
    std::vector<std::string> program = {"G21", "G90", "M4 S0"};
    for (int i = 0; i < 20; ++i) {
        program.push_back("G1 X" + std::to_string(350 - i) + " Y" + std::to_string(300 - i) +
                          " S500 F3000");
    }
    writeCopy(program);
    checkpointAt(5, 23);
    const std::vector<std::string> sent = resumeAndStream();
    EXPECT_FALSE(sent.empty());
    ASSERT_TRUE(store->jobProject());
    EXPECT_EQ(store->jobProject()->bedW, 400);
    EXPECT_EQ(store->jobProject()->bedH, 400);
    EXPECT_EQ(store->jobProject()->name, "Coaster");
    EXPECT_EQ(state().job->projectName, "Coaster");
    stopAndFinish();

    // A smaller machine refuses the program; the checkpoint stays for another try.
    profile.width = 200;
    ASSERT_TRUE(profile.save(kv, "v75"));
    expectBedRefusal(program, 5);  // the stop took the copy along: written again
}

// A resume refused at a gate or by the bed reports no run; one that streams reports one, before
// its first line.
TEST_F(ResumeTest, OnlyAResumeThatGoesToTheMachineReportsItsRun) {
    std::vector<std::string> told;
    hooks.outOfBedNotice = [&told](const std::string&) { told.emplace_back("refused"); };
    hooks.runBegins = [this, &told] {
        told.emplace_back(scripted->calls().empty() ? "runs" : "late");
    };
    openOnScripted();
    runner->resumeInterrupted();  // no checkpoint
    writeCopy(programOf(96));
    checkpointAt(10, 100);
    scripted->setConnected(false);
    runner->resumeInterrupted();
    scripted->setConnected(true);
    EXPECT_TRUE(told.empty());

    std::vector<std::string> offBed = programOf(96);
    offBed[50] = "G1 X350 Y10 S500 F3000";
    expectBedRefusal(offBed, 10);
    EXPECT_EQ(told, std::vector<std::string>{"refused"});

    told.clear();
    writeCopy(programOf(96));
    EXPECT_FALSE(resumeAndStream().empty());
    EXPECT_EQ(told, std::vector<std::string>{"runs"});
    stopAndFinish();
}

// What the monitor shows of the job now: its percent and the time it says is left.
struct MonitorReading {
    std::int64_t percent = 0;
    double remainingMs = 0;
    std::int64_t cardPercent = 0;  // the device card's and the laser panel's
};

// The phone's E-stop with nothing running resets the machine; the interrupted job it did not
// stop keeps its checkpoint and resumes after it.
TEST_F(ResumeTest, AStopWithNothingRunningKeepsTheInterruptedJob) {
    openOnScripted();
    writeCopy(programOf(996));
    checkpointAt(400, 1000);
    store->edit([](AppState& s) {
        s.job = JobState();
        s.job->projectId = "proj_ABCDEF1234";
        s.job->status = "error";
        s.job->error = "interrupted";
        s.job->sent = 400;
        s.job->total = 1000;
    });
    ASSERT_TRUE(runner->canResume());
    runner->requestStop();
    ASSERT_TRUE(executor.runUntil([this] { return !runner->stopping(); }));
    settleSaves();
    EXPECT_EQ(std::ranges::count(scripted->calls(), std::string("reset"),
                                 &testing::ScriptedTransport::Call::kind),
              1)
        << "the machine was still reset";
    ASSERT_TRUE(state().jobCheckpoint);
    EXPECT_EQ(state().jobCheckpoint->sent, 400);
    ASSERT_TRUE(storedState());
    EXPECT_TRUE(storedState()->jobCheckpoint) << "kept on disk too";
    EXPECT_TRUE(runner->canResume());
    const std::vector<std::string> sent = resumeAndStream();
    EXPECT_EQ(sent.back(), "M5");
    EXPECT_TRUE(consoleHas(state(), "> resume job Coaster from line 401/1000"));
    stopAndFinish();
}

// A job that ended interrupted waits to be resumed, its checkpoint at line 40 of 100: a backup's
// Replace would drop the checkpoint, so it is refused whenever the wait began (before the
// import, between the question and the answer, or while the library's copy is written), and
// told; nothing changes and no copy is left. Once the job is discarded the backup replaces.
TEST_F(ResumeTest, ABackupDoesNotReplaceTheLibraryWhileAnInterruptedJobWaits) {
    enum class Began { BeforeTheImport, BeforeTheAnswer, WhileTheCopyIsWritten };
    AppState backup;
    backup.settings.language = "en";
    backup.settings.wifiHost = "192.168.4.9";
    backup.projects = {test::projectNamed("From the backup", 5)};
    const ImportBlob blob{.name = "b.json", .ext = "json", .data = *encodeJsonText(backup)};
    const auto copies = [this] {
        std::vector<std::filesystem::path> found;
        std::error_code none;  // a data folder not made yet holds no copy
        for (const auto& entry : std::filesystem::directory_iterator(temp.path() / "data", none)) {
            if (entry.path().filename().string().starts_with("library-replaced-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    };
    for (const Began began :
         {Began::BeforeTheImport, Began::BeforeTheAnswer, Began::WhileTheCopyIsWritten}) {
        SCOPED_TRACE("begun at step " + std::to_string(static_cast<int>(began)));
        open();
        const auto interrupt = [this] {
            checkpointAt(40, 100);
            store->edit([](AppState& s) {
                s.job = JobState();
                s.job->projectId = "proj_ABCDEF1234";
                s.job->status = "error";
                s.job->error = "interrupted";
                s.job->sent = 40;
                s.job->total = 100;
            });
        };
        if (began == Began::BeforeTheImport) {
            interrupt();
        }
        EXPECT_FALSE(store->importFile(blob, false));
        if (began != Began::BeforeTheImport) {
            ASSERT_TRUE(store->backupToReplace());
            if (began == Began::BeforeTheAnswer) {
                interrupt();
            }
            store->answerBackupToReplace(true);
            if (began == Began::WhileTheCopyIsWritten) {
                interrupt();
            }
        }
        ASSERT_TRUE(executor.runUntil([this] { return store->flash().has_value(); }));
        EXPECT_TRUE(runner->canResume());
        EXPECT_EQ(store->flash(),
                  "Backup not imported: an interrupted job waits to be resumed; resume or discard "
                  "it under Device first, then import it again");
        EXPECT_EQ(state().consoleLog.front(),
                  "! backup not imported: an interrupted job waits to be resumed or discarded; "
                  "nothing was replaced");
        EXPECT_FALSE(store->backupToReplace());
        ASSERT_TRUE(state().jobCheckpoint);
        EXPECT_EQ(state().jobCheckpoint->sent, 40);
        ASSERT_TRUE(state().job);
        EXPECT_EQ(state().job->error, "interrupted");
        ASSERT_EQ(store->projects().size(), 1u);
        EXPECT_EQ(store->projects().front()->name, "Coaster");
        EXPECT_NE(state().settings.wifiHost, "192.168.4.9");
        // The copy written before the refusal goes, on a worker.
        EXPECT_TRUE(executor.runUntil([&copies] { return copies().empty(); }));

        if (began == Began::WhileTheCopyIsWritten) {
            // Discarded, the job no longer waits: the same backup replaces the library.
            runner->discardCheckpoint();
            EXPECT_FALSE(store->importFile(blob, false));
            store->answerBackupToReplace(true);
            ASSERT_TRUE(executor.runUntil(
                [this] { return store->projects().front()->name == "From the backup"; }));
            EXPECT_FALSE(state().jobCheckpoint);
            EXPECT_EQ(copies().size(), 1u);
        }
        store.reset();
        executor.runReady();
        kv.remove(kAppStateKey);
        std::filesystem::remove_all(temp.path() / "data");
    }
}

TEST_F(JobTest, AResumedJobsMonitorFollowsItsOwnLinesAndEstimate) {
    const std::vector<std::string> program = Gcode::sanitizeImported(programOf(996));
    ASSERT_EQ(program.size(), 1000u);
    open(program);
    JobCheckpoint checkpoint;
    checkpoint.projectId = "proj_ABCDEF1234";
    checkpoint.projectName = "Coaster";
    checkpoint.sent = 600;
    checkpoint.total = 1000;
    store->edit([&checkpoint](AppState& s) { s.jobCheckpoint = checkpoint; });
    runner->resumeInterrupted();
    // The simulated machine takes every line at once, then runs for the estimated time.
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));

    // The estimate is that of the lines the resume sent, not of the whole program or none.
    std::vector<std::string> sent = resumePreamble(modalStateAt(program, 600));
    sent.insert(sent.end(), program.begin() + 600, program.end());
    const std::int64_t estimateMs = Gcode::check(sent, kv).estimateMs;
    ASSERT_GT(estimateMs, 4000);
    EXPECT_EQ(store->jobEstimateMs(), estimateMs);
    EXPECT_LT(estimateMs, Gcode::check(program, kv).estimateMs * 6 / 10);

    JobMonitor monitor;
    auto reading = [&] {
        const MonitorFacts facts{state(),
                                 store->jobStreaming(),
                                 store->jobPreparing(),
                                 store->jobPrepareProgress(),
                                 store->sdUpload(),
                                 store->jobEstimateMs()};
        const MonitorJobCard card = monitorJobCard(monitor, facts, *state().job, nowMs(), false);
        const std::optional<double> left =
            clockRemainingMs(*state().job, card.clockTotalMs, nowMs());
        return MonitorReading{card.job.progress, left.value_or(-1),
                              jobProgressEstimate(*state().job, nowMs(), *store).percent};
    };
    // The share of the rest's time run so far, on top of the 60 % done before.
    auto expectedPercent = [&] {
        const double share = runner->activeMs() / static_cast<double>(estimateMs);
        return static_cast<std::int64_t>((600 + 400 * share) / 10);
    };
    auto remaining = [&] { return static_cast<double>(estimateMs) - runner->activeMs(); };

    const MonitorReading atStart = reading();
    EXPECT_GE(atStart.percent, 60);
    EXPECT_EQ(atStart.percent, expectedPercent());
    EXPECT_EQ(atStart.cardPercent, atStart.percent);
    EXPECT_NEAR(atStart.remainingMs, remaining(), 1.0);

    executor.advance(Millis(estimateMs / 2));
    const MonitorReading halfway = reading();
    EXPECT_GE(halfway.percent, 75);
    EXPECT_LT(halfway.percent, 90);
    EXPECT_EQ(halfway.percent, expectedPercent());
    EXPECT_EQ(halfway.cardPercent, halfway.percent);
    EXPECT_NEAR(halfway.remainingMs, remaining(), 1.0);
    EXPECT_EQ(state().job->status, "running") << "the rest of the job is still played";
    // The job's line follows the time too, and the checkpoint with it.
    EXPECT_GE(state().job->sent, 600 + 400 * (halfway.percent - 60) / 40 - 10);
    EXPECT_LE(state().job->sent, 600 + 400 * (halfway.percent - 60) / 40 + 10);
    EXPECT_EQ(state().jobCheckpoint->sent, state().job->sent);

    finishJob();
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(reading().percent, 100);
}

}  // namespace
}  // namespace pelkor::test
