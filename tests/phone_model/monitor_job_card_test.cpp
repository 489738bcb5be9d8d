// monitor_job_card_test.cpp - What the job monitor shows of one job, without a window: texts,
// the failure line, the material note, the preview's facts, the bar and the buttons.
#include "phone/model/device/monitor_job_card.h"

#include <gtest/gtest.h>

#include "model/device/material_preset.h"
#include "phone/model/device/job_texts.h"

namespace pelkor {
namespace {

constexpr double kStart = 1'700'000'000'000;

// Holds the app state, stored job and monitor that a card is built from. Tests change these
// members first and then call card(), as a card already built does not follow later changes.
class MonitorJobCardTest : public ::testing::Test {
  protected:
    // The language is fixed because the expected texts are English. Speed, power and passes
    // reappear in the parameter line, and constantPower = false is what makes the laser mode M4.
    MonitorJobCardTest() {
        state.settings.language = "en";
        job.projectId = "p1";
        job.projectName = "Coaster";
        job.status = "running";
        job.startedAtMs = kStart;
        job.params.speed = 1800;
        job.params.power = 55;
        job.params.passes = 1;
        job.params.constantPower = false;
    }
    // Builds a new card from the members as they are now, one second after the job's start.
    MonitorJobCard card(bool canResume = false) const {
        const MonitorFacts facts{state, false, false, 0, {}, 0};
        return monitorJobCard(monitor, facts, job, kStart + 1000, canResume);
    }

    AppState state;
    JobState job;
    JobMonitor monitor;
};

// The three shares agree by design: 10 of 40 lines, 25 % progress and 500 of 2000 ms are each a
// quarter. The preview takes progress as a fraction, so 25 becomes 0.25, while the bar keeps the
// percent.
TEST_F(MonitorJobCardTest, ARunningJobsTextsPreviewAndButtons) {
    job.total = 40;
    job.sent = 10;
    job.progress = 25;
    job.execMs = 500;
    job.execTotalMs = 2000;
    const MonitorJobCard c = card();
    EXPECT_EQ(c.title, "Coaster");
    // Compared through c.job, the job as the card shows it, since that can differ from the stored
    // one.
    EXPECT_EQ(c.summary, jobSummary(state, c.job));
    EXPECT_FALSE(c.error);
    EXPECT_EQ(c.laserMode, "M4");
    EXPECT_EQ(c.params, "engrave · 55% · 1800 mm/min · ×1");
    EXPECT_EQ(c.percent, "25%");
    EXPECT_EQ(c.barPercent, 25);
    EXPECT_EQ(c.barColor, jobStatusColor("running"));
    EXPECT_EQ(c.stats, "10 / 40 lines");
    EXPECT_EQ(c.controls, (std::vector<JobControl>{JobControl::Pause, JobControl::Stop}));
    EXPECT_EQ(c.preview.sent, 10);
    EXPECT_EQ(c.preview.total, 40);
    EXPECT_DOUBLE_EQ(c.preview.progress, 0.25);
    EXPECT_TRUE(c.preview.running);
    // If the fraction is missing, -1 makes the check fail with a readable value instead of reading
    // an empty optional.
    EXPECT_DOUBLE_EQ(c.preview.execTimeFrac.value_or(-1), 0.25);
    EXPECT_EQ(c.preview.paramsSpeed, 1800);
    EXPECT_EQ(c.preview.nowMs, kStart + 1000);
}

// The failure line needs both the status "error" and a message that isn't empty. The time share is
// capped, so 3000 of 2000 ms gives 1.0 and not 1.5, and a total of 0 gives no share instead of a
// division by zero. Constant power shows as M3.
TEST_F(MonitorJobCardTest, FailureLinePowerModeAndTheExecutionShareAtTheirEdges) {
    struct Case {
        const char* what;
        const char* status;
        std::optional<std::string> error;
        std::optional<double> execMs, execTotalMs;
        bool constantPower;
        std::optional<std::string> shownError;
        std::optional<double> timeFrac;
        const char* laserMode;
    };
    const std::vector<Case> cases = {
        {"a failure with its message", "error", "ALARM:1", std::nullopt, std::nullopt, false,
         "ALARM:1", std::nullopt, "M4"},
        {"a failure without one", "error", "", std::nullopt, std::nullopt, false, std::nullopt,
         std::nullopt, "M4"},
        {"a message on a job that did not fail", "done", "ALARM:1", std::nullopt, std::nullopt,
         false, std::nullopt, std::nullopt, "M4"},
        {"execution past its total", "running", std::nullopt, 3000.0, 2000.0, true, std::nullopt,
         1.0, "M3"},
        {"no total", "running", std::nullopt, 500.0, 0.0, false, std::nullopt, std::nullopt, "M4"},
    };
    // The cases share the fixture's job, so every field that varies is set in each round, the
    // empty ones too; otherwise the first case's message would leak into the next.
    for (const Case& c : cases) {
        job.status = c.status;
        job.error = c.error;
        job.execMs = c.execMs;
        job.execTotalMs = c.execTotalMs;
        job.params.constantPower = c.constantPower;
        const MonitorJobCard shown = card();
        EXPECT_EQ(shown.error, c.shownError) << c.what;
        EXPECT_EQ(shown.preview.execTimeFrac, c.timeFrac) << c.what;
        EXPECT_EQ(shown.laserMode, std::string(c.laserMode)) << c.what;
    }
}

TEST_F(MonitorJobCardTest, TheMaterialNoteGoesWithCustomParameters) {
    state.activePresetId = "oak-3mm";
    const MaterialPreset& oak = materialPresetFor("oak-3mm");
    // A preset without a note would make the noteShown checks below meaningless, so the test stops
    // here if the preset data changes.
    ASSERT_FALSE(oak.note.empty());
    MonitorJobCard c = card();
    EXPECT_EQ(c.presetId, "oak-3mm");
    EXPECT_EQ(c.material, oak.name);
    EXPECT_EQ(c.swatch, materialSwatchColor(oak.swatch));
    EXPECT_TRUE(c.noteShown);
    // The preset id stays set, yet custom parameters take precedence: the name changes and the
    // preset's note is hidden.
    state.customParams = ProcessParams{};
    c = card();
    EXPECT_EQ(c.material, "Custom parameters");
    EXPECT_FALSE(c.noteShown);
}

TEST_F(MonitorJobCardTest, TheStoredJobKeepsStopWhileTheShownOneHasEnded) {
    // On the simulator an idle machine with every line sent shows the job done while the
    // store still has it running.
    state.device.isVirtual = true;
    state.device.state = "Idle";
    job.total = 10;
    job.sent = 10;
    job.progress = 100;
    // The shown status turns to "done" in the card's own copy. Stop is still offered because the
    // stored job is running, and Close because the shown one has ended; Pause is gone.
    const MonitorJobCard c = card();
    ASSERT_EQ(c.job.status, "done");
    EXPECT_EQ(c.controls, (std::vector<JobControl>{JobControl::Stop, JobControl::Close}));
    // A paused job counts as live, a finished one does not.
    EXPECT_TRUE(isLive("paused"));
    EXPECT_FALSE(isLive("done"));
}

// The reported 900 mm/min replaces the planned 1800 in the parameter line. Without a report the
// planned speed is shown, as in the first test.
TEST_F(MonitorJobCardTest, ThePreviewsFeedWinsOverThePlannedSpeed) {
    monitor.reportFeed(900);
    EXPECT_EQ(card().params, "engrave · 55% · 900 mm/min · ×1");
}

}  // namespace
}  // namespace pelkor
