// sim_panel_view_test.cpp - The dock's simulation tab offscreen: play, reset and the scrubber
// driven by real events over a real build, and the switch to the live monitor when a job starts
// on the simulated machine; pictures of both.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "desktop/dock/sim_panel_view.h"
#include "desktop/dock/sim_playback_view.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/dock/sim_playback.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "geometry/region_fixtures.h"
#include "job/job_fixture.h"
#include "phone/device/job_path_preview.h"
#include "phone/device/monitor_view.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// The centre of the slider's handle, where a drag has to begin.
QPoint handleCentre(QSlider& slider) {
    // initFrom() copies only what every widget has, such as its rectangle, palette and direction.
    // The slider's own range, position and orientation must be filled in by hand, or the style
    // would work out the handle for a different slider.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.subControls = QStyle::SC_SliderHandle;
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider)
        .center();
}

// Runs the simulation panel on top of the job fixture. Each test calls open() itself, with a
// program if it needs a job, and then show(). built() is for tests that need a finished preview.
class SimPanelViewTest : public JobTest {
  protected:
    // Qt needs its application object before the first widget exists, and show() creates one.
    SimPanelViewTest() { qtApp(); }
    // The panel was built from the workspace and has to go before the workspace is detached from
    // the store. The workspace is a plain member and lives until after this body.
    ~SimPanelViewTest() override {
        panel.reset();
        ws.setStore(nullptr);
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    void show(const std::string& theme) {
        store->edit([&](AppState& s) {
            s.settings.theme = theme;
            s.device.isVirtual = true;
            s.device.connected = true;
        });
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        // The workspace is attached to the store before the panel is built from both.
        ws.setStore(store.get());
        panel = std::make_unique<MacSimPanel>(*store, ws, 1.0);
        panel->resize(360, 860);
        panel->show();
        settle();
    }
    // processEvents() alone does not carry out deleteLater() here, so deferred deletes are sent
    // explicitly. Executor tasks can post new Qt events and the other way round, hence several
    // rounds. Three is a fixed number, not a wait until nothing is left.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
            executor.runReady();
        }
    }
    // Lets the debounce run out and waits for the worker's build.
    SimPlayback& built() {
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one, so the caller asserts beforehand that the playback view exists.
        EXPECT_NE(panel->playback(), nullptr);
        SimPlayback& model = panel->playback()->model();
        executor.advance(kSimDebounce);
        // gen above 0 means a build has arrived, and building() must be false too, so that the
        // model is not read while another build is under way.
        EXPECT_TRUE(executor.runUntil([&] { return model.built().gen > 0 && !model.building(); }));
        settle();
        return model;
    }
    void designProject() {
        Project project;
        project.id = "proj_sim";
        project.name = "Coaster";
        project.bedW = 200;
        project.bedH = 120;
        DesignElement ring = rect("ring", 20, 20, 60, 60);
        // Both elements are set to cut, one as an ellipse and one as a plain rectangle, so the
        // build has two different outlines to run through.
        ring.type = "ellipse";
        ring.mode = "cut";
        DesignElement tag = rect("tag", 100, 30, 70, 40);
        tag.mode = "cut";
        project.elements = {ring, tag};
        setProject(project);
    }

    MacArrange arrange{kv};
    // Initialised from arrange, so the order of these members matters. Destruction runs the other
    // way, panel first.
    MacWS ws{kv, LaunchArguments{}, arrange};
    std::unique_ptr<MacSimPanel> panel;
};

