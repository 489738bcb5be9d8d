// job_start_test.cpp - Starting a job: the gates, the snapshot, preparation, checks and bounds.
#include <gtest/gtest.h>

#include <future>

#include "job/job_file_name.h"
#include "job_fixture.h"
#include "model/device/device_profile.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

// Each case breaks one condition of a job that could otherwise start, then expects start() to
// refuse it. The gates answer inside start() itself, so the flash is read straight after the call,
// without running the executor.
TEST_F(JobTest, EachGateSaysWhyAJobCannotStart) {
    struct Case {
        const char* name;
        std::function<void(JobTest&)> setUp;
        const char* flash;
        const char* messageTitle;  // nullptr: no message
        const char* messageBody;
    } cases[] = {
        {"preparing", [](JobTest& t) { t.store->setJobPreparing(true); }, "Still preparing\u2026",
         nullptr, nullptr},
        {"streaming", [](JobTest& t) { t.store->setJobStreaming(true); }, "Job already running",
         nullptr, nullptr},
        {"no project", [](JobTest& t) { t.store->editProjects([](ProjectList& l) { l.clear(); }); },
         "No project", nullptr, nullptr},
        {"cut selected matches nothing",
         [](JobTest& t) {
             Project p;
             p.elements = {rectAt("a", 10, 10)};
             t.setProject(p);
             // The filter names an id the project does not have, so its one visible element drops
             // out and the start sees an empty project, just as it does in the hidden-element case
             // below.
             t.store->setJobOnlyIds(std::set<std::string>{"other"});
         },
         "Add objects first", "Empty project", "Add objects before starting"},
        {"only hidden elements",
         [](JobTest& t) {
             Project p;
             p.elements = {rectAt("a", 10, 10)};
             p.elements[0].visible = false;
             t.setProject(p);
         },
         "Add objects first", "Empty project", "Add objects before starting"},
        {"no link", [](JobTest& t) { t.session->installedLink = nullptr; }, "Connect device first",
         "No device", "Connect Wi\u2011Fi or Simulator first"},
        {"link down", [](JobTest& t) { t.simulator->setConnected(false); }, "Connect device first",
         "No device", "Connect Wi\u2011Fi or Simulator first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is dropped before reopening so that a flag set by one case, such as preparing
        // or streaming, cannot trip a gate in the next one and hide the reason under test.
        store.reset();
        open();
        c.setUp(*this);
        // The count is taken after setUp, so only a message added by start() itself counts.
        const std::size_t messages = state().messages.size();
        runner->start();
        EXPECT_EQ(store->flash(), c.flash);
        EXPECT_FALSE(runner->jobTaskRunning());
        EXPECT_FALSE(state().job);
        if (c.messageTitle == nullptr) {
            EXPECT_EQ(state().messages.size(), messages);
            // Skipping the rest also leaves out the check on jobPreparing at the end of the loop,
            // which the "preparing" case could not meet because its setUp turns that flag on.
            continue;
        }
        ASSERT_EQ(state().messages.size(), messages + 1);
        // New messages go to the front of the list, so front() is the one this start added.
        EXPECT_EQ(state().messages.front().title, c.messageTitle);
        EXPECT_EQ(state().messages.front().body, c.messageBody);
        EXPECT_EQ(state().messages.front().type, "warn");
        EXPECT_FALSE(store->jobPreparing());
    }
}

// A job shift that returns false ends the start with no flash of its own. The hook has to be asked
// exactly once, and no preparing flag or job task may be left behind.
TEST_F(JobTest, ARefusingJobShiftEndsTheStartSilently) {
    open();
    Project p;
    p.elements = {rectAt("a", 10, 10)};
    setProject(p);
    int calls = 0;
    store->setJobShift([&calls](Project&) {
        ++calls;
        return false;
    });
    // The marker text shows up any flash: had start() written one, even briefly as its last word,
    // "before" would be gone.
    store->setFlash("before");
    runner->start();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(store->flash(), "before");
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_FALSE(runner->jobTaskRunning());
}

// No project is set here, so the opened program is what runs. The id filter matches nothing and
// the shift returns false; either would end a project's start, so reaching "done" shows that
// neither was consulted.
TEST_F(JobTest, ImportedGcodeRunsWithoutSelectionFilterOrShift) {
    open();
    store->setJobOnlyIds(std::set<std::string>{"nothing"});
    store->setJobShift([](Project&) { return false; });
    runner->start();
    EXPECT_TRUE(store->jobPreparing());
    // start() sets 0.05 before it returns, ahead of the first ticker step, so the screen shows
    // some progress at once.
    EXPECT_EQ(store->jobPrepareProgress(), 0.05);
    EXPECT_EQ(store->flash(), "Preparing job\u2026");
    finishJob();
    ASSERT_TRUE(state().job);
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(state().job->total, 24);
}

TEST_F(JobTest, TheSnapshotNamesTheMaterialAndItsParameters) {
    open();
    startAndFinish();
    ASSERT_TRUE(state().job);
    EXPECT_EQ(state().job->materialName, "Oak 3mm");
    EXPECT_EQ(state().job->materialPresetId, "oak-3mm");
    EXPECT_EQ(state().job->params, (ProcessParams{55, 1800, 1, true, true, "engrave"}));
    EXPECT_EQ(state().jobHistory.front().material, "Oak 3mm");

    // Custom parameters take precedence over the chosen preset: both the label and the numbers in
    // the second snapshot must change, although the material selection is left alone.
    store->edit(
        [](AppState& s) { s.customParams = ProcessParams{30, 600, 2, false, false, "engrave"}; });
    startAndFinish();
    EXPECT_EQ(state().job->materialName, "Custom \u00b7 engrave");
    EXPECT_EQ(state().job->params, (ProcessParams{30, 600, 2, false, false, "engrave"}));
}

TEST_F(JobTest, APhotoSnapshotSaysSoUnlessItsPictureIsMissing) {
    std::promise<void> release;
    // The hook is stored as a copyable std::function, so the lambda needs a shared_future; a plain
    // future cannot be copied. It also lets the second start wait on the same release, which by
    // then returns at once.
    std::shared_future<void> released = release.get_future().share();
    hooks.program = [released](const StartSnap&, const KeyValueStore&) {
        released.wait();
        // Both lines are blank, so nothing is left to send and each start ends in a failure text.
        // Which text appears depends on whether the image has a source.
        return std::vector<std::string>{"", " "};
    };
    open();
    Project p;
    DesignElement image = rectAt("img", 10, 10);
    image.type = "image";
    image.src = "";
    p.elements = {image};
    setProject(p);
    runner->start();
    EXPECT_EQ(store->flash(), "Preparing job\u2026");
    release.set_value();
    finishJob();
    EXPECT_EQ(store->flash(), "Empty G-code");

    p.elements[0].src = "/nowhere/photo.jpg";
    setProject(p);
    runner->start();
    EXPECT_EQ(store->flash(), "Preparing photo job\u2026");
    finishJob();
    EXPECT_EQ(store->flash(), "Photo G-code failed \u2014 check image file");
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_EQ(store->jobPrepareProgress(), 0);
}

TEST_F(JobTest, ThePreparationTickerClimbsEvery100MsUpTo92Percent) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    hooks.program = [released](const StartSnap&, const KeyValueStore&) {
        released.wait();
        return programOf(4);
    };
    open();
    runner->start();
    EXPECT_EQ(store->jobPrepareProgress(), 0.05);
    // The first step runs without any time passing, so seen[0] is already 0.09. The 24 advances
    // that follow bring the list to 25 values.
    executor.runReady();
    std::vector<double> seen = {store->jobPrepareProgress()};
    for (int i = 0; i < 24; ++i) {
        executor.advance(100ms);
        seen.push_back(store->jobPrepareProgress());
    }
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_NEAR(seen[0], 0.09, 1e-9);
    EXPECT_NEAR(seen[1], 0.13, 1e-9);
    EXPECT_NEAR(seen[2], 0.17, 1e-9);
    EXPECT_NEAR(seen[20], 0.89, 1e-9);
    for (std::size_t i = 21; i < seen.size(); ++i) {
        // The cap is compared exactly because it is a set value, while the steps before it are
        // sums of 0.04 and need a tolerance.
        EXPECT_EQ(seen[i], 0.92);
    }
    release.set_value();
    finishJob();
    EXPECT_EQ(state().job->status, "done");
    EXPECT_EQ(store->jobPrepareProgress(), 1.0);  // handed over to the stream
}

