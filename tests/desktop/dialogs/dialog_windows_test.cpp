// dialog_windows_test.cpp - The dialog windows offscreen: one per kind, sized, centred, titled,
// closed by their buttons, keys and window control; the main window's guard; sheets placed.
#include "desktop/dialogs/mac_dialogs.h"

#include <gtest/gtest.h>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "desktop/dialogs/mac_device_settings_view.h"
#include "desktop/dialogs/qt_dialog_window.h"
#include "desktop/dialogs/settings_view.h"
#include "desktop/dialogs/workspace_sheet.h"
#include "desktop/house/lb_dialog_body.h"
#include "desktop/house/lb_footer.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/shell/sheet_placement.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shell/main_window.h"
#include "desktop/shell/pelkor_app.h"
#include "desktop/shell/screen_fit.h"
#include "desktop/style/theme_palette.h"
#include "desktop/ui_fixture.h"

namespace pelkor::test {
namespace {

using namespace std::chrono_literals;

class DialogWindowsTest : public UiTest {
  protected:
    DialogWindowsTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
        app = std::make_unique<PELKORApp>(*store);
    }
    ~DialogWindowsTest() override {
        app.reset();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
    }

    static Rect screen() {
        const QRect bounds = QGuiApplication::primaryScreen()->geometry();
        return {double(bounds.x()), double(bounds.y()), double(bounds.width()),
                double(bounds.height())};
    }
    static QSize qsize(WindowSize size) { return {int(size.width), int(size.height)}; }

    QWidget* activeDialog(std::string_view kind) {
        QWidget* window = app->dialogs().open(kind);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

    std::unique_ptr<PELKORApp> app;
};

TEST_F(DialogWindowsTest, OpeningSettingsTwiceLeavesOneSizedCentredWindow) {
    QWidget* first = app->dialogs().open("settings");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app->dialogs().open("settings"), first);
    EXPECT_EQ(app->windows().openCount(), 1);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Settings"));

    const Rect area = screen();
    const WindowSize opened = dialogOpeningSize("settings", 0, {area.width, area.height});
    EXPECT_EQ(first->size(), qsize(opened));
    EXPECT_EQ(first->minimumSize(), qsize(opened));
    EXPECT_EQ(first->maximumSize(), qsize(opened));

    executor.advance(50ms);
    settle();
    const Rect frame = frameOf(*first);
    const Point centred = centredWindowOrigin({frame.width, frame.height}, frame, area);
    EXPECT_EQ(first->frameGeometry().topLeft(), QPoint(int(centred.x), int(centred.y)));

