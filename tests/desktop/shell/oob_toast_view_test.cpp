// oob_toast_view_test.cpp - The floating notice over the workspace: clicks pass, texts come and go.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

#include "desktop/model/job/start_checklist.h"
#include "desktop/model/shell/mac_oob_toast.h"
#include "desktop/shell/mac_oob_toast_view.h"
#include "desktop/shell/mac_workspace_view.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/root_view.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"
#include "device/session_fixture.h"
#include "geometry/region_fixtures.h"
#include "model/design/project.h"

namespace pelkor {
namespace {

using test::saveShot;

using namespace std::chrono_literals;

bool waitForPresence(const MacOOBToastView& view, double presence) {
    return QTest::qWaitFor([&] { return view.presence() == presence; }, 3000);
}

class OOBToastViewTest : public test::UiTest {
  protected:
    OOBToastViewTest() { MacOOBToast::installShared(&toast); }
    ~OOBToastViewTest() override {
        app.reset();
        MacOOBToast::installShared(nullptr);
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        settle();
    }

    // The main window on the workspace, in `language` and `theme`, with a design whose
    // right-hand square leaves the bed.
    MainWindow& openWorkspace(const std::string& language, const std::string& theme) {
        openWorkspaceStore(language, theme, [](Project& p) {
            p.bedW = 100;
            p.bedH = 100;
            p.elements = {test::rect("square", 95, 10, 20, 20)};
        });
        app = std::make_unique<PELKORApp>(*store);
        MainWindow& main = app->showMainWindow();
        main.resize(760, 420);
        settle();
        return main;
    }
    const MacOOBToastView* viewIn(MainWindow& main) {
        auto* workspace = dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
        return workspace != nullptr ? workspace->toastView() : nullptr;
    }

    MacOOBToast toast{executor};
    std::unique_ptr<PELKORApp> app;
};

TEST_F(OOBToastViewTest, AClickThroughTheNoticeReachesTheWidgetBelow) {
    QWidget host;
    host.resize(600, 300);
    auto* below = new QPushButton(QStringLiteral("Below"), &host);
    below->setGeometry(250, 16, 100, 40);
    auto* view = new MacOOBToastView(toast, &host);
    int clicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    toast.show("Some shapes are outside the work area; those parts will not be engraved.");
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    EXPECT_EQ(view->geometry(), host.rect());
    ASSERT_TRUE(view->noticeRect().contains(below->geometry().center()));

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

    executor.advance(3000ms);
    ASSERT_TRUE(waitForPresence(*view, 0.0));
    EXPECT_TRUE(view->noticeRect().isEmpty());
}

// What the window shows: the backing store, which keeps every pixel no repaint reached.
QImage onScreen(QWidget& window) {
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
    toast.show(
        "Some shapes are outside the work area. A job whose toolpath leaves the bed "
        "does not start: move them inside first.");
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    settle();

    // The refusal at the press follows the warning while it is still fully shown.
    toast.hold("Toolpath leaves the bed (X 301.00, Y 195.00).");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return onScreen(host) == host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        },
        2000));
    toast.show("Job stopped");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return onScreen(host) == host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        },
        2000));
}

TEST_F(OOBToastViewTest, TheOutOfBoundsNoticeInEnglishOnALightWorkspace) {
    MainWindow& main = openWorkspace("en", "light");
    const MacOOBToastView* view = viewIn(main);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(warnIfShapesOutsideWorkArea(store->activeProject(), kv, toast));
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    EXPECT_EQ(view->shownText(),
              QStringLiteral("Some shapes are outside the work area. A job whose toolpath leaves "
                             "the bed does not start: move them inside first."));
    saveShot(main, "oob-notice-en-light.png");
}

TEST_F(OOBToastViewTest, TheOutOfBoundsNoticeInArabicOnADarkWorkspace) {
    MainWindow& main = openWorkspace("ar", "dark");
    const MacOOBToastView* view = viewIn(main);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);
    ASSERT_TRUE(warnIfShapesOutsideWorkArea(store->activeProject(), kv, toast));
    ASSERT_TRUE(waitForPresence(*view, 1.0));
    EXPECT_EQ(view->shownText(),
              QStringLiteral("بعض الأشكال خارج منطقة العمل. لا تبدأ مهمة يخرج مسارها عن سطح "
                             "العمل: انقلها إلى الداخل أولًا."));
    saveShot(main, "oob-notice-ar-dark.png");
}

// The session's framing notice, shown through the same notice over the workspace.
class FramingToastTest : public test::SessionTest {
  protected:
    FramingToastTest() {
        test::qtApp();
        MacOOBToast::installShared(&toast);
        session->setToast(toast.showFunction());
    }
    ~FramingToastTest() override {
        session->setToast(nullptr);
        MacOOBToast::installShared(nullptr);
    }

    MacOOBToast toast{executor};
};

TEST_F(FramingToastTest, AFramingToastFromTheSessionShowsOverTheWorkspace) {
    store->edit([](AppState& s) { s.onboardingDone = true; });
    PELKORApp app(*store);
    MainWindow& main = app.showMainWindow();
    main.resize(1280, 820);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto* found = dynamic_cast<MacWorkspaceView*>(main.rootView()->content());
    ASSERT_NE(found, nullptr);
    MacWorkspaceView& workspace = *found;
    ASSERT_NE(workspace.toastView(), nullptr);

    SharedProject project = store->createProject("Far");
    store->editProject(project->id, [](Project& p) {
        DesignElement far = test::rect("far", 5000, 5000, 10, 10);
        far.mode = "cut";
        p.elements = {far};
    });
    connectSimulator();
    session->frame();
    ASSERT_EQ(toast.text(), "The design is outside the bed, so the frame was not sent.");
    ASSERT_TRUE(waitForPresence(*workspace.toastView(), 1.0));
    EXPECT_EQ(workspace.toastView()->shownText(),
              QStringLiteral("The design is outside the bed, so the frame was not sent."));
}

}  // namespace
}  // namespace pelkor
