// connect_view.cpp - The connection window's rules.
#include "desktop/model/connect/connect_view.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"
#include "link/ble_peripheral_id.h"
#include "link/line_text.h"
#include "model/app/settings.h"
#include "model/text/text_lines.h"

namespace pelkor {

namespace {

// Holds the connection window's state and drives its connects. seed() loads host and port from the
// store's settings, and the edit methods change the window's own copies. Each connect sets
// connecting_ and a status through startConnecting() before calling the store's device session.
// The session's outcome comes back through guard() to finishConnect() or finishBleConnect(), which
// clear connecting_ and show the result. A Wi-Fi or simulator success closes the window, while a
// Bluetooth success first asks about LAN Wi-Fi. The free functions above the class hold the
// parsing and label rules and touch no window state.
constexpr int kDefaultPort = 8080;

bool contains(const std::vector<std::string>& list, std::string_view item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// An optional sign, then digits only; none for anything else or out of 64 bits.
std::optional<long long> readInteger(std::string_view text) {
    // std::from_chars accepts a leading minus but no plus, so the plus is removed here. The second
    // check is needed because "+-5" would otherwise be read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects trailing text, so "80a" gives none rather than 80. The empty test
    // covers "" and a lone "+".
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "Wi‑Fi" with the non-breaking hyphen.
constexpr std::string_view kWiFi = "Wi\u2011Fi";

}  // namespace

// Besides offering choices, this list decides in seed() and selectMode() whether the current host
// may stay on the access-point tab.
const std::vector<std::string>& connectApHosts() {
    static const std::vector<std::string> hosts = {"192.168.4.1", "192.168.100.1", "192.168.0.1",
                                                   "10.0.0.1"};
    return hosts;
}
const std::vector<std::string>& connectStaHosts() {
    static const std::vector<std::string> hosts = {"192.168.1.100", "192.168.0.100", "192.168.1.50",
                                                   "10.0.0.50"};
    return hosts;
}
const std::vector<std::string>& connectWifiPorts() {
    static const std::vector<std::string> ports = {"8080", "81", "80", "23", "8888"};
    return ports;
}

// The Wi-Fi mode can outvote the last link: "wifi-ap" with mode "sta" opens the station tab. "ble"
// and "simulator" must match exactly, and any other transport falls through to the mode alone.
ConnectTab initialConnectTab(std::string_view lastTransport, std::string_view wifiMode) {
    if (lastTransport.starts_with("wifi") &&
        (lastTransport.find("sta") != std::string_view::npos || wifiMode == "sta")) {
        return ConnectTab::wifiSta;
    }
    if (lastTransport == "ble") {
        return ConnectTab::ble;
    }
    if (lastTransport == "simulator") {
        return ConnectTab::simulator;
    }
    return wifiMode == "sta" ? ConnectTab::wifiSta : ConnectTab::wifiAp;
}

// Limits length but not value: "80a80" becomes "8080" and "123456" becomes "12345", yet "99999"
// passes. startWifiConnect() does the range check.
std::string sanitizePort(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c >= '0' && c <= '9' && out.size() < 5) {
            out.push_back(c);
        }
    }
    return out;
}

// A readable number is returned even when it is no valid port: "0" gives 0, not 8080, so that
// portInRange() can refuse it.
long long portOfText(std::string_view text) {
    if (text.empty()) {
        return kDefaultPort;
    }
    return readInteger(text).value_or(kDefaultPort);
}

bool portInRange(long long port) {
    return port >= 1 && port <= 65535;
}

std::optional<std::pair<std::string, int>> parseRecentEntry(std::string_view entry) {
    const std::size_t colon = entry.find(':');
    const std::string_view host = entry.substr(0, colon);
    if (host.empty()) {
        return std::nullopt;
    }
    if (colon == std::string_view::npos || colon + 1 == entry.size()) {
        return std::pair{std::string(host), kDefaultPort};
    }
    const std::optional<long long> port = readInteger(entry.substr(colon + 1));
    // Guards the narrowing to int: 3000000000 reads as a 64-bit number but does not fit, so the
    // entry gets 8080.
    const bool fits = port && *port >= INT32_MIN && *port <= INT32_MAX;
    return std::pair{std::string(host), fits ? static_cast<int>(*port) : kDefaultPort};
}

std::string connectionTypeLabel(const std::optional<std::string>& type) {
    if (!type) {
        return {};
    }
    // Only the comparison ignores case; an unknown kind is returned with its own spelling.
    const std::string id = lowerCased(*type);
    if (id == "wifi-ap") {
        return std::string(kWiFi) + " AP";
    }
    if (id == "wifi-sta") {
        return std::string(kWiFi) + " STA";
    }
    if (id == "wifi-tcp" || id == "wifi") {
        return std::string(kWiFi);
    }
    if (id == "ble") {
        return "BLE";
    }
    if (id == "simulator") {
        return "Sim";
    }
    return *type;
}

std::optional<LastBleDevice> lastBleDevice(const Settings& settings) {
    if (settings.lastTransport != "ble" || !isPeripheralId(settings.lastBtAddress)) {
        return std::nullopt;
    }
    LastBleDevice last;
    last.id = settings.lastBtAddress;
    last.display = settings.lastBtName.empty() ? settings.lastBtAddress : settings.lastBtName;
    // Without a stored name, display already is the id, so a separate id line would show it twice.
    last.showId = !settings.lastBtName.empty();
    return last;
}

// The table is indexed by the tab's enum value, so its rows must stay in the order of ConnectTab,
// and a new tab needs a row here. It is static because callers get a reference into it.
const ConnectHelp& connectHelpFor(ConnectTab tab) {
    static const ConnectHelp helps[] = {
        {"wifi.router",
         "modeWifiAp",
         {"wifiApStep1", "wifiApStep2", "wifiApStep3", "wifiApStep4"},
         ""},
        {"wifi",
         "modeWifiSta",
         {"wifiStaStep1", "wifiStaStep2", "wifiStaStep3", "wifiStaStep4"},
         "wifiStaNote"},
        {"antenna.radiowaves.left.and.right",
         "modeBle",
         {"bleStep1", "bleStep2", "bleStep3"},
         "bleNusNote"},
        {"desktopcomputer", "simulator", {}, "simulatorDetail"},
    };
    return helps[static_cast<int>(tab)];
}

// alive_ owns a small cell holding this pointer, not the window itself. When the window goes, the
// cell goes too, and the weak pointers in outstanding callbacks no longer lock.
ConnectView::ConnectView(AppStore& store, MacWS* ws, Dismiss dismiss)
    : store_(store),
      ws_(ws),
      dismiss_(std::move(dismiss)),
      alive_(std::make_shared<ConnectView*>(this)) {}

ConnectView::~ConnectView() = default;

void ConnectView::changed() {
    if (onChange_) {
        onChange_();
    }
}

// Setting a flag to the value it already has triggers no redraw.
void ConnectView::set(bool& field, bool value) {
    if (field != value) {
        field = value;
        changed();
    }
}

std::string ConnectView::text(std::string_view key) const {
    return store_.localText(key);
}

void ConnectView::seed() {
    const Settings& s = store_.state().settings;
    host_ = s.wifiHost;
    port_ = s.wifiPort;
    if (!seeded_) {
        seeded_ = true;
        mode_ = initialConnectTab(s.lastTransport, s.wifiMode);
        if (mode_ == ConnectTab::wifiAp && !contains(connectApHosts(), host_)) {
            const std::optional<ProductProfile> profile = productProfileFor(s.productModel);
            host_ = profile ? profile->host : "192.168.4.1";
            port_ = profile ? profile->port : "8080";
        }
    }
    changed();
}

bool ConnectView::statusIsGood() const {
    return store_.state().device.connected || (statusMsg_ && statusGood_);
}

void ConnectView::selectMode(ConnectTab tab) {
    mode_ = tab;
    helpOpen_ = false;
    // Only the two Wi-Fi tabs record a mode, so a visit to the Bluetooth or simulator tab leaves
    // the stored one as it was.
    if (tab == ConnectTab::wifiSta || tab == ConnectTab::wifiAp) {
        const char* wifiMode = tab == ConnectTab::wifiSta ? "sta" : "ap";
        store_.edit([&](AppState& st) { st.settings.wifiMode = wifiMode; });
        store_.persist(false);
    }
    // A host typed for the home network is replaced when moving to the access-point tab, while a
    // listed one stays along with its port. Moving to another tab keeps both fields.
    if (tab == ConnectTab::wifiAp && !contains(connectApHosts(), host_)) {
        const std::optional<ProductProfile> profile =
            productProfileFor(store_.state().settings.productModel);
        host_ = profile ? profile->host : "192.168.4.1";
        port_ = profile ? profile->port : "8080";
    }
    changed();
}

void ConnectView::setHost(std::string host) {
    host_ = std::move(host);
    changed();
}

void ConnectView::setPort(std::string_view text) {
    port_ = sanitizePort(text);
    changed();
}

void ConnectView::toggleHelp() {
    set(helpOpen_, !helpOpen_);
}
void ConnectView::toggleProductHelp() {
    set(productHelp_, !productHelp_);
}

bool ConnectView::hostIsBlank() const {
    return trimSpacesAndTabs(host_).empty();
}

// A blank host blocks only the Wi-Fi tabs, since the other two connect without one.
bool ConnectView::primaryDisabled() const {
    return connecting_ ||
           ((mode_ == ConnectTab::wifiAp || mode_ == ConnectTab::wifiSta) && hostIsBlank());
}

// Does not redraw; callers call changed() once all their fields are set.
void ConnectView::showStatus(std::string text, bool good) {
    statusMsg_ = std::move(text);
    statusGood_ = good;
}

// Call it before the session's connect: a completion that ran at once would otherwise have its
// result overwritten by the connecting state.
void ConnectView::startConnecting(std::string status) {
    connecting_ = true;
    showStatus(std::move(status), false);
    changed();
}

// The returned function looks the window up when it is called, not when it is made. If the window
// has gone by then, the outcome is dropped.
std::function<void(bool, const std::optional<std::string>&)> ConnectView::guard(
    void (ConnectView::*handler)(bool, const std::optional<std::string>&)) {
    std::weak_ptr<ConnectView*> weak = alive_;
    return [weak, handler](bool ok, const std::optional<std::string>& message) {
        if (const std::shared_ptr<ConnectView*> view = weak.lock()) {
            ((*view)->*handler)(ok, message);
        }
    };
}

std::function<void(bool, const std::optional<std::string>&)> ConnectView::finishGuard() {
    return guard(&ConnectView::finishConnect);
}

// Works from the fields as they stand and trims only its own copy of the host. A refused port
// returns before startConnecting(), so connecting_ is not set and the session is not called. This
// method does not test connecting_; primaryDisabled() and connectRecent() do that on their paths.
void ConnectView::startWifiConnect(std::string_view wifiMode) {
    const std::string host = std::string(trimSpacesAndTabs(host_));
    const long long port = portOfText(port_);
    if (!portInRange(port)) {
        // The session would quietly clamp it and reach some other service.
        showStatus(MacI18n::text("端口须在 1 到 65535 之间", "The port must be from 1 to 65535",
                                 store_.state().settings.language),
                   false);
        changed();
        return;
    }
    startConnecting(std::string(kWiFi) + " " + upperCased(wifiMode) + " " + host + ":" +
                    std::to_string(port));
    // The range check above keeps the port within 65535, so the cast to int loses nothing.
    store_.device().connectWifi(host, static_cast<int>(port), std::string(wifiMode), finishGuard());
}

void ConnectView::startSimulatorConnect() {
    startConnecting(text("connectingInProgress"));
    store_.device().connectSimulator(finishGuard());
}

// An entry without a host changes nothing. During a running connect the fields still take the
// entry's values, but no second connect starts.
void ConnectView::connectRecent(std::string_view entry, std::string_view wifiMode) {
    const std::optional<std::pair<std::string, int>> parsed = parseRecentEntry(entry);
    if (!parsed) {
        return;
    }
    host_ = parsed->first;
    port_ = std::to_string(parsed->second);
    if (connecting_) {
        changed();
        return;
    }
    startWifiConnect(wifiMode);
}

// Shows the connecting state for a connect started elsewhere. Whoever calls this must see that the
// outcome arrives, for instance through finishGuard(), because connecting_ stays set until a
// finish method or cancelConnecting() clears it.
void ConnectView::beginExternalConnect(std::string text) {
    startConnecting(std::move(text));
}

std::string ConnectView::outcomeText(const std::optional<std::string>& error) const {
    if (!error) {
        return text("fcConnectFail");
    }
    // The session's literal "Cancelled" is matched exactly and replaced by the localized text;
    // other errors are shown as they come.
    if (*error == "Cancelled") {
        return text("connectCancelled");
    }
    return *error;  // a refused port's advice comes with the session's text
}

// On failure the window stays open so that the message can be read and the connect tried again.
void ConnectView::finishConnect(bool ok, const std::optional<std::string>& error) {
    connecting_ = false;
    if (ok) {
        showStatus(text("connected"), true);
        changed();
        close();
        return;
    }
    showStatus(outcomeText(error), false);
    changed();
}

// The window's state is settled before the session is told. Should the session then report
// "Cancelled" through the completion, outcomeText() gives the same text again.
void ConnectView::cancelConnecting() {
    showStatus(text("connectCancelled"), false);
    connecting_ = false;
    changed();
    store_.device().cancelConnect();
}

void ConnectView::disconnect() {
    store_.device().disconnect();
    // Without this, the old "connected" message would stay and statusIsGood() would still report
    // it as good.
    statusMsg_.reset();
    changed();
}

void ConnectView::startBleScan() {
    store_.device().scanBle(10);
}

void ConnectView::connectLastBle() {
    const std::optional<LastBleDevice> last = lastBleDevice(store_.state().settings);
    if (!last || connecting_) {
        return;
    }
    startConnecting("BLE " + last->display);
    store_.device().connectBle(last->id, last->display, false, nullptr,
                               guard(&ConnectView::finishBleConnect));
}

// A scan entry whose uuid does not read as a peripheral id is ignored silently, as is a choice
// made during a running connect.
void ConnectView::connectBleDevice(const BleScanDevice& device) {
    if (!isPeripheralId(device.uuid) || connecting_) {
        return;
    }
    startConnecting("BLE " + device.name);
    store_.device().connectBle(device.uuid, device.name, false, nullptr,
                               guard(&ConnectView::finishBleConnect));
}

// Unlike finishConnect(), success leaves the window open and raises the LAN question.
// refuseLanWifi() then closes it, while acceptLanWifi() goes on to the login sheet, where
// wifiLoginConnected() closes it.
void ConnectView::finishBleConnect(bool ok, const std::optional<std::string>& error) {
    connecting_ = false;
    if (ok) {
        showStatus(text("connected"), true);
        askLanWifi_ = true;
    } else {
        showStatus(outcomeText(error), false);
    }
    changed();
}

void ConnectView::acceptLanWifi() {
    askLanWifi_ = false;
    showWifiLogin_ = true;
    changed();
}

void ConnectView::refuseLanWifi() {
    askLanWifi_ = false;
    changed();
    close();
}

void ConnectView::wifiLoginConnected() {
    showWifiLogin_ = false;
    changed();
    close();
}

std::optional<ProductProfile> ConnectView::currentProduct() const {
    return productProfileFor(store_.state().settings.productModel);
}

std::string ConnectView::productLine(const ProductProfile& profile) {
    return profile.name + " · " + profile.host + ":" + profile.port;
}

// The fields are set directly instead of through selectMode(), which could replace the host with
// that of the stored product model. The status is not marked good because choosing a product
// connects nothing.
void ConnectView::chooseProduct(const ProductProfile& profile) {
    store_.applyProductProfile(profile.id);
    host_ = profile.host;
    port_ = profile.port;
    mode_ = ConnectTab::wifiAp;
    helpOpen_ = false;
    showStatus(productLine(profile), false);
    changed();
}

// A machine that has reported no firmware is titled "grbl"; without a connection type the {type}
// placeholder becomes empty.
std::string ConnectView::deviceTitle() const {
    const DeviceState& d = store_.state().device;
    const std::string fw = d.firmware.value_or("grbl");
    const std::string type = connectionTypeLabel(d.connectionType);
    return store_.localText("deviceConnected", {{"{fw}", fw}, {"{type}", type}});
}

std::string ConnectView::deviceSubtitle() const {
    const DeviceState& d = store_.state().device;
    char pos[96];
    // Two decimals each, so 10 and -2.5 give " · X10.00 Y-2.50". snprintf cuts the text at the
    // buffer's size should a value be extremely long.
    std::snprintf(pos, sizeof pos, " · X%.2f Y%.2f", d.mposX, d.mposY);
    return d.name.value_or("") + " · " + d.state + pos;
}

void ConnectView::close() {
    if (dismiss_) {
        dismiss_();
    }
}

void ConnectView::toggleMinimize() {
    toggleWindowFlag(true);
}
void ConnectView::toggleMaximize() {
    toggleWindowFlag(false);
}

// The two sizes exclude each other: turning one on turns the other off.
void ConnectView::toggleWindowFlag(bool minimize) {
    if (!ws_) {
        return;
    }
    // The new value is the opposite of the current flag. With the window maximised, pressing
    // minimise gives on = true, sets the minimise flag and then clears the maximise flag.
    const bool on = !(minimize ? ws_->connectMin() : ws_->connectMax());
    if (minimize) {
        ws_->setConnectMin(on);
    } else {
        ws_->setConnectMax(on);
    }
    // Turning a size off leaves the other flag alone, so the window returns to its normal size.
    if (on) {
        minimize ? ws_->setConnectMax(false) : ws_->setConnectMin(false);
    }
    changed();
}

bool ConnectView::maximized() const {
    return ws_ && ws_->connectMax();
}

}  // namespace pelkor
