// connect_view_test.cpp - The connection window's rules over a store with a recording session.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/store/app_store.h"
#include "app/store_fixture.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/connect/connect_view.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "model/app/settings.h"

namespace pelkor::test {
namespace {

// Only the exact texts "ble", "simulator" and "wifi-sta" choose a tab by themselves; everything
// else, "BLE" in capitals included, follows the Wi‑Fi mode. This holds for "wifi-ap" too: with the
// mode "sta" it opens the `wifiSta` tab.
TEST(InitialConnectTab, FollowsTheLastLinkAndTheWifiMode) {
    struct Case {
        const char* last;
        const char* wifiMode;
        ConnectTab tab;
    };
    const std::vector<Case> cases = {
        {"", "ap", ConnectTab::wifiAp},
        {"ble", "sta", ConnectTab::ble},
        {"simulator", "sta", ConnectTab::simulator},
        {"wifi-sta", "ap", ConnectTab::wifiSta},
        {"wifi-ap", "sta", ConnectTab::wifiSta},
        {"usb", "ap", ConnectTab::wifiAp},
        {"usb", "sta", ConnectTab::wifiSta},
        {"wifi-tcp", "ap", ConnectTab::wifiAp},
        {"BLE", "ap", ConnectTab::wifiAp},
        {"wifi", "ap", ConnectTab::wifiAp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.last) + "/" + c.wifiMode);
        EXPECT_EQ(initialConnectTab(c.last, c.wifiMode), c.tab);
    }
}

// Cleaning and reading are separate steps. `sanitizePort` drops other characters and cuts to five
// digits, so "80a8" becomes "808". `portOfText` falls back to 8080 only for text that is no
// number; 0 and 70000 keep their value, so that `portInRange` can refuse them instead of a default
// hiding the mistake.
TEST(ConnectPort, KeepsFiveDigitsAndRefusesOutOfRange) {
    EXPECT_EQ(sanitizePort("80a8"), "808");
    EXPECT_EQ(sanitizePort("1234567"), "12345");
    EXPECT_EQ(sanitizePort(""), "");
    EXPECT_EQ(portOfText(""), 8080);
    EXPECT_EQ(portOfText("+81"), 81);
    EXPECT_EQ(portOfText("x"), 8080);
    EXPECT_FALSE(portInRange(portOfText("0")));
    EXPECT_FALSE(portInRange(portOfText("70000")));
    EXPECT_TRUE(portInRange(1));
    EXPECT_TRUE(portInRange(65535));
}

TEST(RecentEntry, SplitsAtTheFirstColonWithPort8080AsFallback) {
    using Parsed = std::optional<std::pair<std::string, int>>;
    // The outer braces build the optional and the inner ones the pair, while `Parsed{}` further
    // down is an empty optional. An entry without a host is refused, but a missing or unreadable
    // port is replaced by 8080.
    EXPECT_EQ(parseRecentEntry("192.168.1.100:81"), (Parsed{{"192.168.1.100", 81}}));
    EXPECT_EQ(parseRecentEntry("10.0.0.5"), (Parsed{{"10.0.0.5", 8080}}));
    EXPECT_EQ(parseRecentEntry("10.0.0.5:abc"), (Parsed{{"10.0.0.5", 8080}}));
    EXPECT_EQ(parseRecentEntry(":81"), Parsed{});
    EXPECT_EQ(parseRecentEntry(""), Parsed{});
}

TEST(ConnectionTypeLabel, NamesKnownKindsIgnoringCase) {
    // The label is written with a non-breaking hyphen (U+2011), so comparing it with a plain
    // "Wi-Fi" would fail although both look alike.
    const std::string wifi = "Wi\u2011Fi";
    EXPECT_EQ(connectionTypeLabel(std::nullopt), "");
    EXPECT_EQ(connectionTypeLabel("wifi-ap"), wifi + " AP");
    EXPECT_EQ(connectionTypeLabel("WIFI-STA"), wifi + " STA");
    EXPECT_EQ(connectionTypeLabel("wifi-tcp"), wifi);
    EXPECT_EQ(connectionTypeLabel("wifi"), wifi);
    EXPECT_EQ(connectionTypeLabel("ble"), "BLE");
    EXPECT_EQ(connectionTypeLabel("simulator"), "Sim");
    // An unknown kind is returned as it came. Unlike the choice of the first tab, known kinds are
    // matched here without regard to case.
    EXPECT_EQ(connectionTypeLabel("usb"), "usb");
}

TEST(LastBleDevice, OnlyForAStoredPeripheralIdAfterABluetoothLink) {
    Settings s;
    s.lastTransport = "ble";
    s.lastBtAddress = "C8:2B:96:11:22:33";
    std::optional<LastBleDevice> last = lastBleDevice(s);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->display, "C8:2B:96:11:22:33");
    // Without a name the address itself is the title, so `showId` is off and it does not appear
    // twice. Once a name is stored, the id is shown beside it.
    EXPECT_FALSE(last->showId);

