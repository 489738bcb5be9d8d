// ble_wifi_login.cpp - The provisioning sheet's form and progress.
#include "desktop/model/connect/ble_wifi_login.h"

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "model/text/text_lines.h"

namespace pelkor {

// Holds the form of a Wi-Fi set-up and mirrors the device session's progress into it, reporting
// each change through an optional callback. A scan fills the list of nearby networks; a set-up
// moves through its phases until provisionDone clears busy_ and either reports success or keeps an
// error. Session callbacks reach the sheet through a weak reference to alive_, which dies with it.
// Locking that reference keeps only the pointer alive, not the sheet itself.
BleWifiLogin::BleWifiLogin(AppStore& store, std::function<void()> onConnected,
                           std::function<void()> dismiss)
    : store_(store),
      onConnected_(std::move(onConnected)),
      dismiss_(std::move(dismiss)),
      alive_(std::make_shared<BleWifiLogin*>(this)) {}

BleWifiLogin::~BleWifiLogin() = default;

void BleWifiLogin::changed() {
    if (onChange_) {
        onChange_();
    }
}

void BleWifiLogin::scanNetworks() {
    // A running set-up blocks a scan as well, while a set-up may start during a scan and ends it.
    if (scanning_ || busy_) {
        return;
    }
    scanning_ = true;
    changed();
    std::weak_ptr<BleWifiLogin*> weak = alive_;
    store_.device().startWifiNetworkScan([weak](const std::vector<std::string>& names) {
        if (const std::shared_ptr<BleWifiLogin*> sheet = weak.lock()) {
            (*sheet)->nearby_ = names;
            (*sheet)->scanning_ = false;
            (*sheet)->changed();
        }
    });
}

bool BleWifiLogin::canProvision() const {
    // A name of spaces and tabs alone does not count. The password is neither checked nor trimmed.
    return !busy_ && !trimSpacesAndTabs(ssid).empty();
}

void BleWifiLogin::startProvisioning() {
    if (!canProvision()) {
        return;
    }
    // The whole state is in place before the session is called, so no progress it reports is
    // overwritten here.
    busy_ = true;
    error_.reset();
    phase_ = "provision";
    // The run takes the session's connect task and stops the scan, whose answer never comes.
    scanning_ = false;
    changed();
    std::weak_ptr<BleWifiLogin*> weak = alive_;
    store_.device().provisionWifi(
        std::string(trimSpacesAndTabs(ssid)), password,
        [weak](const std::string& phase) {
            if (const std::shared_ptr<BleWifiLogin*> sheet = weak.lock()) {
                (*sheet)->phase_ = phase;
                (*sheet)->changed();
            }
        },
        [weak](bool ok, const std::optional<std::string>& message,
               const std::optional<std::string>& address) {
            if (const std::shared_ptr<BleWifiLogin*> sheet = weak.lock()) {
                (*sheet)->provisionDone(ok, message, address);
            }
        });
}

void BleWifiLogin::provisionDone(bool ok, const std::optional<std::string>& message,
                                 const std::optional<std::string>& address) {
    busy_ = false;
    if (ok) {
        // A missing or empty address only skips the message; the set-up still counts as done.
        if (address && !address->empty()) {
            store_.flashWith("fcProvisionOk", {{"{ip}", *address}});
        }
        changed();
        // Called last, with no member used after it, because the owner may close the sheet in
        // response.
        if (onConnected_) {
            onConnected_();
        }
        return;
    }
    error_ = message ? *message : store_.localText("fcConnectFail");
    changed();
}

void BleWifiLogin::confirmJoin() {
    store_.device().confirmStaJoin();
}

void BleWifiLogin::cancel() {
    // busy_ stays set here; only provisionDone clears it.
    if (busy_) {
        store_.device().cancelConnect();
    }
    if (dismiss_) {
        dismiss_();
    }
}

std::string BleWifiLogin::phaseText() const {
    // phase_ keeps its last value after a run, so busy_ decides whether there is a line at all.
    // Any phase not named here shows the general set-up text.
    if (!busy_ || phase_ == "join-phone") {
        return {};
    }
    return store_.localText(phase_ == "sta-connect" || phase_ == "wait-ip" ? "fcWifiTesting"
                                                                           : "fcProvisioning");
}

std::string BleWifiLogin::joinText() const {
    // The name goes in untrimmed, unlike the one startProvisioning sends.
    return store_.localText("staJoinPhone", {{"{ssid}", ssid}});
}

}  // namespace pelkor
