// oob_toast_view_test.cpp - The floating notice over the workspace: clicks pass, texts come and go.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <stdexcept>

#include "desktop/model/job/start_checklist.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/model/shell/run_notices.h"
#include "desktop/shell/mac_oob_toast_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shell/workspace_presenter.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"
#include "geometry/region_fixtures.h"
#include "model/design/project.h"
#include "phone/device/device_view.h"
#include "phone/main_tab_view.h"

namespace pelkor {
namespace {

using test::saveShot;

using namespace std::chrono_literals;

// Runs the notice in three settings: in a bare host widget, in the full main window, and wired to
// a machine session. A test puts text into one MacOOBToast, the view over the workspace picks it
// up and fades in or out, and the checks begin once its presence reaches the wanted value. Each
// fixture owns its toast and installs it as the shared one, so a window built later by the
// application shows the same text the test sets. The toast runs on the fixture's executor, while
// the fades are waited for in real time with the event loop turning.
bool waitForPresence(const MacOOBToastView& view, double presence) {
    return QTest::qWaitFor([&] { return view.presence() == presence; }, test::kHangGuardMs);
}

class OOBToastViewTest : public test::UiTest {
  protected:
    OOBToastViewTest() { MacOOBToast::installShared(&toast); }
    ~OOBToastViewTest() override {
        // The windows go first, while the shared toast is still installed; the style is then put
        // back because it applies to the whole process and a dark test would colour the next one.
        app.reset();
        MacOOBToast::installShared(nullptr);
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    // The main window on the workspace, in `language` and `theme`, with a design whose
    // right-hand square lies wholly beyond the bed: the job leaves it out.
    MainWindow& openWorkspace(const std::string& language, const std::string& theme) {
        openWorkspaceStore(language, theme, [](Project& p) {
            // The bed ends at x = 100. "inside" spans x 10 to 30 and is engraved; "square" spans
            // 105 to 125, so even its left edge is 5 past the bed.
            p.bedW = 100;
            p.bedH = 100;
            p.elements = {test::rect("inside", 10, 10, 20, 20),
                          test::rect("square", 105, 10, 20, 20)};
        });
        app = std::make_unique<PELKORApp>(*store);
        MainWindow& main = app->showMainWindow();
        main.resize(760, 420);
        settle();
        return main;
    }
    // Null when the window shows something other than the workspace, such as the wizard, so
    // callers assert on it before waiting.
    const MacOOBToastView* viewIn(MainWindow& main) {
        auto* workspace = dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
        return workspace != nullptr ? workspace->toastView() : nullptr;
    }

    // Declared before `app`, so it would still outlive the windows if the destructor's explicit
    // reset were dropped.
    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
};

TEST_F(OOBToastViewTest, AClickThroughTheNoticeReachesTheWidgetBelow) {
    QWidget host;
    host.resize(600, 300);
    auto* below = new QPushButton(QStringLiteral("Below"), &host);
    below->setGeometry(250, 16, 100, 40);
    // Made after the button, so Qt stacks it above: the view lies between the pointer and the
    // button.
    auto* view = new MacOOBToastView(toast, &host);
    int clicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    toast.show("Some shapes are outside the work area; those parts will not be engraved.");
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    EXPECT_EQ(view->geometry(), host.rect());
    // Without this the click could land beside the notice and the test would pass while proving
    // nothing.
    ASSERT_TRUE(view->noticeRect().contains(below->geometry().center()));

    // Sent to the window rather than to the button, so Qt itself picks the widget under the point.
    // A click aimed at the button would skip the view altogether.
    QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, below->geometry().center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(OOBToastViewTest, TheNoticeFollowsItsHostsSizeAndGoesThreeSecondsAfterTheLastShow) {
    QWidget host;
    host.resize(400, 200);
    auto* view = new MacOOBToastView(toast, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_TRUE(view->noticeRect().isEmpty());

    toast.show("A long notice that has to wrap onto a second line because the host is narrow.");
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    // Kept as the measure for the wider host: the same text at 400 pixels needs more lines than at
    // 900.
    const QRect narrow = view->noticeRect();
    EXPECT_EQ(narrow.top(), MacOOBToastView::kTopGap);
    EXPECT_LE(narrow.width(), 400);

    host.resize(900, 200);
    settle();
    EXPECT_EQ(view->geometry(), host.rect());
    const QRect wide = view->noticeRect();
    EXPECT_LE(wide.width(), MacOOBToastView::kMaxWidth);
    EXPECT_LT(wide.height(), narrow.height());  // fewer lines when wider, never cut

    view->setFontScale(1.25);
    EXPECT_GT(view->noticeRect().height(), wide.height());

    // The countdown passes on the executor's clock, with no real waiting; the fade that follows is
    // what the next line waits for.
    executor.advance(3000ms);
    ASSERT_TRUE(waitForPresence(*view, 0.0));
    EXPECT_TRUE(view->noticeRect().isEmpty());
}

// What the window shows: the backing store, which keeps every pixel no repaint reached.
QImage onScreen(QWidget& window) {
    // Both sides of the later comparisons are converted to one format, since images of different
    // formats may differ where their visible pixels do not.
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

TEST_F(OOBToastViewTest, ANewerTextReplacesTheShownOneOnScreen) {
    QWidget host;
    host.setAutoFillBackground(true);
    host.resize(600, 300);
    auto* view = new MacOOBToastView(toast, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    toast.show("Some shapes are outside the work area; those parts will not be engraved.");
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    settle();

    // The refusal at the press follows the warning while it is still fully shown.
    toast.hold("Toolpath leaves the bed (X 301.00, Y 195.00).");
    // grab() paints the whole host afresh, so the two images match once the screen holds no
    // remains of the earlier text. It is polled because the new text reaches the screen through
    // the event loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return onScreen(host) == host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        },
        test::kHangGuardMs));
    // A much shorter text: the strip the longer notice covered has to be repainted as well, or its
    // ends would stay visible.
    toast.show("Job stopped");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return onScreen(host) == host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        },
        test::kHangGuardMs));
}

TEST_F(OOBToastViewTest, TheOutOfBoundsNoticeInEnglishOnALightWorkspace) {
    MainWindow& main = openWorkspace("en", "light");
    const MacOOBToastView* view = viewIn(main);
    ASSERT_NE(view, nullptr);
    // The toast is passed in directly, yet the window's own view shows it, which works because the
    // fixture installed that toast as the shared one.
    ASSERT_TRUE(warnIfShapesOutsideWorkArea(store->activeProject(), kv, toast));
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    EXPECT_EQ(view->shownText(),
              QStringLiteral("Some shapes are outside the work area; those parts will not be "
                             "engraved."));
    saveShot(main, "oob-notice-en-light.png");
}

TEST_F(OOBToastViewTest, TheOutOfBoundsNoticeInArabicOnADarkWorkspace) {
    MainWindow& main = openWorkspace("ar", "dark");
    const MacOOBToastView* view = viewIn(main);
    ASSERT_NE(view, nullptr);
    // The direction follows from the stored language; the test sets no direction itself.
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    ASSERT_TRUE(warnIfShapesOutsideWorkArea(store->activeProject(), kv, toast));
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    EXPECT_EQ(view->shownText(),
              QStringLiteral("بعض الأشكال خارج منطقة العمل؛ لن تُنقش تلك الأجزاء."));
    saveShot(main, "oob-notice-ar-dark.png");
}

// The session's framing notice, shown through the same notice over the workspace.
class FramingToastTest : public test::SessionTest {
  protected:
    // Widgets need a QApplication, so it is made before a test builds any window.
    FramingToastTest() {
        test::qtApp();
        MacOOBToast::installShared(&toast);
        noticeFraming(toast, *session);  // as the program wires it
    }
    // The session belongs to the base class and outlives `toast`, a member of this one. Its toast
    // pointer and frame hook are cleared here so that neither refers to a destroyed object.
    ~FramingToastTest() override {
        session->setToast(nullptr);
        session->setFrameHook(nullptr);
        MacOOBToast::installShared(nullptr);
    }
    // The active project: one square to cut at `x`, `y`.
    void designWithSquareAt(const std::string& name, double x, double y, double side) {
        SharedProject project = store->createProject(name);
        store->editProject(project->id, [&](Project& p) {
            DesignElement square = test::rect("square", x, y, side, side);
            square.mode = "cut";
            p.elements = {square};
        });
    }
    // The main window of `app` on screen with its workspace.
    MacWorkspaceView& showWorkspace(PELKORApp& app) {
        MainWindow& main = app.showMainWindow();
        main.resize(1280, 820);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        auto* found = dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
        if (found == nullptr || found->toastView() == nullptr) {
            throw std::runtime_error("the main window shows no workspace with its notice");
        }
        return *found;
    }

