// connect_session_test.cpp - The connection window over the live session: a GRBL responder on
// loopback, the simulated machine, a pseudo-terminal as USB port and the scripted Bluetooth
// central.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop/model/connect/ble_wifi_login.h"
#include "desktop/model/connect/connect_view.h"
#include "desktop/model/connect/usb_connect_card.h"
#include "device/session_fixture.h"
#include "platform/pty_available.h"

namespace pelkor::test {
namespace {

using testing::uartPeripheral;

// The scripted peripheral and the connect requests share this address, so the central finds the
// machine that the view asks for.
constexpr const char* kMachine = "C8:2B:96:11:22:33";
// The log check at the end of the provisioning test searches for "hunter", so a changed password
// needs a changed search text there.
constexpr const char* kSecret = "hunter2 x";

class ConnectSessionTest : public SessionTest {
  protected:
    // The sheet goes first because its callbacks call into the view, then the view, and the
    // session is stopped once neither can be reached.
    ~ConnectSessionTest() override {
        sheet.reset();
        view.reset();
        stopSession();
    }
    // The view is built without a workspace, so these tests leave the window's size flags alone.
    // `seed()` fills its fields from the settings and has to follow any edit of them that the test
    // needs.
    void openView() {
        view = std::make_unique<ConnectView>(*store, nullptr, [this] { ++dismissals; });
        view->seed();
    }
    std::unique_ptr<ConnectView> view;
    std::unique_ptr<BleWifiLogin> sheet;
    int dismissals = 0;
};

TEST_F(ConnectSessionTest, AWifiConnectClosesTheWindowAndIsRememberedAsRecent) {
    openView();
    view->setHost("127.0.0.1");
    view->setPort(std::to_string(responder.port()));
    view->startWifiConnect("sta");
    ASSERT_TRUE(settle([&] { return !view->connecting(); }));
    EXPECT_EQ(view->statusMsg(), "Connected");
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(device().connected);
    const std::vector<std::string>& recent = store->state().settings.recentWifi;
    ASSERT_FALSE(recent.empty());
    // The recent entry joins host and port with a colon, the form that `parseRecentEntry` splits
    // again.
    EXPECT_EQ(recent.front(), "127.0.0.1:" + std::to_string(responder.port()));
}

TEST_F(ConnectSessionTest, CancelMidConnectShowsCancelledAndNothingLater) {
    openView();
    view->setHost("127.0.0.1");
    view->setPort(std::to_string(responder.port()));
    view->startWifiConnect("ap");
    view->cancelConnecting();
    executor.runReady();
    // Twenty steps of 500 ms move the executor's clock by 10 seconds, which gives delayed work of
    // the cancelled attempt the chance to run. Each step asserts `quiet()` first, so that the
    // clock does not move ahead of unfinished work.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(quiet());
        executor.advance(500ms);
    }
    ASSERT_TRUE(quiet());
    EXPECT_FALSE(view->connecting());
    EXPECT_EQ(view->statusMsg(), "Connect cancelled");
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(device().connected);
}

TEST_F(ConnectSessionTest, TheSimulatorConnectsAndClosesTheWindow) {
    openView();
    view->startSimulatorConnect();
    // The clock may only be advanced once the simulator has set its timer; a timer set after the
    // 200 ms step would still be waiting.
    ASSERT_TRUE(settle([&] { return executor.pendingTimers() > 0; }));
    executor.advance(200ms);
    ASSERT_TRUE(settle([&] { return !view->connecting(); }));
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(device().connectionType, "simulator");
}

TEST_F(ConnectSessionTest, UsbConnectsOnThePickedPortOfAnInjectedList) {
    PELKOR_SKIP_WITHOUT_PTY();
    openView();
    const std::string path = usbDevice();
    std::vector<std::string> present;
    UsbConnectCard card(
        *store, [&] { return present; },
        [this](std::string text) { view->beginExternalConnect(std::move(text)); },
        view->finishGuard());
    card.refreshPorts();
    EXPECT_FALSE(card.canConnect());
    // Without a picked port this does nothing, and the view is never told of an attempt.
    card.connect();
    EXPECT_FALSE(view->connecting());
    present = {path};
    // The refresh picks the newly found port by itself; the test makes no choice.
    card.refreshPorts();
    EXPECT_EQ(card.picked(), path);
    EXPECT_EQ(card.statusLine(), "USB serial · 115200 baud");
    card.connect();
    EXPECT_EQ(view->statusMsg(), "USB ttyUSB0");
    ASSERT_TRUE(settleOnFlag([&] { return !view->connecting(); }));
    EXPECT_EQ(view->statusMsg(), "Connected");
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ConnectSessionTest, BluetoothScanConnectAndTheLanQuestion) {
    bleCentral->add(uartPeripheral(kMachine, "LASER-1"));
    bleCentral->know(kMachine);
    openView();
    view->startBleScan();
    EXPECT_TRUE(store->btScanning());
    ASSERT_TRUE(settle([&] { return !store->btScanning(); }));
    ASSERT_EQ(store->btDevices().size(), 1u);
    view->connectBleDevice(store->btDevices()[0]);
    EXPECT_EQ(view->statusMsg(), "BLE LASER-1");
    ASSERT_TRUE(settle([&] { return !view->connecting(); }));
    EXPECT_EQ(view->statusMsg(), "Connected");
    // A successful Bluetooth link does not close the window at once. It stays open for the
    // question, and `dismissals` rises only when the question is answered.
    EXPECT_TRUE(view->askLanWifi());
    EXPECT_EQ(dismissals, 0);
    // The stored machine comes back as the last-device row.
    ASSERT_TRUE(lastBleDevice(store->state().settings));
    EXPECT_EQ(lastBleDevice(store->state().settings)->display, "LASER-1");
    // Refusing closes the window and keeps the Bluetooth link.
    view->refuseLanWifi();
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(device().connected);
}

TEST_F(ConnectSessionTest, ProvisioningReachesTheResponderWithoutLoggingThePassword) {
    const std::string home = "192.168.1.57";
    bleCentral->add(uartPeripheral(kMachine, "LASER-1"));
    bleCentral->know(kMachine);
    // Plays the machine's side of the set-up: the address query gets `home`, lines that start with
    // "$54=" get a message before their "ok", and everything else is simply accepted.
    bleCentral->onLine([&](const std::string& line) -> std::string {
        if (line == "[ESP111]") {
            return "IP:" + home + "\r\nok\r\n";
        }
        if (line.starts_with("$54=")) {
            return "[MSG:stored]\r\nok\r\n";
        }
        return "ok\r\n";
    });
    // The stored port is pointed at the loopback responder, because the set-up ends with a Wi‑Fi
    // connection and the view below is seeded from the settings.
    store->edit([&](AppState& s) { s.settings.wifiPort = std::to_string(responder.port()); });
    openView();
    view->connectBleDevice({"LASER-1", kMachine, -50});
    ASSERT_TRUE(settle([&] { return !view->connecting(); }));
    view->acceptLanWifi();
    ASSERT_TRUE(view->showWifiLogin());
    // The sheet reports to the view as in the real window: success goes to `wifiLoginConnected()`,
    // which dismisses it and gives the single count at the end.
    sheet = std::make_unique<BleWifiLogin>(
        *store, [this] { view->wifiLoginConnected(); }, [this] { view->closeWifiLogin(); });
    sheet->scanNetworks();
    sheet->ssid = "Home Net";
    sheet->password = kSecret;
    sheet->startProvisioning();
    // The scan started above has to give way to the set-up, so its flag is already clear.
    EXPECT_FALSE(sheet->scanning());
    std::vector<std::string> phases;
    // Records each phase once, however many changes are reported while it lasts. The recorder is
    // attached after the start, so the earliest phase may be absent from the list.
    sheet->setOnChange([&] {
        if (phases.empty() || phases.back() != sheet->phase()) {
            phases.push_back(sheet->phase());
        }
    });
    // The run stops at this phase until `confirmJoin()` is called, so the test has to reach it
    // before it can confirm.
    ASSERT_TRUE(drive([&] { return sheet->phase() == "join-phone"; }));
    sheet->confirmJoin();
    ASSERT_TRUE(drive([&] { return !sheet->busy(); }));
    // The streamed part is evaluated only if the check fails, that is, when an error is present,
    // so the dereference is valid.
    EXPECT_FALSE(sheet->error()) << *sheet->error();
    EXPECT_NE(std::find(phases.begin(), phases.end(), "sta-connect"), phases.end());
    EXPECT_EQ(device().connectionType, "wifi-sta");
    EXPECT_EQ(store->flash(), "Wi‑Fi ready · " + home);
    EXPECT_EQ(dismissals, 1);
    // Searching for a part of the password also finds a line that holds it cut or inside a longer
    // command.
    for (const std::string& line : console()) {
        EXPECT_EQ(line.find("hunter"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace pelkor::test
