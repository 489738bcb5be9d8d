// job_monitor_test.cpp - The job the monitor shows, its pace, clock, controls, card and key.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "model/device/material_preset.h"
#include "phone/model/device/job_monitor.h"

namespace pelkor {
namespace {

// Job start in milliseconds. It must not be 0, which stands for a job that has not started.
constexpr double kStart = 1'700'000'000'000;

// Leaves the transport and the line counts at their defaults; tests that depend on them set them.
JobState runningJob() {
    JobState job;
    job.projectId = "p1";
    job.projectName = "Coaster";
    job.status = "running";
    job.startedAtMs = kStart;
    return job;
}

class JobMonitorTest : public ::testing::Test {
  protected:
    // Built anew on each call, so a test changes state, streaming or estimateMs and the next call
    // carries the new values.
    MonitorFacts facts() const {
        MonitorFacts f{state, false, false, 0, {}, 0};
        f.jobStreaming = streaming;
        f.jobEstimateMs = estimateMs;
        return f;
    }

    AppState state;
    bool streaming = false;
    std::int64_t estimateMs = 0;
    // Remembers pace and path reports between calls, so the order of calls within a test matters.
    // Each test gets a new one.
    JobMonitor monitor;
};

// A job turns done only when the machine is idle, nothing is streaming and its lines or progress
// are complete. With known lines the percent is sent / total: 10 of 10 gives 100 although progress
// says 50. The state word is trimmed before it is compared.
TEST_F(JobMonitorTest, DisplayJobOnTheSimulatedMachine) {
    state.device.isVirtual = true;
    struct Case {
        const char* word;
        bool streaming;
        std::int64_t sent, total, progress;
        const char* status;
        std::int64_t shownProgress;
    };
    for (const Case& c : {
             Case{" Idle ", false, 0, 0, 99, "done", 100},       // no lines, progress 99, idle
             Case{"Door:1", false, 10, 10, 50, "running", 100},  // door counts as busy
             Case{"Idle", true, 10, 10, 50, "running", 100},     // still streaming
             Case{"Idle", false, 10, 10, 50, "done", 100},       // all sent, idle
             Case{"Run", false, 5, 10, 50, "running", 50},
             Case{"Run", false, 0, 0, 120, "running", 99},  // busy without lines: at most 99
         }) {
        state.device.state = c.word;
        streaming = c.streaming;
        JobState job = runningJob();
        job.sent = c.sent;
        job.total = c.total;
        job.progress = c.progress;
        const JobState shown = monitor.displayJob(facts(), job, kStart + 1000);
        EXPECT_EQ(shown.status, c.status) << c.word;
        EXPECT_EQ(shown.progress, c.shownProgress) << c.word;
    }
}

// Three sources in rising priority: the job's own progress (7), elapsed time over the reported
// path time (300 / 1000 = 30) and the reported path fraction (0.424 = 42).
TEST_F(JobMonitorTest, DisplayJobOnARealMachineFollowsThePathThenThePace) {
    state.device.state = "Run";
    JobState job = runningJob();
    job.transport = "wifi";
    job.progress = 7;
    EXPECT_EQ(monitor.displayJob(facts(), job, kStart + 300).progress, 7);  // no estimate
    monitor.reportPathDt(1000);
    EXPECT_EQ(monitor.displayJob(facts(), job, kStart + 300).progress, 30);  // 300 of 1000 ms
    monitor.reportPathFrac(facts(), 0.424, kStart + 300);
    EXPECT_EQ(monitor.displayJob(facts(), job, kStart + 300).progress, 42);
    // Error jobs never become done.
    job.status = "error";
    // All lines sent and an idle machine would complete a running job; the error status has to
    // outlast both.
    job.total = 10;
    job.sent = 10;
    state.device.state = "Idle";
    EXPECT_EQ(monitor.displayJob(facts(), job, kStart).status, "error");
}

// The estimate of 10000 ms at 200% feed becomes 5000 ms, so 2500 ms is 50%. The 90 lines already
// sent do not count, as sending runs ahead of the paced percent.
TEST_F(JobMonitorTest, HostPacedJobsShowThePacedPercent) {
    streaming = true;
    estimateMs = 10000;
    state.device.ovFeed = 200;  // 5 s at double speed
    JobState job = runningJob();
    job.total = 100;
    job.sent = 90;
    EXPECT_EQ(monitor.displayJob(facts(), job, kStart + 2500).progress, 50);
    // The time is past the 5000 ms total, but the percent stops at 99 while the job still runs.
    EXPECT_EQ(monitor.displayJob(facts(), job, kStart + 9000).progress, 99);
    job.pauseBeganMs = kStart + 2500;  // a pause holds the percent
    // Without the pause, 4000 of 5000 ms would show 80.
    EXPECT_EQ(monitor.displayJob(facts(), job, kStart + 4000).progress, 50);
}

TEST_F(JobMonitorTest, PaceMovesOnlyForwardOnTrackedJobsAfterThreeSeconds) {
    // updatePace reads the job from the state, not from an argument, so it has to be set there.
    state.job = runningJob();
    state.job->transport = "usb";
    monitor.updatePace(facts(), 0.5, kStart + 2000);  // too early
    EXPECT_DOUBLE_EQ(monitor.paceTotalMs(), 0);
    // The total is elapsed time over the fraction: 10000 / 0.5 = 20000.
    monitor.updatePace(facts(), 0.5, kStart + 10000);
    EXPECT_DOUBLE_EQ(monitor.paceTotalMs(), 20000);
    EXPECT_DOUBLE_EQ(monitor.paceFrac(), 0.5);
    // A step this small, and a fraction this close to the end, both leave the total alone; taking
    // the second would have given about 12060.
    monitor.updatePace(facts(), 0.503, kStart + 11000);
    monitor.updatePace(facts(), 0.995, kStart + 12000);
    EXPECT_DOUBLE_EQ(monitor.paceTotalMs(), 20000);
    // A new start begins again.
    state.job->startedAtMs = kStart + 60000;
    // The forward-only rule holds within one start. After a new one the lower fraction 0.1 is
    // accepted: 5000 / 0.1 = 50000.
    monitor.updatePace(facts(), 0.1, kStart + 60000 + 5000);
    EXPECT_DOUBLE_EQ(monitor.paceTotalMs(), 50000);
    // On the simulator nothing is paced.
    JobMonitor simulated;
    state.job->transport = "simulator";
    // Half a minute after the start, with a fraction that would otherwise count, so only the
    // transport can be what stops it.
    simulated.updatePace(facts(), 0.5, kStart + 90000);
    EXPECT_DOUBLE_EQ(simulated.paceTotalMs(), 0);
}

TEST_F(JobMonitorTest, ClockRemainingByStatus) {
    JobState job = runningJob();
    struct Case {
        const char* status;
        double totalMs;
        std::int64_t progress;
        std::optional<double> remaining;
    };
    // Each case is read 2000 ms after the start, so a total of 5000 leaves 3000. Running and
    // paused jobs without a total give no value, and stopped ones give none even with a total.
    // Only preparing falls back on progress: 2000 / 0.4 = 5000, less 2000 elapsed.
    for (const Case& c :
         {Case{"done", 5000, 100, 0.0}, Case{"error", 0, 30, 0.0}, Case{"running", 5000, 0, 3000.0},
          Case{"running", 0, 40, std::nullopt}, Case{"paused", 0, 40, std::nullopt},
          Case{"stopped", 5000, 40, std::nullopt}, Case{"stopped", 0, 40, std::nullopt},
          Case{"preparing", 0, 40, 3000.0}}) {
        job.status = c.status;
        job.progress = c.progress;
        EXPECT_EQ(clockRemainingMs(job, c.totalMs, kStart + 2000), c.remaining) << c.status;
    }
    // Not started: the whole estimate.
    job.status = "running";
    job.startedAtMs = 0;
    EXPECT_EQ(clockRemainingMs(job, 8000, kStart), 8000.0);
}

TEST_F(JobMonitorTest, ClockTotalOnARealMachine) {
    state.device.ovFeed = 50;
    estimateMs = 6000;
    JobState job = runningJob();
    job.transport = "wifi";
    // At 50% feed the 6000 ms estimate takes twice as long.
    EXPECT_DOUBLE_EQ(monitor.clockTotalMs(facts(), job, kStart + 1000), 12000);
    monitor.reportPathFrac(facts(), 0.995, kStart + 4000);
    // This close to the end the total is the elapsed time itself, not 4000 / 0.995, so no time
    // remains.
    EXPECT_DOUBLE_EQ(monitor.clockTotalMs(facts(), job, kStart + 4000), 4000);
}

TEST_F(JobMonitorTest, ControlsPerStatus) {
    using C = JobControl;
    struct Case {
        const char* status;
        bool stop;
        bool canResume;
        std::vector<JobControl> controls;
    };
    // Stop follows the second argument even for a done job, where it stands beside Close. A
    // stopped job without either flag gets no controls.
    for (const Case& c :
         {Case{"running", true, false, {C::Pause, C::Stop}},
          Case{"paused", true, false, {C::Resume, C::Stop}},
          Case{"done", false, true, {C::ResumeInterrupted, C::Close}},
          Case{"error", false, false, {C::Close}}, Case{"done", true, false, {C::Stop, C::Close}},
          Case{"stopped", false, false, {}}}) {
        JobState job = runningJob();
        job.status = c.status;
        EXPECT_EQ(jobControls(job, c.stop, c.canResume), c.controls) << c.status;
    }
}

TEST_F(JobMonitorTest, BannerWhilePreparingAndUploading) {
    // Edited directly, because the preparing and upload fields are not filled by facts().
    MonitorFacts f = facts();
    EXPECT_FALSE(monitorBanner(f));
    f.jobPreparing = true;
    f.jobPrepareProgress = 0.005;
    EXPECT_EQ(monitorBanner(f)->titleKey, "jobPreparing");
    // The bar has a lower limit of 0.02, so a progress of 0.005 still shows a sliver.
    EXPECT_DOUBLE_EQ(monitorBanner(f)->bar, 0.02);
    f.jobPrepareProgress = 0.5;
    // Preparing stays on from here, so the upload titles below also show that an active upload
    // takes precedence.
    f.sdUpload.active = true;
    f.sdUpload.phase = "closing";
    EXPECT_EQ(monitorBanner(f)->titleKey, "sdClosingTitle");
    // The 50 matches the prepare progress of 0.5; the upload's own percent has not been set at
    // this point.
    EXPECT_EQ(monitorBanner(f)->percent, 50);
    f.sdUpload.percent = 37;
    f.sdUpload.phase = "uploading";
    f.sdUpload.message = "Sending";
    EXPECT_EQ(monitorBanner(f)->titleKey, "sdUploadingTitle");
    EXPECT_EQ(monitorBanner(f)->percent, 37);
    EXPECT_EQ(monitorBanner(f)->subtitle, "Sending");
}

TEST_F(JobMonitorTest, FeedShownFromTheMachineOrTheOverride) {
    state.device.lastStatusAt = kStart;
    state.device.feedRate = 600;
    // A status one second old still counts, so the machine's 600 is shown. At three seconds it is
    // too old, and the feed is worked out from the override: 800 × 150% = 1200.
    EXPECT_DOUBLE_EQ(shownFeed(facts(), 800, kStart + 1000), 600);
    state.device.ovFeed = 150;
    EXPECT_DOUBLE_EQ(shownFeed(facts(), 800, kStart + 3000), 1200);
    state.device.ovFeed = 0;
    // An override of 0 is raised to 1%, so 1000 shows as 10 and not as a standstill.
    EXPECT_DOUBLE_EQ(shownFeed(facts(), 1000, kStart + 3000), 10);
    streaming = true;  // a streamed job never shows the machine's feed
    state.device.ovFeed = 100;
    EXPECT_DOUBLE_EQ(shownFeed(facts(), 800, kStart + 1000), 800);
    state.settings.unit = "inch";
    state.settings.speedUnit = "s";
    ProcessParams params;
    params.mode = "cut";
    params.power = 80;
    params.passes = 2;
    // 1524 mm/min is 60 inches a minute, or 1.0 a second.
    EXPECT_EQ(paramsLine(state, params, 1524), "cut · 80% · 1.0 in/s · ×2");
}

// The label comes from the job's own material name if there is one, then from custom parameters,
// then from the preset. The test adds them in reverse, so each one has to win over the last.
TEST_F(JobMonitorTest, MaterialLabelAndSummary) {
    state.settings.language = "en";
    JobState job = runningJob();
    const MaterialPreset& oak = materialPresetFor("oak-3mm");
    EXPECT_EQ(materialLabel(state, job, oak), oak.name);
    state.customParams = ProcessParams{};
    EXPECT_EQ(materialLabel(state, job, oak), "Custom parameters");
    job.materialName = "Cork";
    EXPECT_EQ(materialLabel(state, job, oak), "Cork");
    state.device.state = "  ";
    job.transport = "wifi";
    EXPECT_EQ(jobSummary(state, job), "Running · Wi-Fi · lines · —");
    // Lengths are rounded and grouped: 1234.6 becomes 1,235. If one of them is missing and no
    // lines are known, a dash is shown.
    job.execLenMm = 1234.6;
    job.totalLenMm = 5000;
    EXPECT_EQ(progressStats(state, job), "Length of toolpath 1,235 / 5,000 mm");
    job.execLenMm.reset();
    EXPECT_EQ(progressStats(state, job), "—");
    job.total = 20;
    job.sent = 5;
    EXPECT_EQ(progressStats(state, job), "5 / 20 lines");
}

TEST_F(JobMonitorTest, SimKeyFollowsTheProjectAndPrecision) {
    Project project;
    project.id = "p1";
    project.updatedAt = 1000;
    DesignElement e;
    e.id = "e1";
    project.elements.push_back(e);
    ProcessParams params;
    const Settings settings;
    const std::string key = previewSimKey(&project, params, settings, "oak-3mm", "Oak", "sig1");
    EXPECT_TRUE(key.starts_with("p1|1000|"));
    // Equal inputs must give an equal key; if it varied by itself, the inequalities below would
    // prove nothing.
    EXPECT_EQ(previewSimKey(&project, params, settings, "oak-3mm", "Oak", "sig1"), key);
    EXPECT_NE(previewSimKey(&project, params, settings, "oak-3mm", "Oak", "sig2"), key);
    // Half a millisecond has to show, so the update time may not be cut to a whole number in the
    // key.
    project.updatedAt = 1000.5;
    EXPECT_NE(previewSimKey(&project, params, settings, "oak-3mm", "Oak", "sig1"), key);
    project.updatedAt = 1000;
    // Non-finite sizes hash without undefined behaviour, and a change still shows.
    project.elements[0].w = std::numeric_limits<double>::infinity();
    const std::string infinite = previewSimKey(&project, params, settings, "oak-3mm", "Oak", "s");
    project.elements[0].w = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(previewSimKey(&project, params, settings, "oak-3mm", "Oak", "s"), infinite);
    // The update time stays the same while the width changes, so the key has to cover the elements
    // themselves.
    project.elements[0].w = 41;
    const std::string w41 = previewSimKey(&project, params, settings, "oak-3mm", "Oak", "s");
    project.elements[0].w = 42;
    EXPECT_NE(previewSimKey(&project, params, settings, "oak-3mm", "Oak", "s"), w41);
    EXPECT_EQ(previewSimKey(nullptr, params, settings, "", "", ""), "none");
}

TEST_F(JobMonitorTest, LiveLinesOnlyWhenTheyAreTheJobsProgram) {
    auto lines = std::make_shared<const std::vector<std::string>>(3, "G1 X1");
    JobState job = runningJob();
    job.total = 3;
    // Compares pointers, so the same shared list must come back and not a copy.
    EXPECT_EQ(liveJobLines(job, lines), lines);
    job.total = 4;
    // A different line count means the lines belong to another program.
    EXPECT_EQ(liveJobLines(job, lines), nullptr);
    job.total = 3;
    job.status = "done";
    EXPECT_EQ(liveJobLines(job, lines), nullptr);
    job.status = "paused";
    EXPECT_EQ(liveJobLines(job, nullptr), nullptr);
}

// While live, the clock passes the given time through. The first call that is not live fixes its
// own time, 300, not the last live one, 200, and later calls repeat it.
TEST(ClockFreeze, HoldsTheMomentTheJobStoppedBeingLive) {
    ClockFreeze clock(100);
    EXPECT_DOUBLE_EQ(clock.at(true, 200), 200);
    EXPECT_DOUBLE_EQ(clock.at(false, 300), 300);
    EXPECT_DOUBLE_EQ(clock.at(false, 900), 300);
    // A clock that was never live holds the time of its first call, 150, not the 100 it was made
    // with.
    ClockFreeze ended(100);
    EXPECT_DOUBLE_EQ(ended.at(false, 150), 150);  // shown while not live
    EXPECT_DOUBLE_EQ(ended.at(false, 400), 150);
}

}  // namespace
}  // namespace pelkor
