// resume_notice_test.cpp - A job stopped part way is offered at the next start: the notice over
// the workspace and its button to the resume card, offscreen, with pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>
#include <string>

#include "desktop/model/shell/resume_notice.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "job/job_fixture.h"
#include "phone/device/device_view.h"
#include "phone/main_tab_view.h"

namespace pelkor::test {
namespace {

class ResumeNoticeTest : public JobTest {
  protected:
    ResumeNoticeTest() { qtApp(); }
    ~ResumeNoticeTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settleQt(executor);
    }

    // The store as a quit during a job leaves it: the job stopped, its checkpoint at line 40 of
    // 100; without `stopped`, the job finished.
    void leaveJob(bool stopped, const std::string& language, const std::string& theme) {
        open();
        store->edit([&](AppState& s) {
            s.onboardingDone = true;
            s.settings.language = language;
            s.settings.theme = theme;
            JobState job;
            job.status = stopped ? "error" : "done";
            job.error = stopped ? "stopped" : "";
            s.job = job;
            JobCheckpoint checkpoint;
            checkpoint.projectId = "proj_ABCDEF1234";
            checkpoint.projectName = "Coaster";
            checkpoint.gcodeFileName = "resume_EF1234.gcode";
            checkpoint.sent = 40;
            checkpoint.total = 100;
            s.jobCheckpoint = checkpoint;
        });
    }
    // The program's start: the application and its window at a laptop's size.
    void start() {
        app = std::make_unique<PELKORApp>(*store);
        main = &app->showMainWindow();
        main->resize(1366, 768);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        settleQt(executor);
    }
    QMessageBox* notice() const {
        return main->findChild<QMessageBox*>(QStringLiteral("resumeNotice"));
    }
    WorkspacePresenter& presenter() const {
        return dynamic_cast<MacWorkspaceView*>(main->rootView()->content())->presenter();
    }
    // Presses the notice's button and gives the phone-style screens it opened.
    MainTabView& openCard() {
        auto* show = notice()->findChild<QPushButton*>(QStringLiteral("showUnfinishedJob"));
        EXPECT_NE(show, nullptr);
        QTest::mouseClick(show, Qt::LeftButton);
        settleQt(executor);
        EXPECT_NE(presenter().classicTabs(), nullptr);
        return *presenter().classicTabs();
    }

    std::unique_ptr<PELKORApp> app;
    MainWindow* main = nullptr;
};

TEST_F(ResumeNoticeTest, AStartWithAStoppedJobSaysSoAndItsButtonOpensTheResumeCard) {
    leaveJob(true, "en", "light");
    start();
    QMessageBox* shown = notice();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->text(), QStringLiteral("An unfinished job can be resumed: Coaster · 40%"));
    EXPECT_TRUE(shown->informativeText().contains(QStringLiteral("Window › Mobile UI › Device")))
        << shown->informativeText().toStdString();
    saveShot(*main, "resume-notice-window-en-light.png");
    saveShot(*shown, "resume-notice-en-light.png");

    MainTabView& tabs = openCard();
    EXPECT_EQ(notice(), nullptr) << "the notice closed";
    EXPECT_TRUE(presenter().classicCover()->isVisible());
    EXPECT_EQ(tabs.model().tab(), MainTab::Device);
    ASSERT_NE(tabs.device(), nullptr);
    EXPECT_TRUE(tabs.device()->resumeCard()->isVisible());
    EXPECT_EQ(tabs.device()->resumeBody()->text(),
              QStringLiteral("Continue “Coaster · 40%” from the last progress?"));
    saveShot(*main, "resume-card-en-light.png");

    // The notice is the start's: the workspace showing again brings no second one.
    app->workspace().setShowClassic(false);
    settleQt(executor);
    main->hide();
    main->show();
    settleQt(executor);
    EXPECT_EQ(notice(), nullptr);
}

// Records, as the notice shows, whether the window it belongs to is already on screen.
class NoticeShowWatch : public QObject {
  public:
    std::optional<bool> windowShownFirst;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (event->type() == QEvent::Show && box != nullptr &&
            box->objectName() == QStringLiteral("resumeNotice") && !windowShownFirst) {
            const QWindow* under = box->parentWidget()->window()->windowHandle();
            windowShownFirst = under != nullptr && under->isVisible();
        }
        return false;
    }
};

// A window manager stacks a window shown after its notice over it: the notice waits for it.
TEST_F(ResumeNoticeTest, TheNoticeComesOnlyOnceTheWindowIsOnScreen) {
    leaveJob(true, "en", "light");
    NoticeShowWatch watch;
    qApp->installEventFilter(&watch);
    start();
    qApp->removeEventFilter(&watch);
    ASSERT_NE(notice(), nullptr);
    ASSERT_TRUE(watch.windowShownFirst.has_value());
    EXPECT_TRUE(*watch.windowShownFirst);
}

TEST_F(ResumeNoticeTest, AFinishedJobOrNoneBringsNoNotice) {
    leaveJob(false, "en", "light");
    start();
    EXPECT_EQ(notice(), nullptr) << "a job that ended done offers no resume";
    app.reset();
    settleQt(executor);
    store->edit([](AppState& s) {
        s.job.reset();
        s.jobCheckpoint.reset();
    });
    start();
    EXPECT_EQ(notice(), nullptr) << "no checkpoint";
}

TEST_F(ResumeNoticeTest, TheNoticeAndTheCardInArabicOnADarkWindow) {
    leaveJob(true, "ar", "dark");
    start();
    QMessageBox* shown = notice();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(shown->text().contains(QStringLiteral("Coaster · 40%")));
    EXPECT_FALSE(shown->text().startsWith(QStringLiteral("An unfinished job")));
    saveShot(*shown, "resume-notice-ar-dark.png");
    MainTabView& tabs = openCard();
    EXPECT_EQ(tabs.model().tab(), MainTab::Device);
    ASSERT_NE(tabs.device(), nullptr);
    EXPECT_TRUE(tabs.device()->resumeCard()->isVisible());
    saveShot(*main, "resume-card-ar-dark.png");
}

TEST_F(ResumeNoticeTest, AJobStoppedByQuittingOnTheSimulatorIsOfferedAtTheNextStart) {
    open(programOf(996));
    store->edit([](AppState& s) { s.onboardingDone = true; });
    start();
    bool quit = false;
    app->file().setTestMode(true);  // the question is answered here, not in a box
    app->file().setQuit([&quit] { quit = true; });
    // The simulator acknowledges every line at once; the job then runs for its estimated time.
    runner->start();
    ASSERT_TRUE(executor.runUntil([this] { return runner->supervising(); }));
    executor.advance(Millis(store->jobEstimateMs() / 4));
    app->file().quitApp();
    ASSERT_TRUE(executor.runUntil([this] { return app->file().jobQuitAsked(); }));
    app->file().answerJobQuit(true);
    ASSERT_TRUE(executor.runUntil([&quit] { return quit; }));
    settleSaves();
    app.reset();
    settleQt(executor);
    store.reset();
    executor.runReady();

    open(programOf(996));
    ASSERT_TRUE(resumeNotice(*store));
    start();
    QMessageBox* shown = notice();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(
        shown->text().startsWith(QStringLiteral("An unfinished job can be resumed: Coaster · ")))
        << shown->text().toStdString();
    saveShot(*shown, "resume-notice-after-quit-en-light.png");
}

}  // namespace
}  // namespace pelkor::test