TEST_F(JobTest, BlankLinesAreDroppedUntrimmed) {
    hooks.program = [](const StartSnap&, const KeyValueStore&) {
        return std::vector<std::string>{"G21",  "",      "  ", " G1 X1 Y1 S100 F600",
                                        "\t\r", "M4 S0", "M5"};
    };
    open();
    startAndFinish();
    ASSERT_TRUE(state().job);
    // Seven lines go in and three of them, the empty one, the spaces and the tab with carriage
    // return, count as blank, which leaves four.
    EXPECT_EQ(state().job->total, 4);
    EXPECT_TRUE(consoleHas(state(), "> start job 4 lines (stream)"));
    EXPECT_EQ(state().jobHistory.size(), 1u);
}

// A dwell alone is not a job: the check wants at least one G0 or G1. The same text must reach the
// flash, the message and the console, and the start must leave no job or checkpoint to resume.
TEST_F(JobTest, AFailedCheckSaysItsFirstError) {
    open({"G4 P1"});
    startAndFinish();
    EXPECT_EQ(store->flash(), "No motion (G0/G1) found");
    ASSERT_FALSE(state().messages.empty());
    EXPECT_EQ(state().messages.front().title, "G-code check failed");
    EXPECT_EQ(state().messages.front().body, "No motion (G0/G1) found");
    EXPECT_EQ(state().consoleLog.front(), "> gcode validate FAIL: No motion (G0/G1) found");
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_EQ(store->jobPrepareProgress(), 0);
    EXPECT_FALSE(state().job);
    EXPECT_FALSE(state().jobCheckpoint);
}

