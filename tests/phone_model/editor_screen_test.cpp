// editor_screen_test.cpp - The job banner, the Start gates and the flash clearing.
#include <limits>

#include "phone_model/editor_fixture.h"

namespace pelkor::test {
namespace {

using EditorScreen = EditorTest;

TEST_F(EditorScreen, TheBannerFollowsPreparationAndUpload) {
    EditorModel& e = openWithElements({});
    EXPECT_FALSE(e.jobBanner().has_value());
    store->setJobPreparing(true);
    struct Case {
        double progress;
        int percent;
        double bar;
    };
    // Progress 1.0 still shows 99 percent while preparing, and the bar is held at 0.02 or more.
    // NaN and infinity count as no progress.
    for (const Case& c :
         {Case{0.005, 0, 0.02}, Case{0.42, 42, 0.42}, Case{1.0, 99, 1.0}, Case{-0.5, 0, 0.02},
          Case{std::numeric_limits<double>::quiet_NaN(), 0, 0.02},
          Case{std::numeric_limits<double>::infinity(), 0, 0.02}}) {
        store->setJobPrepareProgress(c.progress);
        const std::optional<EditorJobBanner> banner = e.jobBanner();
        ASSERT_TRUE(banner.has_value());
        EXPECT_EQ(banner->title, "Preparing job…");
        EXPECT_EQ(banner->subtitle, "Building toolpath / photo raster. Please wait.");
        EXPECT_EQ(banner->percent, c.percent) << c.progress;
        EXPECT_DOUBLE_EQ(banner->bar, c.bar) << c.progress;
    }

    // An upload with percent 0 shows the preparation's percent with its own bar.
    store->setJobPrepareProgress(0.3);
    // Preparation is still flagged as running, but an active upload takes over the banner's title
    // and bar.
    SdUploadState upload;
    upload.active = true;
    upload.phase = "uploading";
    upload.progress = 0.6;
    upload.fileName = "coaster.gcode";
    store->setSdUpload(upload);
    std::optional<EditorJobBanner> banner = e.jobBanner();
    EXPECT_EQ(banner->title, "Uploading to SD…");
    EXPECT_EQ(banner->percent, 30);
    EXPECT_DOUBLE_EQ(banner->bar, 0.6);
    EXPECT_EQ(banner->fileName, "coaster.gcode");

    upload.phase = "closing";
    upload.percent = 100;
    store->setSdUpload(upload);
    banner = e.jobBanner();
    EXPECT_EQ(banner->title, "Closing SD file…");
    EXPECT_EQ(banner->subtitle, "Writing G-code to machine SD (M28/M29)");
    EXPECT_EQ(banner->percent, 100);
    // A message from the upload replaces the phase's own subtitle.
    upload.message = "Card busy";
    store->setSdUpload(upload);
    EXPECT_EQ(e.jobBanner()->subtitle, "Card busy");

    e.cancelJob();
    EXPECT_EQ(runner().uploadCancels, 1);
}

TEST_F(EditorScreen, StartWithoutAMachineAsksToConnect) {
    EditorModel& e = openWithElements({});
    // The drag gets no end call, so the new rect reaches the store because startFromEditor commits
    // the draft, even when it then refuses to start.
    e.toolTapped("rect");
    e.canvasDragChanged({at(10, 10), at(10, 10)});  // an edit still in the hand
    e.live.reset();
    e.startFromEditor();
    EXPECT_EQ(stored().elements.size(), 1u);  // the draft went to the store first
    EXPECT_EQ(store->flash(), "Connect a device first (Device → Connect / Simulator).");
    EXPECT_TRUE(e.showConnect);
    EXPECT_FALSE(e.showJobSafety);
    EXPECT_EQ(runner().starts, 0);
}

// Start opens the sheet and does not run the job: the runner is reached after safetyExecuted, and
// a cancel leaves it untouched, so Start can be asked for again.
TEST_F(EditorScreen, StartOnAConnectedMachineGoesThroughTheSafetySheet) {
    EditorModel& e = openWithElements({});
    store->edit([](AppState& s) { s.device.connected = true; });
    store->setJobPreparing(true);
    e.startFromEditor();
    EXPECT_FALSE(e.showJobSafety);  // nothing while a job is prepared
    store->setJobPreparing(false);
    e.startFromEditor();
    EXPECT_TRUE(e.showJobSafety);
    e.safetyCancelled();
    EXPECT_FALSE(e.showJobSafety);
    EXPECT_EQ(runner().starts, 0);
    e.startFromEditor();
    e.safetyExecuted();
    EXPECT_FALSE(e.showJobSafety);
    EXPECT_EQ(runner().starts, 1);
    EXPECT_EQ(monitors, 1);
}

// The executor's clock is moved by hand. The first flash starts its timer at 0 and the second at
// 1000 ms; at 2399 the second still shows, and at 2400 the first timer clears it, well before its
// own 3400.
TEST_F(EditorScreen, EachFlashIsClearedTwoPointFourSecondsAfterItAppeared) {
    openWithElements({});
    store->setFlash("first");
    executor.advance(Millis(1000));
    store->setFlash("second");
    executor.advance(Millis(1399));
    EXPECT_EQ(store->flash(), "second");
    executor.advance(Millis(1));
    // The first timer clears whatever shows.
    EXPECT_FALSE(store->flash().has_value());
}

TEST_F(EditorScreen, AHiddenEditorLeavesTheFlashAlone) {
    openWithElements({});
    editor->setShown(false);
    store->setFlash("kept");
    // Well past the 2.4 seconds after which a shown editor would have cleared it.
    executor.advance(Millis(5000));
    EXPECT_EQ(store->flash(), "kept");
}

TEST_F(EditorScreen, SetParametersCommitsAndOpensThePresets) {
    EditorModel& e = openWithElements({});
    // The name changes in the draft alone; opening the parameters has to bring it to the store.
    e.draft->name = "Renamed";
    e.openParameters();
    EXPECT_TRUE(e.showPresets);
    EXPECT_EQ(stored().name, "Renamed");
}

TEST_F(EditorScreen, TheEraserSizeIsKeptAcrossEditors) {
    EditorModel& e = openWithElements({});
    EXPECT_EQ(e.eraserMm(), 3.0);
    e.setEraserMm(6);
    // A second editor on the same store reads the size back, so it is kept outside the model.
    EditorModel other(*store, {}, {});
    EXPECT_EQ(other.eraserMm(), 6);
}

}  // namespace
}  // namespace pelkor::test