    MacOOBToast toast{executor};
};

TEST_F(FramingToastTest, AFramingToastFromTheSessionShowsOverTheWorkspace) {
    // Set before the window is built: with onboarding unfinished the window would show the wizard,
    // and showWorkspace would throw.
    store->edit([](AppState& s) { s.onboardingDone = true; });
    PELKORApp app(*store);
    MacWorkspaceView& workspace = showWorkspace(app);

    // A square of 10 at (5000, 5000) is off the bed, so the session refuses to send the frame and
    // explains it through the toast.
    designWithSquareAt("Far", 5000, 5000, 10);
    connectSimulator();
    session->frame();
    ASSERT_EQ(toast.text(), "The design is outside the bed, so the frame was not sent.");
    ASSERT_TRUE(waitForPresence(*workspace.toastView(), 1.0));
    EXPECT_EQ(workspace.toastView()->shownText(),
              QStringLiteral("The design is outside the bed, so the frame was not sent."));
}

// A refusal held from an earlier start goes when a framing from the phone-style Device tab
// goes to the machine.
TEST_F(FramingToastTest, AFramingFromThePhoneDeviceTabTakesAHeldRefusalAway) {
    store->edit([](AppState& s) { s.onboardingDone = true; });
    // The square spans 20 to 50 on both axes, so this framing is accepted and really goes out.
    designWithSquareAt("Near", 20, 20, 30);
    connectSimulator();
    PELKORApp app(*store);
    MacWorkspaceView& workspace = showWorkspace(app);
    toast.hold("Toolpath leaves the bed (X 350.00, Y 10.00).");
    // The refusal must be fully visible first; otherwise its absence at the end would say nothing.
    ASSERT_TRUE(waitForPresence(*workspace.toastView(), 1.0));

    app.workspace().setShowClassic(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.presenter().classicTabs() != nullptr; },
                                test::kHangGuardMs));
    MainTabView& tabs = *workspace.presenter().classicTabs();
    tabs.model().goToDeviceTab();
    // The tabs can exist before their Device screen does, hence the null check ahead of the tile
    // on each try.
    ASSERT_TRUE(QTest::qWaitFor(
        [&tabs] {
            return tabs.device() != nullptr &&
                   tabs.device()->actionTile(DeviceAction::Frame)->isVisible();
        },
        test::kHangGuardMs));
    QTest::mouseClick(tabs.device()->actionTile(DeviceAction::Frame), Qt::LeftButton);
    // Checked straight after the click, before the event loop turns again: pressing Frame drops
    // the held text at once, without waiting for the machine's answer.
    EXPECT_FALSE(toast.held());
    EXPECT_EQ(toast.text(), std::nullopt);
    ASSERT_TRUE(settle([this] { return store->flash() == "Frame sent"; }));

    // The phone-style cover is taken off first, so the last checks and the picture are of the
    // workspace itself.
    app.workspace().setShowClassic(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace.presenter().classicCover() == nullptr; },
                                test::kHangGuardMs));
    ASSERT_TRUE(waitForPresence(*workspace.toastView(), 0.0));
    EXPECT_TRUE(workspace.toastView()->noticeRect().isEmpty());
    test::saveShot(*workspace.window(), "refusal-gone-after-phone-frame-en.png");
}

}  // namespace
}  // namespace pelkor