TEST_F(JobTest, ALineHoldingARealTimeByteOutsideItsCommentIsRefusedBeforeAnyLine) {
    open({"G21", "G90", "M4 S0", "G1 X10 Y10 S500 F1200 (go!)", "G1 X20 Y10 ~ S500", "M5"});
    startAndFinish();
    const std::string text =
        "Line 5 holds the real-time character \u201c~\u201d, which the "
        "machine acts on at once: G1 X20 Y10 ~ S500";
    EXPECT_EQ(store->flash(), text);
    ASSERT_FALSE(state().messages.empty());
    EXPECT_EQ(state().messages.front().title, "G-code check failed");
    EXPECT_EQ(state().messages.front().body, text);
    EXPECT_FALSE(state().job);
    EXPECT_FALSE(state().jobCheckpoint);
    EXPECT_FALSE(consoleHas(state(), "> start job 6 lines (stream)"));

    // In a comment the same byte is harmless: the comment never goes out.
    open({"G21", "G90", "M4 S0", "G1 X10 Y10 S500 F1200 (go!)", "G1 X20 Y10 S500 ; ~", "M5"});
    startAndFinish();
    EXPECT_EQ(state().job->status, "done");
}

TEST_F(JobTest, AProgramLeavingTheBedIsRefusedWithPosixNumbers) {
    std::vector<std::string> notices;
    hooks.outOfBedNotice = [&notices](const std::string& text) { notices.push_back(text); };
    open({"G21", "G90", "M4 S0", "G1 X10 Y10 S500 F1200", "G0 X412.5 Y-3", "M5"});
    startAndFinish();
    // The numbers are written with two decimals and a point, whatever the locale: 412.5 becomes
    // 412.50 and -3 becomes -3.00.
    const std::string text =
        "Toolpath leaves the bed (X 412.50, Y -3.00). Move the design inside the bed before "
        "starting.";
    ASSERT_EQ(notices, std::vector<std::string>{text});
    ASSERT_FALSE(state().messages.empty());
    EXPECT_EQ(state().messages.front().title, "Outside the work area");
    EXPECT_EQ(state().messages.front().body, text);
    EXPECT_EQ(state().consoleLog.front(), "> gcode bed FAIL");
    // This refusal goes out through the notice hook and the message list, so the flash still shows
    // the last preparation step.
    EXPECT_EQ(store->flash(), "Validating G-code\u2026");
    EXPECT_FALSE(store->jobEstimate().empty());  // the estimate stays
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_FALSE(state().job);
}

