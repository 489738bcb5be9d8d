// job_log_test.cpp - The job-status follow-up, the error sound and the job log file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/store_fixture.h"
#include "desktop/model/job/job_log.h"
#include "job/counting_sound.h"
#include "platform/files.h"

namespace pelkor {
namespace {

// Covers the path from a job status change to a line in the log file and an error sound. The free
// functions come first: one cleans the project name, one formats a record, one appends it to a
// file. JobLogWriter joins them: it follows the store's job, remembers the last status and the
// start time, and reads its settings through a callback. The writer tests drive it either through
// store edits, which need the executor to run, or by calling statusChanged directly.
std::string readLog(const std::filesystem::path& file) {
    return readFileLimited(file, 1 << 20);
}

TEST(JobLogProjectField, KeepsTheRecordOneLineOfFourFieldsThatNoSpreadsheetRuns) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    // A leading =, +, - or @ gets an apostrophe, and a field holding quotes is then wrapped with
    // its quotes doubled. So =HYPERLINK("x") first becomes '=HYPERLINK("x"), and the apostrophe
    // ends up inside the outer quotes. "\r\n" counts as one break and gives one blank, not two.
    const std::vector<Case> cases = {
        {"plain", "Coaster", "Coaster"},
        {"comma becomes a blank", "Box, large", "Box  large"},
        {"line breaks become blanks", "a\nb\r\nc\rd", "a b c d"},
        {"formula", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plus", "+1", "'+1"},
        {"minus", "-2", "'-2"},
        {"at", "@SUM(A1)", "'@SUM(A1)"},
        {"inner sign left alone", "a=b", "a=b"},
        {"quote", "12\" plate", "\"12\"\" plate\""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jobLogProjectField(c.input), c.expected);
    }
}

// The last 900 ms are cut off, not rounded up to second 08.
TEST(JobLogRecord, TimeInUtcToTheSecond) {
    // 2026-03-04T05:06:07.900Z
    EXPECT_EQ(jobLogRecord(1772600767900, "Box, large", "done", 125),
              "2026-03-04T05:06:07Z,Box  large,done,125\n");
}

class JobLogTest : public test::StoreTest {
  protected:
    JobLogTest() {
        // The store must be open before a project can be created in it; "Sketch" is the name a
        // record falls back on when there is no job.
        open();
        store->createProject("Sketch");
    }

    JobLogWriter& writer() {
        if (!writer_) {
            // Built on first use and then kept, so status and start time carry over between calls.
            // The callback reads the fixture's settings at the time of the call, which lets a test
            // change them midway.
            writer_ = std::make_unique<JobLogWriter>(*store, dataDir(), beep,
                                                     [this] { return settings; });
        }
        return *writer_;
    }
    // The store's job moves to `status`, and the follow-up sees it.
    void jobIs(const std::string& status, const std::string& project = "Box, large") {
        store->edit([&](AppState& s) {
            JobState job;
            job.projectName = project;
            job.status = status;
            s.job = job;
        });
        // Without this the edit would be stored, but the writer's follow-up would not have run
        // yet.
        executor.runReady();
    }
    std::filesystem::path log() const { return dataDir() / "JobLog.csv"; }

