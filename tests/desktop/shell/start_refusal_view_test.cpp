// start_refusal_view_test.cpp - A start that the job's work-area check refuses: its reason stays
// readable on the workspace after the start's other notices have gone, until it is dismissed.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "app/store/name_text.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/flash_banner_view.h"
#include "desktop/shell/mac_oob_toast_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shot_file.h"
#include "desktop/ui_fixture.h"
#include "i18n/i18n.h"
#include "job/job_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

class StartRefusalTest : public JobTest {
  protected:
    StartRefusalTest() {
        qtApp();
        MacOOBToast::installShared(&toast);
    }
    ~StartRefusalTest() override {
        app.reset();
        store.reset();
        settleQt(executor);
        MacOOBToast::installShared(nullptr);
    }

    // The workspace in `language` over a connected simulator and a program that leaves the
    // 300 × 200 mm bed at X 350; the runner's refusal hook is the program's.
    MainWindow& openWorkspace(const std::string& language) {
        std::vector<std::string> program = programOf(20);
        program.insert(program.end() - 1, "G1 X350 Y10 S500 F3000");
        hooks.outOfBedNotice = [this](const std::string& text) {
            const auto refuse = toast.holdFunction(*store);
            refuse(text);
        };
        open(program);
        store->edit([&language](AppState& s) {
            s.onboardingDone = true;
            s.settings.language = language;
            s.settings.theme = "light";
        });
        app = std::make_unique<PELKORApp>(*store);
        MainWindow& main = app->showMainWindow();
        main.resize(900, 560);
        settleQt(executor);
        return main;
    }
    const MacOOBToastView* viewIn(MainWindow& main) {
        auto* workspace = dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
        return workspace != nullptr ? workspace->toastView() : nullptr;
    }
    // Lets virtual time pass with Qt's events delivered along the way.
    void pass(Millis span) {
        for (Millis done{0}; done < span; done += 100ms) {
            executor.advance(100ms);
            settleQt(executor);
        }
    }

    MacOOBToast toast{executor};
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
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->presence() == 1.0; }, 3000));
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

}  // namespace
}  // namespace pelkor::test
