// connect_view.h - The connection window's state and rules: tabs, host and port, connects and
// their outcome, the Bluetooth list, recent links, the product card and the window lights.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/device/ble_scan_device.h"
#include "model/device/product_profile.h"

namespace pelkor {

class AppStore;
class MacWS;
struct Settings;

enum class ConnectTab { wifiAp = 0, wifiSta = 1, ble = 2, simulator = 3 };

// The quick hosts of the access-point and station tabs and the quick ports of both.
const std::vector<std::string>& connectApHosts();
const std::vector<std::string>& connectStaHosts();
const std::vector<std::string>& connectWifiPorts();

// The tab the window opens on, from the last link's kind and the Wi-Fi mode.
ConnectTab initialConnectTab(std::string_view lastTransport, std::string_view wifiMode);

// What the port field keeps of a typed text: its digits, at most five.
std::string sanitizePort(std::string_view text);

// The port a text names: empty or unreadable gives 8080; an optional sign, then digits.
long long portOfText(std::string_view text);
bool portInRange(long long port);

// A recent entry "host:port" split at its first colon; none without a host. A missing or
// unreadable port gives 8080.
std::optional<std::pair<std::string, int>> parseRecentEntry(std::string_view entry);

// The words of a link kind ("wifi-sta" gives "Wi‑Fi STA"); an unknown kind shows itself.
std::string connectionTypeLabel(const std::optional<std::string>& type);

// The last Bluetooth machine as the list offers it again.
struct LastBleDevice {
    std::string id;       // the stored address or UUID
    std::string display;  // the stored name, or the id without one
    bool showId = false;  // a third line with the id, under a stored name
};
// Only after a Bluetooth link ("ble" exactly) whose stored id reads as a peripheral id.
std::optional<LastBleDevice> lastBleDevice(const Settings& settings);

// The help of one tab: its numbered steps and a closing note, both looked up.
struct ConnectHelp {
    std::string symbol;
    std::string titleKey;
    std::vector<std::string> stepKeys;
    std::string noteKey;  // empty: none
};
const ConnectHelp& connectHelpFor(ConnectTab tab);

// The connection window. Calls reach the machine only through the store's device session;
// every callback it hands out holds the window weakly, so a closed window is never touched.
class ConnectView {
  public:
    using Dismiss = std::function<void()>;
    // `ws` carries the window's minimise and maximise flags; it may be null (phone sheet).
    ConnectView(AppStore& store, MacWS* ws, Dismiss dismiss);
    ~ConnectView();
    ConnectView(const ConnectView&) = delete;
    ConnectView& operator=(const ConnectView&) = delete;

    // Redraw after any change of the window's own state; the store has its own signal.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // ---- Showing
    // Each showing: host and port from the settings; the first also picks the tab.
    void seed();

    // ---- State
    ConnectTab mode() const { return mode_; }
    const std::string& host() const { return host_; }
    const std::string& port() const { return port_; }
    bool connecting() const { return connecting_; }
    const std::optional<std::string>& statusMsg() const { return statusMsg_; }
    // Green or amber: by the outcome the message came with, green while a machine is connected.
    bool statusIsGood() const;
    bool helpOpen() const { return helpOpen_; }
    bool productHelp() const { return productHelp_; }
    bool askLanWifi() const { return askLanWifi_; }
    bool showWifiLogin() const { return showWifiLogin_; }

    // ---- Editing
    void selectMode(ConnectTab tab);
    void setHost(std::string host);
    // Runs the port rule: the field keeps only what the rule lets through.
    void setPort(std::string_view text);
    void toggleHelp();
    void toggleProductHelp();
    bool hostIsBlank() const;
    // The connect button's own rule (a Bluetooth scan disables its button further).
    bool primaryDisabled() const;

    // ---- Connecting
    void startWifiConnect(std::string_view wifiMode);
    void startSimulatorConnect();
    void connectRecent(std::string_view entry, std::string_view wifiMode);
    void beginExternalConnect(std::string text);
    void finishConnect(bool ok, const std::optional<std::string>& error);
    void cancelConnecting();
    void disconnect();
    // A completion for the session that reaches this window only while it lives.
    std::function<void(bool, const std::optional<std::string>&)> finishGuard();

    // ---- Bluetooth
    void startBleScan();
    void connectLastBle();
    void connectBleDevice(const BleScanDevice& device);
    void finishBleConnect(bool ok, const std::optional<std::string>& error);
    // The LAN question's answers.
    void acceptLanWifi();
    void refuseLanWifi();
    void closeWifiLogin() { set(showWifiLogin_, false); }
    // The provisioning sheet reached the machine over Wi-Fi.
    void wifiLoginConnected();

    // ---- Product card
    std::optional<ProductProfile> currentProduct() const;
    void chooseProduct(const ProductProfile& profile);
    // "V75 · 192.168.4.1:8080"
    static std::string productLine(const ProductProfile& profile);

    // ---- Texts
    std::string text(std::string_view key) const;
    // The connected machine's title and subtitle.
    std::string deviceTitle() const;
    std::string deviceSubtitle() const;

    // ---- Window lights
    void close();
    void toggleMinimize();
    void toggleMaximize();
    bool maximized() const;

  private:
    void set(bool& field, bool value);
    void toggleWindowFlag(bool minimize);
    void startConnecting(std::string status);
    void showStatus(std::string text, bool good);
    std::function<void(bool, const std::optional<std::string>&)> guard(
        void (ConnectView::*handler)(bool, const std::optional<std::string>&));
    void changed();
    std::string outcomeText(const std::optional<std::string>& error) const;

    AppStore& store_;
    MacWS* ws_;
    Dismiss dismiss_;
    std::function<void()> onChange_;
    std::shared_ptr<ConnectView*> alive_;  // callbacks hold it weakly

    ConnectTab mode_ = ConnectTab::wifiAp;
    std::string host_;
    std::string port_ = "8080";
    bool seeded_ = false;
    bool connecting_ = false;
    std::optional<std::string> statusMsg_;
    bool statusGood_ = false;
    bool productHelp_ = false;
    bool helpOpen_ = false;
    bool askLanWifi_ = false;
    bool showWifiLogin_ = false;
};

}  // namespace pelkor