// The screens drop a refusal of an earlier start when a start goes to the machine, and only then.
TEST_F(JobTest, OnlyAStartThatGoesToTheMachineReportsItsRun) {
    std::vector<std::string> told;
    hooks.outOfBedNotice = [&told](const std::string&) { told.emplace_back("refused"); };
    hooks.runBegins = [this, &told] {
        // Before the first line: the job is not on record yet.
        told.emplace_back(state().job ? "late" : "runs");
    };
    struct Case {
        const char* name;
        std::vector<std::string> program;
        bool connected;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"leaves the bed",
         {"G21", "G90", "M4 S0", "G1 X10 Y10 S500 F1200", "G0 X412.5 Y-3", "M5"},
         true,
         {"refused"}},
        {"fails its check", {"G21", "G90", "M4 S0", "M5"}, true, {}},
        {"no machine", programOf(20), false, {}},
        {"runs", programOf(20), true, {"runs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        // The link state is set for every case, so the last one gets its machine back after the
        // "no machine" case.
        simulator->setConnected(c.connected);
        open(c.program);
        startAndFinish();
        EXPECT_EQ(told, c.expected);
    }
    // This reads the state left by the last case, so the one that runs has to stay at the end of
    // the table.
    EXPECT_EQ(state().job->status, "done");
}

TEST_F(JobTest, ANonSquareBedIsCheckedAlongTheExchangedAxes) {
    DeviceProfile profile = DeviceProfile::defaultsFor("v75");
    profile.swapXY = true;
    // This has to succeed: on a bed without exchanged axes X 250 fits the 300 mm side anyway, and
    // the test would pass without checking anything.
    ASSERT_TRUE(profile.save(kv, "v75"));
    open();
    Project p;
    p.id = "proj_SWAPPED001";
    p.bedW = 300;
    p.bedH = 100;
    p.elements = {rectAt("far-right", 250, 20)};  // inside the bed, beyond 100 mm in X
    setProject(p);
    startAndFinish();
    // The flash is printed on failure because it names the gate or check that refused the start.
    ASSERT_TRUE(state().job) << store->flash().value_or("");
    EXPECT_EQ(state().job->status, "done");
    EXPECT_NE(state().consoleLog.front(), "> gcode bed FAIL");
}

TEST_F(JobTest, AStopDuringGenerationIsNoCancelledUpload) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    hooks.program = [released](const StartSnap&, const KeyValueStore&) {
        released.wait();
        return programOf(4);
    };
    open();
    runner->start();
    executor.runReady();
    // The stop arrives while the generator is still blocked. Released first, the program could
    // already be streaming, and the test would cover an ordinary stop instead.
    runner->requestStop();
    release.set_value();
    finishJob();
    // The job task can end before the stop has finished its own work, so the test waits for the
    // stop's closing flash before looking at the state.
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    executor.runReady();
    EXPECT_EQ(store->sdUpload().phase, "idle");
    EXPECT_FALSE(store->jobPreparing());
    EXPECT_EQ(store->jobPrepareProgress(), 0);
    EXPECT_FALSE(state().job);
    EXPECT_FALSE(state().jobCheckpoint);
    EXPECT_TRUE(consoleHas(state(), "> job stopped (soft-reset)"));
    executor.advance(3s);  // no upload state to clear later either
    EXPECT_EQ(store->sdUpload().phase, "idle");
}

}  // namespace
}  // namespace pelkor::test