    s.lastBtName = "LASER-1";
    last = lastBleDevice(s);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->display, "LASER-1");
    EXPECT_TRUE(last->showId);

    // The stored address must have the form of a peripheral id, and the transport must be exactly
    // "ble". If either fails there is no row, even though a name is still stored.
    s.lastBtAddress = "not an address";
    EXPECT_FALSE(lastBleDevice(s));
    s.lastBtAddress = "C8:2B:96:11:22:33";
    s.lastTransport = "BLE";
    EXPECT_FALSE(lastBleDevice(s));
}

// Fixture for the view over a recording session. Nothing answers by itself: a test starts an
// attempt, reads what the session was asked for, and plays the outcome by calling `finishConnect`
// or `finishBleConnect`.
class ConnectViewTest : public StoreTest {
  protected:
    ConnectViewTest() {
        open();
        store->edit([](AppState& s) { s.settings.language = "en"; });
    }
    std::unique_ptr<ConnectView> makeView() {
        auto v = std::make_unique<ConnectView>(*store, &ws, [this] { ++dismissals; });
        v->seed();
        return v;
    }
    // `store->device()` is called first so that the session is there to be dereferenced, which
    // lets a test use `fake()` before the view has started anything.
    FakeDeviceSession& fake() {
        store->device();
        return *session();
    }

    // Declared before `ws`, which takes it in its constructor; members are built in this order and
    // destroyed in reverse.
    MacArrange arrange{kv};
    MacWS ws{kv, LaunchArguments{}, arrange};
    int dismissals = 0;
};

TEST_F(ConnectViewTest, SeedsTheAccessPointTabWithTheProductAddressForAForeignHost) {
    store->edit([](AppState& s) {
        s.settings.wifiHost = "192.168.1.77";
        s.settings.wifiPort = "81";
    });
    auto view = makeView();
    EXPECT_EQ(view->mode(), ConnectTab::wifiAp);
    EXPECT_EQ(view->host(), "192.168.4.1");
    EXPECT_EQ(view->port(), "8080");

    store->edit([](AppState& s) { s.settings.wifiHost = "10.0.0.1"; });
    auto kept = makeView();
    EXPECT_EQ(kept->host(), "10.0.0.1");
    EXPECT_EQ(kept->port(), "81");
    // The seed writes no setting.
    EXPECT_EQ(store->state().settings.wifiMode, "ap");
}

TEST_F(ConnectViewTest, SelectModeStoresTheWifiModeAndReplacesAForeignHostOnTheApTab) {
    store->edit([](AppState& s) {
        s.settings.lastTransport = "wifi-sta";
        s.settings.wifiHost = "192.168.1.50";
    });
    auto view = makeView();
    ASSERT_EQ(view->mode(), ConnectTab::wifiSta);
    view->toggleHelp();
    // Changing to the access point tab does three things at once: it closes the help, stores the
    // mode and replaces the host 192.168.1.50.
    view->selectMode(ConnectTab::wifiAp);
    EXPECT_FALSE(view->helpOpen());
    EXPECT_EQ(store->state().settings.wifiMode, "ap");
    EXPECT_EQ(view->host(), "192.168.4.1");
    view->setHost("10.0.0.50");
    // Going to the station tab leaves the host as typed. The Bluetooth tab after it is no Wi‑Fi
    // mode, so the stored "sta" stays.
    view->selectMode(ConnectTab::wifiSta);
    EXPECT_EQ(store->state().settings.wifiMode, "sta");
    EXPECT_EQ(view->host(), "10.0.0.50");
    view->selectMode(ConnectTab::ble);
    EXPECT_EQ(store->state().settings.wifiMode, "sta");
}

