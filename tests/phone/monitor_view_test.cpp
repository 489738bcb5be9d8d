// monitor_view_test.cpp - The job monitor during a job on the simulated machine, offscreen.
#include "phone/device/monitor_view.h"
#include "desktop/shot_file.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <thread>

#include "desktop/looks.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"
#include "job/job_fixture.h"
#include "job/simulator_relay.h"
#include "phone/device/job_path_preview.h"

namespace pelkor::test {
namespace {

using test::saveShot;

// The simulated machine, its stream blocked in real time after `holdAt` lines until released:
// the machine's clock stands still meanwhile, and the job stands half way for as long as the
// test needs.
class HoldingLink final : public SimulatorRelay {
  public:
    using SimulatorRelay::SimulatorRelay;
    // Hands the base class a copy of the hooks with two of them replaced. The progress hook notes
    // how many lines are done, and the pause hook blocks on that number, so the hold happens
    // inside the stream's own question whether it is paused. Both pass the call on to the original
    // hook if there is one.
    void stream(const std::vector<std::string>& lines, const StreamHooks& hooks,
                const CancelToken& token) override {
        StreamHooks held = hooks;
        held.progress = [this, progress = hooks.progress](std::size_t done, std::size_t total) {
            // Recorded before forwarding and outside the check, so the count is kept even when the
            // caller gave no progress hook.
            done_ = done;
            if (progress) {
                progress(done, total);
            }
        };
        held.isPaused = [this, paused = hooks.isPaused] {
            // Sleeps in real time on the streaming thread. With holdAt at 1000 the stream stops at
            // the first pause check after 1000 lines and goes on when the test sets released.
            while (done_ >= holdAt && !released) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Asked after the hold ends, so a pause requested during the hold takes effect before
            // another line goes out.
            return paused && paused();
        };
        SimulatorRelay::stream(lines, held, token);
    }
    std::size_t done() const { return done_; }

    // Atomic because the test thread sets it while the streaming thread reads it; the same goes
    // for released and done_.
    std::atomic<std::size_t> holdAt{0};
    // True by default, so the link streams straight through unless a test clears it before
    // starting the job.
    std::atomic<bool> released{true};

  private:
    std::atomic<std::size_t> done_{0};
};

// Builds on the job fixture and not on the UI one, so it brings its own Qt application, settle()
// and click(). A test opens a program, calls show() to set the look and create the view, and then
// starts the runner. To hold a job half way it must first make `holding` the link.
class MonitorViewTest : public JobTest {
  protected:
    // Qt needs its application object before the first widget is constructed.
    MonitorViewTest() { qtApp(); }
    ~MonitorViewTest() override {
        // A test that stops at a failed ASSERT may leave the stream blocked; releasing it first
        // lets the streaming thread end.
        holding->released = true;
        // The close callback writes to closes, which is declared after view and would be destroyed
        // before it, so the view is removed here by hand.
        view.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    // Writes language, theme and a connected virtual device to the store before the view is
    // created, so its first drawing already has them. Any theme other than "dark" is shown light.
    void show(const std::string& language, const std::string& theme) {
        store->edit([&](AppState& s) {
            s.settings.language = language;
            s.settings.theme = theme;
            s.device.isVirtual = true;
            s.device.connected = true;
        });
        applyInterfaceStyle(theme == "dark" ? InterfaceStyle::Dark : InterfaceStyle::Light);
        view = std::make_unique<MonitorView>(*store, [this] { ++closes; });
        view->resize(420, 1020);
        view->show();
        settle();
    }
    void settle() {
        // Handling events can queue executor work, and that work can post new events, so the two
        // take turns. Three fixed rounds keep the helper from spinning on work that renews itself.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            executor.runReady();
        }
    }
    // A click sent by QTest would otherwise say nothing about whether a user could reach the
    // button. The ASSERT leaves this helper only, not the calling test.
    void click(QPushButton* button) {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // False while there is no job, so it can be polled before the runner has put one in the store.
    bool statusIs(const char* status) const { return state().job && state().job->status == status; }

    std::unique_ptr<MonitorView> view;
    // Wraps the fixture's simulator but has no effect until a test assigns it to link. It is
    // shared because the link and this fixture both hold on to it.
    std::shared_ptr<HoldingLink> holding = std::make_shared<HoldingLink>(simulator);
    int closes = 0;
};

TEST_F(MonitorViewTest, FollowsAJobThroughPauseResumeAndStop) {
    // Half of the 2000 lines. Both values are set before the start, since the stream looks at them
    // as soon as it runs.
    holding->holdAt = 1000;
    holding->released = false;
    link = holding;
    open(programOf(2000));
    show("en", "light");
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->jobSection()->isVisible());