TEST_F(SimPanelViewTest, PlayResetAndTheScrubberMoveTheClock) {
    open();
    designProject();
    show("light");
    EXPECT_FALSE(panel->picker()->isVisible()) << "no job";
    ASSERT_NE(panel->playback(), nullptr);
    EXPECT_EQ(panel->monitor(), nullptr);
    // This reference, and the model taken from it below, last only while the panel keeps its
    // playback view. Nothing in this test may start a job, since that would swap the view for the
    // monitor.
    MacSimPlayback& view = *panel->playback();
    EXPECT_FALSE(view.playButton()->isEnabled()) << "nothing built yet";
    SimPlayback& model = built();
    // A total above 1000 leaves room for the five ticks below, which would otherwise run into the
    // end of the simulation.
    ASSERT_GT(model.total(), 1000);
    EXPECT_TRUE(view.preview()->isVisible());
    EXPECT_FALSE(view.noDesignLabel()->isVisible());
    EXPECT_FALSE(view.resetButton()->isEnabled());

    QTest::mouseClick(view.playButton(), Qt::LeftButton);
    EXPECT_TRUE(model.playing());
    EXPECT_EQ(view.playButton()->text(), QStringLiteral("Pause"));
    // Five ticks bring the clock from 0 to 200, so each tick adds 40. The clock is a
    // floating-point value and is compared with a tolerance, while the scrubber holds whole
    // numbers.
    executor.advance(kSimTick * 5);
    settle();
    EXPECT_NEAR(model.simMs(), 200, 1e-9);
    EXPECT_EQ(view.scrubber()->value(), 200);
    QTest::mouseClick(view.playButton(), Qt::LeftButton);
    EXPECT_FALSE(model.playing());
    // Reset depends on the clock, not on playing: it was disabled at 0 and is enabled now that the
    // clock is paused at 200.
    EXPECT_TRUE(view.resetButton()->isEnabled());
    QTest::mouseClick(view.resetButton(), Qt::LeftButton);
    EXPECT_EQ(model.simMs(), 0);
    EXPECT_EQ(view.scrubber()->value(), 0);

    // A drag of the handle to the middle of the groove sets the clock to what it shows.
    QSlider& slider = *view.scrubber();
    // Measured after Reset, so the handle is at the start of the groove. A press beside the handle
    // would not begin a drag.
    const QPoint from = handleCentre(slider);
    QTest::mousePress(&slider, Qt::LeftButton, {}, from);
    EXPECT_TRUE(model.scrubbing());
    QTest::mouseMove(&slider, QPoint(slider.width() / 2, from.y()));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() / 2, from.y()));
    EXPECT_FALSE(model.scrubbing());
    settle();
    // The clock takes the slider's whole-number value, so the two match exactly.
    EXPECT_EQ(model.simMs(), slider.value());
    // Half the widget's width is not exactly half the range, because the handle and the style's
    // margins take up room, so the test accepts anything from 30 to 70 percent of the total.
    EXPECT_GT(model.simMs(), model.total() * 0.3);
    EXPECT_LT(model.simMs(), model.total() * 0.7);
    EXPECT_EQ(model.statusWord(), "paused");
    EXPECT_GT(model.percent(), 10);
    EXPECT_LT(model.percent(), 90);
    saveShot(*panel, "sim_design_half_en_light.png");
}

TEST_F(SimPanelViewTest, AStartingJobShowsTheLiveMonitorAndThePickerSwitches) {
    open(programOf(3000));
    show("dark");
    ASSERT_NE(panel->playback(), nullptr);
    runner->start();
    // The job may not exist yet on the first checks, so it is tested before its fields are read.
    // Waiting for more than 50 sent puts the pictures well inside a running job.
    ASSERT_TRUE(executor.runUntil(
        [&] { return state().job && state().job->status == "running" && state().job->sent > 50; }));
    settle();
    EXPECT_TRUE(panel->picker()->isVisible());
    ASSERT_NE(panel->monitor(), nullptr);
    // The panel holds one view at a time: when the monitor appears the playback view is gone, so
    // pointers to the old view must not be kept across a switch.
    EXPECT_EQ(panel->playback(), nullptr);
    EXPECT_TRUE(panel->liveButton()->isChecked());
    saveShot(*panel, "sim_live_monitor_dark.png");

    // Choosing the design while the job runs brings the playback view back, and the job itself is
    // left alone.
    QTest::mouseClick(panel->designButton(), Qt::LeftButton);
    settle();
    EXPECT_NE(panel->playback(), nullptr);
    EXPECT_EQ(panel->monitor(), nullptr);
    QTest::mouseClick(panel->liveButton(), Qt::LeftButton);
    settle();
    EXPECT_NE(panel->monitor(), nullptr);
    // Lets the job run to its end before the fixture is taken down.
    finishJob();
    settle();
}

// A job being prepared, or an upload to the card, shows the live monitor at once, and the
// design preview comes back when it ends without a job.
TEST_F(SimPanelViewTest, PreparingAJobOrUploadingShowsTheLiveMonitorAtOnce) {
    open(programOf(300));
    show("light");
    ASSERT_NE(panel->playback(), nullptr);
    // The runner is never started in this test, so only this flag, and later the upload state, can
    // bring up the monitor.
    store->setJobPreparing(true);
    settle();
    EXPECT_NE(panel->monitor(), nullptr);
    EXPECT_TRUE(panel->picker()->isVisible());
    store->setJobPreparing(false);
    settle();
    EXPECT_EQ(panel->monitor(), nullptr);
    EXPECT_NE(panel->playback(), nullptr);

    SdUploadState upload;
    upload.active = true;
    store->setSdUpload(upload);
    settle();
    EXPECT_NE(panel->monitor(), nullptr);
    // A default-constructed state stands for no upload and replaces the active one.
    store->setSdUpload(SdUploadState());
    settle();
    EXPECT_EQ(panel->monitor(), nullptr);
}

}  // namespace
}  // namespace pelkor::test