TEST_F(ConnectViewTest, PortsOutsideTheRangeAreRefusedWithAMessage) {
    auto view = makeView();
    for (const char* port : {"0", "70000"}) {
        SCOPED_TRACE(port);
        view->setPort(port);
        view->startWifiConnect("ap");
        // The range is checked before the session is asked, so no attempt begins and no host is
        // recorded for either port.
        EXPECT_FALSE(view->connecting());
        EXPECT_EQ(view->statusMsg(), "The port must be from 1 to 65535");
        EXPECT_FALSE(view->statusIsGood());
    }
    EXPECT_TRUE(fake().wifiHosts.empty());

    // The host is trimmed for the status and the session, but the field keeps what the user typed.
    // The blank port is read as 8080.
    view->setHost(" 192.168.4.1 ");
    view->setPort("");
    view->startWifiConnect("ap");
    EXPECT_TRUE(view->connecting());
    EXPECT_EQ(view->statusMsg(), "Wi\u2011Fi AP 192.168.4.1:8080");
    EXPECT_EQ(fake().wifiHosts, std::vector<std::string>{"192.168.4.1"});
    EXPECT_EQ(view->host(), " 192.168.4.1 ");
}

TEST_F(ConnectViewTest, TheStatusColourFollowsTheOutcomeNotTheWords) {
    auto view = makeView();
    view->startSimulatorConnect();
    // The text begins with "connected" yet reports a failure, so a colour chosen by searching the
    // words would be wrong.
    view->finishConnect(false, std::string("connected socket: broken pipe"));
    EXPECT_EQ(view->statusMsg(), "connected socket: broken pipe");
    EXPECT_FALSE(view->statusIsGood());
    view->startSimulatorConnect();
    // The session's "Cancelled" is turned into the window's own wording, and a failure without
    // text gets the general message below.
    view->finishConnect(false, std::string("Cancelled"));
    EXPECT_EQ(view->statusMsg(), "Connect cancelled");
    view->finishConnect(false, std::nullopt);
    EXPECT_EQ(view->statusMsg(), "Connection failed. Move closer and retry.");
    EXPECT_EQ(dismissals, 0);
    view->finishConnect(true, std::nullopt);
    EXPECT_EQ(view->statusMsg(), "Connected");
    EXPECT_TRUE(view->statusIsGood());
    EXPECT_EQ(dismissals, 1);
    // With a device connected the status counts as good even after a failed attempt, so
    // `statusIsGood()` depends on the device state as well as on the last outcome.
    store->edit([](AppState& s) { s.device.connected = true; });
    view->finishConnect(false, std::string("timed out"));
    EXPECT_TRUE(view->statusIsGood());
}

TEST_F(ConnectViewTest, AFailureShowsTheSessionsTextAsItStands) {
    auto view = makeView();
    view->beginExternalConnect("USB ttyUSB0");
    EXPECT_TRUE(view->connecting());
    // The session adds the advice of a refused port; the window does not add it twice.
    const std::string text =
        "Open /dev/ttyUSB0 failed: Permission denied · No permission for this port: add your "
        "user to the \"dialout\" group, then log in again";
    view->finishConnect(false, text);
    EXPECT_EQ(view->statusMsg(), text);
}

TEST_F(ConnectViewTest, WindowFlagsToggleAndExcludeEachOther) {
    auto view = makeView();
    view->toggleMaximize();
    EXPECT_TRUE(ws.connectMax());
    EXPECT_TRUE(view->maximized());
    // Minimising clears the maximised flag, and minimising again does not bring it back: the
    // window returns to its normal size.
    view->toggleMinimize();
    EXPECT_TRUE(ws.connectMin());
    EXPECT_FALSE(ws.connectMax());
    view->toggleMinimize();
    EXPECT_FALSE(ws.connectMin());
    EXPECT_FALSE(ws.connectMax());
}

TEST_F(ConnectViewTest, RecentEntriesFillTheFieldsAndConnectInTheTabsMode) {
    auto view = makeView();
    // An entry without a host fills nothing that could be connected to, so no attempt starts.
    view->connectRecent(":81", "sta");
    EXPECT_FALSE(view->connecting());
    // The entry has no port, so 8080 goes into the field. The second argument sets the mode of the
    // link, as the status text shows.
    view->connectRecent("10.0.0.5", "sta");
    EXPECT_EQ(view->port(), "8080");
    EXPECT_EQ(view->statusMsg(), "Wi\u2011Fi STA 10.0.0.5:8080");
    // While one attempt runs, a second entry only fills the fields.
    view->connectRecent("192.168.1.100:81", "ap");
    EXPECT_EQ(view->host(), "192.168.1.100");
    EXPECT_EQ(view->port(), "81");
    EXPECT_EQ(fake().wifiHosts, std::vector<std::string>{"10.0.0.5"});
}