    runner->start();
    // The line count comes from the streaming thread and the job from the store, and either can be
    // there first, so both are awaited.
    ASSERT_TRUE(executor.runUntil([&] { return holding->done() >= 1000 && state().job; }));
    // Gives the monitor time to draw the running job, because click() insists on a visible pause
    // button.
    executor.advance(Millis(200));
    settle();
    click(view->pauseButton());
    ASSERT_TRUE(executor.runUntil([this] { return statusIs("paused"); }));
    holding->released = true;       // the pause flag holds the stream from here
    executor.advance(Millis(200));  // the monitor's ticks draw the held job
    settle();
    EXPECT_TRUE(view->jobSection()->isVisible());
    EXPECT_FALSE(view->emptyState()->isVisible());
    const JobState& job = *state().job;
    EXPECT_GT(job.sent, 0);
    EXPECT_LT(job.sent, job.total);
    // Drops the percent sign, so "50%" becomes 50. Text that is not a number gives 0 and fails the
    // range check below.
    const int percent = view->percentText().chopped(1).toInt();
    EXPECT_TRUE(percent > 0 && percent < 100) << view->percentText().toStdString();
    EXPECT_TRUE(view->summaryText().startsWith(QStringLiteral("Paused · Simulator · ")))
        << view->summaryText().toStdString();
    EXPECT_FALSE(view->pauseButton()->isVisible());
    EXPECT_TRUE(view->resumeButton()->isVisible());
    EXPECT_TRUE(view->stopButton()->isVisible());
    // On the simulator the preview regenerates the project's program and stands inside it.
    ASSERT_TRUE(executor.runUntil([this] { return view->preview()->packer().ready(); }));
    EXPECT_FALSE(view->preview()->packer().path().packed.segs.empty());
    const double cursor = view->preview()->shownCursor();
    EXPECT_GT(cursor, 0);
    EXPECT_LT(cursor, view->preview()->packer().path().packed.totalLen);
    const QString elapsed = view->elapsedText();
    executor.advance(Millis(3000));  // paused: the clock and the cursor stand still
    settle();
    EXPECT_EQ(view->elapsedText(), elapsed);
    EXPECT_DOUBLE_EQ(view->preview()->shownCursor(), cursor);
    saveShot(*view, "monitor_half_way_en_light.png");

    click(view->resumeButton());
    ASSERT_TRUE(executor.runUntil([this] { return statusIs("running"); }));
    settle();
    EXPECT_TRUE(view->pauseButton()->isVisible());

    click(view->stopButton());
    finishJob();
    // The stop finishes after the click has returned, so the message in the store serves as the
    // sign that it is through.
    ASSERT_TRUE(executor.runUntil([this] { return store->flash() == "Job stopped"; }));
    settle();
    // A job stopped by hand ends with the same status as a failed one; there is no separate value
    // for it here.
    EXPECT_EQ(state().job->status, "error");
    EXPECT_FALSE(view->stopButton()->isVisible());
    EXPECT_EQ(view->remainingText(), QStringLiteral("0:00:00"));
    click(view->closeButton());
    // The callback merely counts, so the view outlives its own close and can be checked for its
    // empty state.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(state().job);
    settle();
    EXPECT_TRUE(view->emptyState()->isVisible());
}

TEST_F(MonitorViewTest, AFinishedJobInChineseDark) {
    open(programOf(300));
    show("zh", "dark");
    runner->start();
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return statusIs("done"); }));
    // A finished job does not imply a packed path, so the preview is awaited separately before its
    // badge and the picture are taken.
    ASSERT_TRUE(executor.runUntil([this] { return view->preview()->packer().ready(); }));
    settle();
    EXPECT_EQ(view->percentText(), QStringLiteral("100%"));
    EXPECT_EQ(view->preview()->badgeText(), QStringLiteral("100%"));
    EXPECT_EQ(view->remainingText(), QStringLiteral("0:00:00"));
    EXPECT_TRUE(view->closeButton()->isVisible());
    EXPECT_EQ(view->closeButton()->text(), phoneText(*store, "close"));
    EXPECT_FALSE(view->pauseButton()->isVisible());
    saveShot(*view, "monitor_done_zh_dark.png");
}

