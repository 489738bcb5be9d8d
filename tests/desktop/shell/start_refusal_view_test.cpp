// start_refusal_view_test.cpp - What a start says about the work area, as the workspace shows it:
// shapes left out named at the start question, a refusal of the job's work-area check kept
// readable until dismissed or until a later start, resume or framing goes to the machine.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/store/name_text.h"
#include "desktop/job/job_safety_dialog.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/shell/run_notices.h"
#include "desktop/shell/flash_banner_view.h"
#include "desktop/shell/mac_oob_toast_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/shot_file.h"
#include "desktop/ui_fixture.h"
#include "i18n/i18n.h"
#include "job/job_fixture.h"
#include "phone/device/device_view.h"
#include "phone/editor/editor_view.h"
#include "phone/main_tab_view.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

const std::string kLeftOut =
    "Some shapes are outside the work area; those parts will not be engraved.";

class StartRefusalTest : public JobTest {
  protected:
    StartRefusalTest() {
        qtApp();
        MacOOBToast::installShared(&toast);
        // The runner speaks through the notice as the program wires it.
        hooksOfStore = [this](AppStore& st, LiveJobRunner::Hooks& given) {
            noticeJobRuns(toast, given, st);
        };
        // Every text the notice comes to show, in order.
        watch = toast.changed().connect([this] {
            if (toast.text() && (shown.empty() || shown.back() != *toast.text())) {
                shown.push_back(*toast.text());
            }
        });
    }
    ~StartRefusalTest() override {
        app.reset();
        store.reset();
        settleQt(executor);
        MacOOBToast::installShared(nullptr);
    }

    // The workspace in `language` over a connected simulator and a program that leaves the
    // 300 × 200 mm bed at X 350.
    MainWindow& openWorkspace(const std::string& language) {
        std::vector<std::string> program = programOf(20);
        program.insert(program.end() - 1, "G1 X350 Y10 S500 F3000");
        open(program);
        return showWorkspace(language);
    }
    // The workspace over a connected simulator and a design of `elements` on the 300 × 200 mm
    // bed, which the job writes itself.
    MainWindow& openDesign(std::vector<DesignElement> elements) {
        open();
        Project design = *store->activeProject();
        design.importedGcode.reset();
        design.elements = std::move(elements);
        setProject(design);
        return showWorkspace("en");
    }
    MainWindow& showWorkspace(const std::string& language) {
        store->edit([&language](AppState& s) {
            s.onboardingDone = true;
            s.settings.language = language;
            s.settings.theme = "light";
            s.device.connected = true;
        });
        app = std::make_unique<PELKORApp>(*store);
        MainWindow& main = app->showMainWindow();
        main.resize(900, 560);
        main.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        settleQt(executor);
        return main;
    }
    MacWorkspaceView* workspaceIn(MainWindow& main) {
        return dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
    }
    const MacOOBToastView* viewIn(MainWindow& main) {
        MacWorkspaceView* workspace = workspaceIn(main);
        return workspace != nullptr ? workspace->toastView() : nullptr;
    }
    // Qt's events and the executor's ready work until `done` holds.
    bool waitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                executor.runReady();
                return done();
            },
            5000);
    }
    // Lets virtual time pass with Qt's events delivered along the way.
    void pass(Millis span) {
        for (Millis done{0}; done < span; done += 100ms) {
            executor.advance(100ms);
            settleQt(executor);
        }
    }
    // The workspace's start question, as the job panel's Start and the menu's Start Job ask it.
    QMessageBox* askToStart(MainWindow& main) {
        app->workspace().setConfirmStart(true);
        WorkspacePresenter& presenter = workspaceIn(main)->presenter();
        EXPECT_TRUE(waitFor([&presenter] {
            return presenter.startConfirmation() != nullptr &&
                   presenter.startConfirmation()->isVisible();
        }));
        return presenter.startConfirmation();
    }
    void press(QMessageBox& question, const QString& text) {
        for (QAbstractButton* button : question.buttons()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    // A start that the job's work-area check refuses, pressed through the runner as every
    // screen does, its reason on the canvas; the reason.
    std::string refusedStart(MainWindow& main) {
        runner->start();
        EXPECT_TRUE(executor.runUntil([this] { return !runner->jobTaskRunning(); }));
        settleQt(executor);
        EXPECT_FALSE(state().job) << "nothing started";
        EXPECT_TRUE(toast.held());
        const MacOOBToastView* view = viewIn(main);
        EXPECT_TRUE(view != nullptr &&
                    QTest::qWaitFor([view] { return view->presence() == 1.0; }, kHangGuardMs));
        return toast.text().value_or("");
    }
    // The phone-style screens over the workspace, as Window › Mobile UI opens them.
    MainTabView& phoneViews(MainWindow& main) {
        app->workspace().setShowClassic(true);
        WorkspacePresenter& presenter = workspaceIn(main)->presenter();
        EXPECT_TRUE(waitFor([&presenter] { return presenter.classicTabs() != nullptr; }));
        return *presenter.classicTabs();
    }
    // Both presses of the safety sheet: the second runs at once.
    void runThrough(JobSafetyDialog& safety) {
        QTest::mouseClick(safety.startButton(), Qt::LeftButton);
        QTest::mouseClick(safety.startButton(), Qt::LeftButton);
    }
    // Back on the workspace: no notice over the canvas.
    void expectNoNoticeOnTheCanvas(MainWindow& main, const std::string& shot) {
        app->workspace().setShowClassic(false);
        const MacOOBToastView* view = viewIn(main);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(
            waitFor([&] { return workspaceIn(main)->presenter().classicCover() == nullptr; }));
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->presence() == 0.0; }, kHangGuardMs));
        EXPECT_TRUE(view->noticeRect().isEmpty());
        saveShot(main, shot);
    }

    MacOOBToast toast{executor};
    Connection watch;
    std::vector<std::string> shown;
    std::unique_ptr<PELKORApp> app;
};