    test::CountingSound beep;
    JobLogSettings settings{true, true};
    // Declared after beep and settings and so destroyed before them, as its callback reads this
    // fixture.
    std::unique_ptr<JobLogWriter> writer_;
};

TEST_F(JobLogTest, APausedRunKeepsItsStartAndLogsOneRecordWithWholeSeconds) {
    writer().follow();
    jobIs("running");
    const double started = writer().jobStartedAtMs();
    EXPECT_EQ(started, clock.nowMs());
    clock.advance(60000);
    jobIs("paused");
    clock.advance(30000);
    jobIs("running");
    EXPECT_EQ(writer().jobStartedAtMs(), started);
    // The pause counts too: 60000 + 30000 + 35900 = 125900 ms, logged as 125 whole seconds.
    clock.advance(35900);
    jobIs("done");

    EXPECT_EQ(readLog(log()), "time,project,status,seconds\n" +
                                  jobLogRecord(clock.nowMs(), "Box, large", "done", 125));
    // The expectation above is itself built with jobLogRecord; this one spells the text out
    // independently.
    EXPECT_NE(readLog(log()).find(",Box  large,done,125\n"), std::string::npos);
    EXPECT_EQ(beep.plays, 0);  // "done" never sounds
}

TEST_F(JobLogTest, TheHeaderIsWrittenOnceAndLaterRecordsAreAppended) {
    writer().follow();
    jobIs("running", "One");
    jobIs("done", "One");
    jobIs("running", "Two");
    // 2500 ms are logged as 2 seconds, while the first run, with no time passing, gives 0.
    clock.advance(2500);
    jobIs("error", "Two");
    const std::string text = readLog(log());
    EXPECT_EQ(text.find("time,project,status,seconds\n"), 0u);
    // Searching from position 1 skips the header at the start, so a hit would be a second one.
    EXPECT_EQ(text.find("time,project", 1), std::string::npos);
    EXPECT_NE(text.find(",One,done,0\n"), std::string::npos);
    EXPECT_NE(text.find(",Two,error,2\n"), std::string::npos);
    EXPECT_EQ(beep.plays, 1);
}

TEST_F(JobLogTest, TheSameStatusTwiceLogsAndSoundsOnce) {
    writer().statusChanged("error");
    writer().statusChanged("error");
    EXPECT_EQ(beep.plays, 1);
    const std::string text = readLog(log());
    // Two line ends: the header and a single record.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(JobLogTest, ErrorSoundsWithTheLogOffAndWritesNothing) {
    settings = {false, true};
    writer().statusChanged("running");
    writer().statusChanged("error");
    EXPECT_EQ(beep.plays, 1);
    EXPECT_FALSE(std::filesystem::exists(log()));

    settings = {true, false};
    // Going back to "running" makes the next "error" a change again; a repeated status would be
    // ignored whatever the settings.
    writer().statusChanged("running");
    writer().statusChanged("error");
    EXPECT_EQ(beep.plays, 1);
    EXPECT_TRUE(std::filesystem::exists(log()));
}

TEST_F(JobLogTest, TheStatusAtTheStartIsFollowedAndEachValueOnlyOnce) {
    jobIs("error");  // before following
    writer().follow();
    // follow() alone is not enough here: the status already in the store is delivered when the
    // executor runs.
    executor.runReady();
    EXPECT_EQ(writer().lastStatus(), "error");
    EXPECT_EQ(beep.plays, 1);

    store->setFlash("unrelated");  // other changes deliver nothing new
    store->edit([](AppState& s) { s.consoleLog.push_back("x"); });
    executor.runReady();
    EXPECT_EQ(beep.plays, 1);

    // Removing the job clears the remembered status, so the same "error" afterwards is new and
    // sounds a second time.
    store->edit([](AppState& s) { s.job.reset(); });
    executor.runReady();
    EXPECT_EQ(writer().lastStatus(), std::nullopt);
    writer().follow();  // a second call subscribes nothing more
    jobIs("error");
    EXPECT_EQ(beep.plays, 2);
}

TEST_F(JobLogTest, WithoutAJobTheRecordNamesTheActiveProject) {
    writer().statusChanged("done");
    EXPECT_NE(readLog(log()).find(",Sketch,done,"), std::string::npos);
}

TEST(AppendJobLogRecord, AnExistingLogIsOnlyAppendedToAndOneThatCannotBeOpenedLosesNothing) {
    test::TempDir temp;
    const std::filesystem::path file = temp.path() / "JobLog.csv";
    writeFileAtomically(file, "kept line, written by an older build\n");
    // An existing file gets no header, even when its first line is not one.
    EXPECT_TRUE(appendJobLogRecord(file, "r1\n"));
    EXPECT_EQ(readLog(file), "kept line, written by an older build\nr1\n");

    // The log path itself is made a folder here, so it cannot be opened as a file and the append
    // has to report false.
    const std::filesystem::path folder = temp.path() / "taken" / "JobLog.csv";
    std::filesystem::create_directories(folder);
    writeFileAtomically(folder / "inside", "x");
    EXPECT_FALSE(appendJobLogRecord(folder, "r2\n"));
    EXPECT_EQ(readLog(folder / "inside"), "x");

    // The parent folder "new" does not exist yet; the append creates it and starts the file with
    // the header.
    const std::filesystem::path fresh = temp.path() / "new" / "JobLog.csv";
    EXPECT_TRUE(appendJobLogRecord(fresh, "r3\n"));
    EXPECT_EQ(readLog(fresh), "time,project,status,seconds\nr3\n");
}

}  // namespace
}  // namespace pelkor
