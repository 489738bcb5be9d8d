// connect_window_test.cpp - The connection window offscreen: tabs, chips, Escape, the lights,
// and a picture of each tab.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "app/store/app_store.h"
#include "desktop/connect/connect_window.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/shot_file.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "desktop/ui_fixture.h"

namespace pelkor {
namespace {

using test::saveShot;

// Drives the connection window offscreen with mouse clicks and key presses, then checks what
// reached the window's view, the app store, the workspace flags and the recording session. A test
// seeds the store, and the port list if it needs one, before show(), which builds the window over
// them. Lookups go by object name, and both child() and click() let pending events run so that a
// rebuilt tab is in place before it is inspected. The window can delete itself on closing, so it
// is held by a guarded pointer that turns null.
class ConnectWindowTest : public test::UiTest {
  protected:
    ConnectWindowTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
    }
    // Deleting through the guarded pointer does nothing when a test has already closed the window.
    // The window has to go here, while ws and the store it refers to still exist. Style and
    // direction are application-wide, so the Arabic dark test would otherwise leave its look to
    // the next one.
    ~ConnectWindowTest() override {
        delete window.data();
        applyInterfaceStyle(InterfaceStyle::Unspecified);
        applyLanguageDirection("en");
        settle();
    }
    // Call it once per test: the pointer does not own the window, so a second call would lose
    // track of the first. The callbacks capture the fixture, which lets a test count the requests
    // to open the Bluetooth settings.
    ConnectWindow& show() {
        ConnectWindowServices services;
        services.listPorts = [this] { return ports; };
        services.configDir = temp.path() / "config";
        services.openBluetoothSettings = [this] {
            ++settingsOpened;
            return false;
        };
        window = new ConnectWindow(*store, &ws, services);
        window->show();
        settle();
        return *window;
    }
    // Returns null when no widget has the name, and several tests use that to show a control is
    // gone. Hidden widgets are found too, so null means removed rather than invisible. When names
    // repeat, one match is returned.
    template <typename T>
    T* child(const char* name) {
        settle();
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // The ASSERT leaves only this helper, so a missing button fails the test but its next lines
    // still run.
    void click(const char* name) {
        QPushButton* button = child<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    // Declared before ws, which takes a reference to it while being constructed.
    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    QPointer<ConnectWindow> window;
    std::vector<std::string> ports;
    int settingsOpened = 0;
};

TEST_F(ConnectWindowTest, TabButtonsSwitchTheCardAndEachTabIsPictured) {
    ports = {"/dev/ttyUSB0"};
    store->edit([](AppState& s) { s.settings.recentWifi = {"192.168.1.100:81", "10.0.0.5"}; });
    show();
    EXPECT_EQ(window->view().mode(), ConnectTab::wifiAp);
    EXPECT_NE(child<QLineEdit>("host"), nullptr);
    click("hotspotJoin");
    QLabel* message = child<QLabel>("hotspotMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->text().contains(QStringLiteral("(password 40617395)")));
    EXPECT_TRUE(child<QPushButton>("hotspotJoin")->isEnabled());
    saveShot(*window, "connect_wifi_ap_en_light.png");

    click("tab1");
    EXPECT_EQ(window->view().mode(), ConnectTab::wifiSta);
    EXPECT_EQ(store->state().settings.wifiMode, "sta");
    // The hotspot button does not exist on the station tab, so switching replaces the tab's
    // widgets instead of hiding them.
    EXPECT_EQ(child<QPushButton>("hotspotJoin"), nullptr);
    saveShot(*window, "connect_wifi_sta_en_light.png");

    click("tab2");
    EXPECT_NE(child<QPushButton>("scanBle"), nullptr);
    click("openBtSettings");
    EXPECT_EQ(settingsOpened, 1);
    saveShot(*window, "connect_ble_en_light.png");

    click("tab3");
    EXPECT_NE(child<QPushButton>("connectSim"), nullptr);
    EXPECT_NE(child<QPushButton>("usbConnect"), nullptr);
    saveShot(*window, "connect_simulator_en_light.png");
}

TEST_F(ConnectWindowTest, ChipsFillTheFieldsAndThePortFieldKeepsDigits) {
    show();
    // The address chips are told apart by their visible text, so the search runs over all the
    // buttons.
    QList<QPushButton*> chips = window->findChildren<QPushButton*>();
    QPushButton* hostChip = nullptr;
    for (QPushButton* b : chips) {
        if (b->text() == QStringLiteral("10.0.0.1")) {
            hostChip = b;
        }
    }
    ASSERT_NE(hostChip, nullptr);
    QTest::mouseClick(hostChip, Qt::LeftButton);
    settle();
    EXPECT_EQ(window->view().host(), "10.0.0.1");
    EXPECT_EQ(child<QLineEdit>("host")->text(), QStringLiteral("10.0.0.1"));

    QLineEdit* port = child<QLineEdit>("port");
    port->clear();
    // The letter is dropped and the digits around it stay: "80a8" leaves "808", in the field and
    // in the view alike.
    QTest::keyClicks(port, QStringLiteral("80a8"));
    EXPECT_EQ(port->text(), QStringLiteral("808"));
    EXPECT_EQ(window->view().port(), "808");
}

TEST_F(ConnectWindowTest, ARecentRowConnectsThroughTheSession) {
    store->edit([](AppState& s) { s.settings.recentWifi = {"192.168.1.100:81"}; });
    show();
    click("recent");
    EXPECT_EQ(session()->wifiHosts, std::vector<std::string>{"192.168.1.100"});
    EXPECT_NE(child<QPushButton>("cancelConnect"), nullptr);
    click("cancelConnect");
    EXPECT_EQ(session()->cancels, 1);
    EXPECT_EQ(child<QLabel>("statusLine")->text(), QStringLiteral("Connect cancelled"));
}

TEST_F(ConnectWindowTest, EscapeClosesTheWindow) {
    show();
    QTest::keyClick(window.data(), Qt::Key_Escape);
    settle();
    // A null guarded pointer proves the window was destroyed, not just hidden.
    EXPECT_TRUE(window.isNull());
}

TEST_F(ConnectWindowTest, TheLightsResizeTheWindow) {
    show();
    ASSERT_EQ(window->size(), ConnectWindow::kNormalSize);
    QTest::mouseClick(child<MacTrafficLight>("lightZoom"), Qt::LeftButton);
    // The flag is polled, with the hang guard only as an upper limit, so the test goes on as soon
    // as the light has taken effect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ws.connectMax(); }, test::kHangGuardMs));
    settle();
    EXPECT_GE(window->width(), 600);
    EXPECT_GE(window->height(), 480);
    EXPECT_NE(window->size(), ConnectWindow::kNormalSize);
    MacTrafficLight* light = child<MacTrafficLight>("lightMin");
    ASSERT_NE(light, nullptr);
    QTest::mouseClick(light, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ws.connectMin(); }, test::kHangGuardMs));
    settle();
    // Shrinking to the strip also clears the enlarged state, which is why the next click on the
    // same light brings back the normal size and not the zoomed one.
    EXPECT_FALSE(ws.connectMax());
    EXPECT_EQ(window->size(), ConnectWindow::kStripSize);
    light = child<MacTrafficLight>("lightMin");
    QTest::mouseClick(light, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ws.connectMin(); }, test::kHangGuardMs));
    settle();
    EXPECT_EQ(window->size(), ConnectWindow::kNormalSize);
    MacTrafficLight* close = child<MacTrafficLight>("lightClose");
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, test::kHangGuardMs));
}