TEST_F(StartRefusalTest, TheReasonOutlastsTheStartsOtherNoticesUntilDismissed) {
    for (const std::string language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        MainWindow& main = openWorkspace(language);
        const MacOOBToastView* view = viewIn(main);
        ASSERT_NE(view, nullptr);
        const FlashBannerView* banner = main.rootView()->banner();

        runner->start();
        ASSERT_TRUE(executor.runUntil([this] { return !runner->jobTaskRunning(); }));
        settleQt(executor);
        EXPECT_FALSE(state().job) << "nothing started";
        const std::string reason = state().messages.front().body;
        EXPECT_EQ(reason, replacePlaceholder(replacePlaceholder(I18n::text("jobOutOfBed", language),
                                                                "{x}", "350.00"),
                                             "{y}", "10.00"));
        // The start's progress notice gives way to the reason at once.
        EXPECT_EQ(toast.text(), reason);
        EXPECT_TRUE(banner->text().isEmpty()) << banner->text().toStdString();

        // Long after the banner and a passing notice would have gone, the reason is on screen.
        pass(10s);
        EXPECT_EQ(toast.text(), reason);
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->presence() == 1.0; }, kHangGuardMs));
        EXPECT_EQ(view->shownText(), QString::fromStdString(reason));
        EXPECT_FALSE(view->noticeRect().isEmpty());
        EXPECT_TRUE(banner->text().isEmpty() || !banner->isVisible());
        saveShot(main, "start-refusal-" + language + ".png");

        // A click on it dismisses it; clicks elsewhere pass to the canvas as before.
        QTest::mouseClick(const_cast<MacOOBToastView*>(view), Qt::LeftButton, {},
                          view->noticeRect().center());
        settleQt(executor);
        EXPECT_FALSE(toast.text());
        EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));

        app.reset();
        settleQt(executor);
    }
}

TEST_F(StartRefusalTest, AStartWithAShapeWhollyOutsideSaysItIsLeftOutAndRuns) {
    MainWindow& main = openDesign({rectAt("inside", 20, 20), rectAt("beyond", 340, 20)});
    QMessageBox* question = askToStart(main);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(toast.text(), kLeftOut);
    EXPECT_FALSE(toast.held());
    const MacOOBToastView* view = viewIn(main);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->presence() == 1.0; }, kHangGuardMs));
    EXPECT_EQ(view->shownText(), QString::fromStdString(kLeftOut));
    saveShot(main, "start-left-out-en.png");

    press(*question, QStringLiteral("Start"));
    ASSERT_TRUE(executor.runUntil([this] { return state().job.has_value(); }))
        << store->flash().value_or("");
    finishJob();
    EXPECT_EQ(state().job->status, "done");
    EXPECT_FALSE(consoleHas(state(), "> gcode bed FAIL"));
    EXPECT_EQ(shown, std::vector<std::string>{kLeftOut}) << "one warning, and it was true";
}