    executor.advance(550ms);
    const WindowLimits relaxed = relaxedDialogLimits("settings", opened, {area.width, area.height});
    EXPECT_EQ(first->minimumSize(), qsize(relaxed.minimum));
    EXPECT_EQ(first->maximumSize(), qsize(relaxed.maximum));
}

TEST_F(DialogWindowsTest, ClosingByTheWindowControlForgetsItAndClearsTheSheetRequest) {
    MacArrange arrange(kv);
    MacWS workspace(kv, LaunchArguments{}, arrange);
    app->dialogs().setWorkspace(&workspace);
    QWidget* settings = app->dialogs().open("settings");
    workspace.setSheet("settings");

    settings->close();  // what the window manager's close button does
    settle();
    EXPECT_EQ(workspace.sheet(), std::nullopt);
    EXPECT_EQ(app->dialogs().frames().window("settings"), nullptr);
    EXPECT_FALSE(app->dialogs().frames().requested().contains("settings"));
    EXPECT_EQ(app->windows().find(kDialogWindowGroup, "settings"), nullptr);

    QWidget* again = app->dialogs().open("settings");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(app->dialogs().frames().window("settings"), nullptr);
    app->dialogs().setWorkspace(nullptr);
}

TEST_F(DialogWindowsTest, EscapeAndReturnTriggerCancelAndOk) {
    struct Case {
        const char* kind;
        Qt::Key key;
    };
    for (const Case& c : {Case{"settings", Qt::Key_Escape}, Case{"device", Qt::Key_Return}}) {
        SCOPED_TRACE(c.kind);
        QWidget* window = activeDialog(c.kind);
        QTest::keyClick(window, c.key);
        settle();
        EXPECT_EQ(app->windows().find(kDialogWindowGroup, std::string(c.kind)), nullptr);
        EXPECT_EQ(app->dialogs().frames().window(c.kind), nullptr);
    }
}

TEST_F(DialogWindowsTest, TheButtonsCloseTheWindowAndAreWideEnough) {
    QWidget* window = app->dialogs().open("device");
    ASSERT_NE(window, nullptr);
    auto* device = dynamic_cast<MacDeviceSettingsView*>(window);
    ASSERT_NE(device, nullptr);
    LBFooter* footer = device->body()->footer();
    EXPECT_GE(footer->cancelButton()->minimumWidth(), 100);
    EXPECT_GE(footer->okButton()->minimumWidth(), 100);
    EXPECT_TRUE(footer->okButton()->isDefault());
    EXPECT_EQ(footer->cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(footer->okButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(app->windows().find(kDialogWindowGroup, "device"), nullptr);
}

TEST_F(DialogWindowsTest, TheBodyReportsItsHeightsAndTheFootersEdge) {
    auto* view = dynamic_cast<MacSettingsView*>(app->dialogs().open("settings"));
    ASSERT_NE(view, nullptr);
    QWidget* settings = view;
    settle();
    ASSERT_NE(view->body(), nullptr);
    const std::string key = "settings." + std::string(view->model().page());
    const DialogFrames& frames = app->dialogs().frames();
    ASSERT_TRUE(frames.heights().contains(key));
    const DialogBodyHeights heights = frames.heights().at(key);
    EXPECT_EQ(heights.visible, view->body()->visibleHeight());
    EXPECT_EQ(heights.natural, view->body()->naturalHeight());
    EXPECT_GT(heights.natural, 0);
    ASSERT_TRUE(frames.footers().contains(key));
    const double footerBottom = frames.footers().at(key);
    EXPECT_GT(footerBottom, settings->height() / 2);
    EXPECT_LE(footerBottom, settings->height());

    // A resized window reports again.
    executor.advance(600ms);
    settings->resize(settings->width(), settings->height() - 20);
    settle();
    EXPECT_EQ(frames.heights().at(key).visible, heights.visible - 20);
}

TEST_F(DialogWindowsTest, TitlesFollowTheLanguageAndTheMachine) {
    QWidget* settings = app->dialogs().open("settings");
    QWidget* device = app->dialogs().open("device");
    EXPECT_EQ(device->windowTitle(), QStringLiteral("Device settings for V75"));
    store->edit([](AppState& s) {
        s.device.connected = true;
        s.device.name = "Workshop";
    });
    EXPECT_EQ(device->windowTitle(), QStringLiteral("Device settings for Workshop"));
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(device->windowTitle(), QStringLiteral("设备设置：Workshop"));
    EXPECT_TRUE(app->dialogs().isDialogWindow(settings));
    EXPECT_FALSE(app->dialogs().isDialogWindow(&app->showMainWindow()));
}

TEST_F(DialogWindowsTest, OneMainWindowWithItsMinimumSize) {
    MainWindow& main = app->showMainWindow();
    EXPECT_EQ(app->dialogs().mainWindow(), &main);
    const QSize room =
        QGuiApplication::primaryScreen()->availableGeometry().size() - kWindowFrameAllowance;
    EXPECT_EQ(main.minimumSize(), QSize(1200, 800).boundedTo(room));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("PELKOR Studio"));

    // A second main window while the first is open goes, and takes no other window with it.
    QPointer<QWidget> second = new MainWindow(*store, app->windows().openAction());
    second->show();
    app->dialogs().prepareAtLaunch(*second);
    settle();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(app->dialogs().mainWindow(), &main);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(DialogWindowsTest, SheetsArePlacedByTimedPasses) {
    MainWindow& main = app->showMainWindow();
    settle();
    QDialog sheet(&main);
    presentAsSheet(sheet, app->dialogs(), executor);
    EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
    sheet.resize(300, 200);
    sheet.show();
    sheet.move(main.frameGeometry().topLeft() - QPoint(400, 400));
    executor.advance(50ms);
    const Rect window = frameOf(main);
    const Rect placed = frameOf(sheet);
    const Point expected = sheetOrigin(sheetTargetPoint(window, screenAreaOf(main)),
                                       {placed.width, placed.height}, window);
    EXPECT_EQ(sheet.frameGeometry().topLeft(), QPoint(int(expected.x), int(expected.y)));

    // A sheet without the main window under it is centred on its screen and titled.
    QDialog own;
    presentAsSheet(own, app->dialogs(), executor);
    own.resize(300, 200);
    own.show();
    own.move(0, 0);
    executor.advance(1600ms);
    const Rect area = screenAreaOf(own);
    const Rect centred = frameOf(own);
    EXPECT_EQ(centred.x, area.x + (area.width - centred.width) / 2);
    EXPECT_EQ(centred.y, area.y + (area.height - centred.height) / 2);
    EXPECT_EQ(own.windowTitle(), QStringLiteral("PELKOR Studio"));
}

}  // namespace
}  // namespace pelkor::test