TEST_F(ConnectViewTest, CancelIsIdleAtOnceAndCancelsTheSession) {
    auto view = makeView();
    view->startWifiConnect("ap");
    // The view does not wait for the session to report back: the status is final when this call
    // returns, although the fake never calls an outcome.
    view->cancelConnecting();
    EXPECT_FALSE(view->connecting());
    EXPECT_EQ(view->statusMsg(), "Connect cancelled");
    EXPECT_EQ(fake().cancels, 1);
}

TEST_F(ConnectViewTest, AClosedWindowIsNeverReachedByALateOutcome) {
    auto view = makeView();
    // The callable is taken while the view lives and outlasts it, as it would inside a session
    // that finishes late. It has to notice that the view is gone and do nothing.
    auto done = view->finishGuard();
    view.reset();
    done(true, std::nullopt);  // would dismiss a window that is gone
    EXPECT_EQ(dismissals, 0);
}

TEST_F(ConnectViewTest, ChoosingAProductSetsItsLinkAndTheApTab) {
    auto view = makeView();
    view->selectMode(ConnectTab::ble);
    view->toggleHelp();
    EXPECT_FALSE(view->currentProduct());
    // The result is dereferenced without a check, so "v9" has to stay a known product id.
    const ProductProfile v9 = *productProfileFor("v9");
    view->chooseProduct(v9);
    EXPECT_EQ(view->mode(), ConnectTab::wifiAp);
    EXPECT_FALSE(view->helpOpen());
    EXPECT_EQ(view->host(), "192.168.4.1");
    EXPECT_EQ(view->port(), "8080");
    // Choosing a product only fills the fields and describes them. Nothing is connected yet, so
    // the status is not a good one.
    EXPECT_EQ(view->statusMsg(), "V9 · 192.168.4.1:8080");
    EXPECT_FALSE(view->statusIsGood());
    ASSERT_TRUE(view->currentProduct());
    EXPECT_EQ(view->currentProduct()->id, v9.id);
}

TEST_F(ConnectViewTest, BluetoothRowsConnectOnlyValidIdsAndAskAboutTheLan) {
    auto view = makeView();
    // The id is checked before the session is asked, so the recorded list below holds only the
    // second device.
    view->connectBleDevice({"Junk", "not-an-id", -60});
    EXPECT_FALSE(view->connecting());
    view->connectBleDevice({"Laser-1", "C8:2B:96:11:22:33", -60});
    EXPECT_TRUE(view->connecting());
    EXPECT_EQ(view->statusMsg(), "BLE Laser-1");
    EXPECT_EQ(fake().bleIds, std::vector<std::string>{"C8:2B:96:11:22:33"});
    // Success by Bluetooth leads to the question instead of a dismissal. The window then closes
    // only after the Wi‑Fi login reports success, which makes the count 1.
    view->finishBleConnect(true, std::nullopt);
    EXPECT_TRUE(view->askLanWifi());
    EXPECT_EQ(dismissals, 0);
    view->acceptLanWifi();
    EXPECT_TRUE(view->showWifiLogin());
    view->wifiLoginConnected();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ConnectViewTest, TheConnectedRowNamesFirmwareKindAndPosition) {
    store->edit([](AppState& s) {
        s.device.connected = true;
        s.device.connectionType = "wifi-sta";
        s.device.mposX = 1.5;
        s.device.mposY = -2;
    });
    auto view = makeView();
    EXPECT_EQ(view->deviceTitle(), "Connected · grbl · Wi\u2011Fi STA");
    // Coordinates are shown with two decimals, so 1.5 becomes 1.50 and -2 becomes -2.00. The text
    // starts with a separator because nothing stands before the state here.
    EXPECT_EQ(view->deviceSubtitle(), " · Idle · X1.50 Y-2.00");
}

TEST(ConnectHelp, TabsCarryTheirSteps) {
    EXPECT_EQ(connectHelpFor(ConnectTab::wifiAp).stepKeys.size(), 4u);
    EXPECT_EQ(connectHelpFor(ConnectTab::wifiSta).noteKey, "wifiStaNote");
    EXPECT_EQ(connectHelpFor(ConnectTab::ble).stepKeys.size(), 3u);
    // The simulator has no steps, so code that lists them has to accept an empty list.
    EXPECT_TRUE(connectHelpFor(ConnectTab::simulator).stepKeys.empty());
}

}  // namespace
}  // namespace pelkor::test