TEST_F(MonitorViewTest, AFinishedJobInArabic) {
    open(programOf(300));
    show("ar", "light");
    // show() sets the language but not the direction, so mirroring is switched on by hand for this
    // view.
    view->setLayoutDirection(Qt::RightToLeft);
    runner->start();
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return statusIs("done"); }));
    ASSERT_TRUE(executor.runUntil([this] { return view->preview()->packer().ready(); }));
    settle();
    EXPECT_EQ(view->closeButton()->text(), phoneText(*store, "close"));
    // Comparing with phoneText alone would still pass if Arabic fell back to the English word.
    EXPECT_NE(view->closeButton()->text(), QStringLiteral("Close"));
    saveShot(*view, "monitor_done_ar_light.png");
}

// A finished job's monitor in English light and dark, Arabic and Chinese, switched while it
// shows.
TEST_F(MonitorViewTest, PicturesInEachLook) {
    open(programOf(300));
    show("en", "light");
    runner->start();
    finishJob();
    ASSERT_TRUE(executor.runUntil([this] { return statusIs("done"); }));
    ASSERT_TRUE(executor.runUntil([this] { return view->preview()->packer().ready(); }));
    // One view lives through all the looks, so texts and direction must change in place and not
    // just at construction.
    for (const Look& look : kLooks) {
        SCOPED_TRACE(look.name());
        applyLook(*store, look);
        settle();
        EXPECT_EQ(view->layoutDirection(), look.rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(view->closeButton()->text(), phoneText(*store, "close"));
        EXPECT_EQ(view->percentText(), QStringLiteral("100%"));
        saveShot(*view, "monitor-done-" + look.name() + ".png");
    }
    // The destructor resets the interface style but not the direction, so it is put back here for
    // the tests that follow.
    applyLanguageDirection("en");
}

TEST_F(MonitorViewTest, AnInterruptedJobOffersItsResumeThroughTheSafetySheet) {
    open();
    // The interrupted job is written straight into the store and no runner starts. Job and
    // checkpoint name the same project and the same 10 of 100 lines, so that they describe one
    // job.
    JobState job;
    job.projectId = "proj_ABCDEF1234";
    job.projectName = "Coaster";
    job.status = "error";
    job.error = "interrupted";
    job.total = 100;
    job.sent = 10;
    JobCheckpoint checkpoint;
    checkpoint.projectId = job.projectId;
    checkpoint.projectName = job.projectName;
    checkpoint.sent = 10;
    checkpoint.total = 100;
    store->edit([&](AppState& s) {
        s.job = job;
        s.jobCheckpoint = checkpoint;
    });
    show("en", "light");
    EXPECT_TRUE(view->resumeJobButton()->isVisible());
    EXPECT_TRUE(view->closeButton()->isVisible());
    EXPECT_FALSE(view->stopButton()->isVisible());
    const auto labels = view->jobSection()->findChildren<QLabel*>();
    // Visibility is part of the check, since a hidden label could hold the text without the user
    // seeing it.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
        return l->isVisible() && l->text() == QStringLiteral("interrupted");
    }));
    click(view->resumeJobButton());
    settle();
    ASSERT_NE(view->resumeSheet(), nullptr);
    EXPECT_TRUE(view->resumeSheet()->isVisible());
    QTest::mouseClick(view->resumeSheet()->cancelButton(), Qt::LeftButton);
    settle();
    // processEvents() does not carry out deleteLater() by itself outside a running event loop, so
    // the deferred deletions are flushed before the sheet is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->resumeSheet(), nullptr);
    EXPECT_EQ(state().job->status, "error") << "cancel resumes nothing";
    EXPECT_TRUE(state().jobCheckpoint);
}

TEST_F(MonitorViewTest, PreparationBannerAndItsCancel) {
    open();
    show("en", "light");
    // Sets the preparation state directly in the store, so the banner is tested without preparing
    // a job.
    store->setJobPreparing(true);
    store->setJobPrepareProgress(0.42);
    settle();
    EXPECT_TRUE(view->banner()->isVisible());
    EXPECT_FALSE(view->emptyState()->isVisible());
    const auto labels = view->banner()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("42%"); }));
    store->setJobPreparing(false);
    settle();
    EXPECT_FALSE(view->banner()->isVisible());
    EXPECT_TRUE(view->emptyState()->isVisible());
    // Pressed after the preparation has ended, with the empty state showing: all it has to do then
    // is call the close callback once.
    click(view->cancelButton());
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace pelkor::test