TEST_F(ConnectWindowTest, BluetoothResultsAndTheSetUpSheetInArabicDark) {
    store->edit([](AppState& s) {
        s.settings.language = "ar";
        s.settings.theme = "dark";
        s.settings.lastTransport = "ble";
        s.settings.lastBtAddress = "C8:2B:96:11:22:33";
        s.settings.lastBtName = "LASER-1";
    });
    applyInterfaceStyle(InterfaceStyle::Dark);
    applyLanguageDirection("ar");
    store->setBtDevices(
        {{"LASER-1", "C8:2B:96:11:22:33", -60}, {"LASER-2", "C8:2B:96:44:55:66", -80}});
    show();
    EXPECT_EQ(window->view().mode(), ConnectTab::ble);
    // Both rows share one object name, so they are counted with findChildren. The later click on
    // that name lands on the first device, as the recorded address shows.
    EXPECT_EQ(window->findChildren<QPushButton*>(QStringLiteral("bleDevice")).size(), 2);
    EXPECT_NE(child<QPushButton>("lastBle"), nullptr);
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    saveShot(*window, "connect_ble_ar_dark.png");

    click("bleDevice");
    EXPECT_EQ(session()->bleIds, std::vector<std::string>{"C8:2B:96:11:22:33"});
    // Reports the Bluetooth connection as successful on the session's behalf, which brings up the
    // question answered by "lanYes".
    window->view().finishBleConnect(true, std::nullopt);
    settle();
    click("lanYes");
    ASSERT_NE(window->wifiLoginSheet(), nullptr);
    QWidget* sheet = window->wifiLoginSheet();
    EXPECT_EQ(session()->networkScans, 1);
    // Opening the sheet has started one network scan, and this call answers it with two names.
    session()->pendingScan({"Home", "Office"});
    settle();
    saveShot(*sheet, "connect_wifi_login_ar_dark.png");
    click("cancel");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return window->wifiLoginSheet() == nullptr; }, test::kHangGuardMs));
    EXPECT_FALSE(window->view().showWifiLogin());
}

}  // namespace
}  // namespace pelkor