TEST_F(StartRefusalTest, AStartWhoseToolpathLeavesTheBedShowsTheRefusalAlone) {
    // One shape across the edge beside one wholly outside: the job keeps the first, whose
    // toolpath leaves the bed, so nothing runs and nothing is merely left out.
    MainWindow& main = openDesign(
        {rectAt("inside", 20, 20), rectAt("across", 280, 20), rectAt("beyond", 340, 120)});
    QMessageBox* question = askToStart(main);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(toast.text(), std::nullopt) << "the question promises nothing";

    press(*question, QStringLiteral("Start"));
    ASSERT_TRUE(executor.runUntil([this] { return !runner->jobTaskRunning(); }));
    settleQt(executor);
    EXPECT_FALSE(state().job) << "nothing started";
    ASSERT_FALSE(state().messages.empty());
    const std::string reason = state().messages.front().body;
    EXPECT_TRUE(reason.starts_with("Toolpath leaves the bed (X 3")) << reason;
    EXPECT_EQ(shown, std::vector<std::string>{reason});
    EXPECT_TRUE(toast.held());
    const MacOOBToastView* view = viewIn(main);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->presence() == 1.0; }, kHangGuardMs));
    saveShot(main, "start-refused-alone-en.png");
}

TEST_F(StartRefusalTest, AStartFromThePhoneEditorThatRunsTakesTheRefusalAway) {
    MainWindow& main = openDesign({rectAt("across", 280, 20)});
    ASSERT_FALSE(refusedStart(main).empty());

    // Moved inside, the design is started from the phone-style editor.
    store->editProject(store->activeProject()->id, [](Project& p) { p.elements[0].x = 200; });
    MainTabView& tabs = phoneViews(main);
    tabs.model().openEditor();
    ASSERT_TRUE(waitFor([&tabs] { return tabs.editorView() != nullptr; }));
    EditorView* editor = tabs.editorView();
    auto* next = editor->findChild<QPushButton*>(QStringLiteral("editorNext"));
    ASSERT_NE(next, nullptr);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_TRUE(waitFor([editor] { return editor->safetySheet() != nullptr; }));
    runThrough(*editor->safetySheet());
    ASSERT_TRUE(executor.runUntil([this] { return state().job.has_value(); }))
        << store->flash().value_or("");
    EXPECT_EQ(toast.text(), std::nullopt);
    EXPECT_FALSE(toast.held());
    finishJob();
    expectNoNoticeOnTheCanvas(main, "start-refusal-gone-after-phone-start-en.png");
}

TEST_F(StartRefusalTest, AResumeFromThePhoneDeviceTabThatRunsTakesTheRefusalAway) {
    MainWindow& main = openWorkspace("en");
    ASSERT_FALSE(refusedStart(main).empty());

    // The interrupted job of a program that stays inside waits on the Device tab.
    Project good = *store->activeProject();
    good.importedGcode = programOf(96);
    setProject(good);
    store->edit([](AppState& s) {
        JobCheckpoint checkpoint;
        checkpoint.projectId = "proj_ABCDEF1234";
        checkpoint.projectName = "Coaster";
        checkpoint.sent = 50;
        checkpoint.total = 100;
        s.jobCheckpoint = checkpoint;
    });
    MainTabView& tabs = phoneViews(main);
    tabs.model().goToDeviceTab();
    ASSERT_TRUE(waitFor([&tabs] {
        return tabs.device() != nullptr && tabs.device()->resumeButton()->isVisible() &&
               tabs.device()->resumeButton()->isEnabled();
    }));
    DeviceView* device = tabs.device();
    QTest::mouseClick(device->resumeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([device] { return device->safetySheet() != nullptr; }));
    runThrough(*device->safetySheet());
    ASSERT_TRUE(executor.runUntil([this] { return store->jobStreaming() || state().job; }))
        << store->flash().value_or("");
    EXPECT_EQ(toast.text(), std::nullopt);
    EXPECT_FALSE(toast.held());
    finishJob();
    expectNoNoticeOnTheCanvas(main, "start-refusal-gone-after-phone-resume-en.png");
}

}  // namespace
}  // namespace pelkor::test
