// live_device_session_recovery.cpp - Bound machines, the station-link recovery and the join gate.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

#include "app/store/app_store.h"
#include "device/live_device_session.h"
#include "device/wifi_port.h"
#include "link/line_text.h"
#include "platform/clock.h"

namespace pelkor {

namespace {

// Records the machines the user has bound and brings a dropped station link back. onStaLinkLost
// decides whether a loss deserves recovery and starts staReconnect, which connects through
// connectWifi and, after a failure and a pause, calls itself with the next attempt number.
// staRecovering_ spans that whole chain and keeps a second one from starting, so its exits must
// clear it. confirmStaJoin releases a provisioning run that waits for the phone to join.
constexpr int kStaAttempts = 3;
constexpr Millis kStaRetryPause{1500};

}  // namespace

// ---- Bound machines

void LiveDeviceSession::rememberDevice(const std::string& name, const std::string& mac,
                                       const std::string& model, const std::string& firmware,
                                       const std::string& kind,
                                       const std::optional<std::string>& ip, bool wifiAvailable) {
    const bool wifi = kind == "wifi";
    store_.edit([&](AppState& state) {
        Settings& settings = state.settings;
        const std::string port = settings.wifiPort.empty() ? "8080" : settings.wifiPort;
        // Addresses are compared in lower case, so "AA:BB" and "aa:bb" update one entry instead of
        // adding a second.
        const std::string key = lowerCased(mac);
        auto entry = std::find_if(state.boundDevices.begin(), state.boundDevices.end(),
                                  [&](const BoundDevice& d) { return lowerCased(d.mac) == key; });
        if (entry == state.boundDevices.end()) {
            state.boundDevices.emplace_back();  // with a fresh id
            entry = std::prev(state.boundDevices.end());
        }
        entry->name = name.empty() ? mac : name;
        entry->mac = mac;
        entry->model = model;
        entry->firmware = firmware;
        entry->prefer = wifi ? "wifi" : "ble";
        // A missing address clears the one in the entry, whereas the host in the settings below is
        // only replaced by a non-empty address.
        entry->ip = ip ? std::optional<std::string>(spaceTrimmed(*ip)) : std::nullopt;
        entry->wifiPort = port;
        entry->wifiAvailable = wifiAvailable;
        entry->boundAt = nowMs();
        state.activeDeviceId = entry->id;

        settings.lastBtAddress = mac;
        settings.lastBtName = name;
        settings.lastTransport = wifi ? "wifi-sta" : "ble";
        if (ip && !ip->empty()) {
            settings.wifiHost = *ip;
            settings.wifiMode = "sta";
        }
    });
    store_.persist(false);
}

// ---- Station link

void LiveDeviceSession::onStaLinkLost() {
    // A link closed on purpose is not a loss and must not be reopened.
    if (intentionalDisconnect_) {
        return;
    }
    if (store_.state().device.connectionType != std::optional<std::string>("wifi-sta")) {
        return;
    }
    auto batch = store_.batch();
    // A job is not resumed over a new link: the machine is shown as disconnected and no recovery
    // starts.
    if (store_.jobStreaming() || store_.jobPreparing()) {
        log("! sta dropped during job");
        flashKey("staDroppedJob");
        store_.edit([](AppState& s) {
            s.device.connected = false;
            s.device.state = "Disconnect";
        });
        return;
    }
    if (staRecovering_) {
        return;
    }
    const Settings& settings = store_.state().settings;
    const std::string host(spaceTrimmed(settings.wifiHost));
    // Without a stored host there is nothing to reconnect to; this returns before the recovery
    // flag is set, so a later loss can still start one.
    if (host.empty()) {
        return;
    }
    staRecovering_ = true;
    staRetries_ = 0;
    const int port = clampedPort(portFromText(settings.wifiPort));
    flashKey("staLinkLost");
    staReconnect(host, port, 1);
}

// Makes one attempt and leaves the rest to the callback. The checks are repeated on each call
// because a disconnect or a job may have come during the pause.
void LiveDeviceSession::staReconnect(const std::string& host, int port, int attempt) {
    if (intentionalDisconnect_) {
        staRecovering_ = false;
        return;
    }
    auto batch = store_.batch();
    if (store_.jobStreaming() || store_.jobPreparing()) {
        staRecovering_ = false;
        log("! sta dropped during job");
        flashKey("staDroppedJob");
        return;
    }
    // Attempts 1, 2 and 3 connect; the call with 4 gives up, so a pause also follows the third
    // failure. Only here is the device state reset.
    if (attempt > kStaAttempts) {
        staRecovering_ = false;
        staRetries_ = 0;
        resetDeviceState();
        flashKey("staGiveUp");
        store_.persist(false);
        return;
    }
    staRetries_ = attempt;
    log("! sta reconnect " + std::to_string(attempt));
    connectWifi(
        host, port, "sta",
        [self = Self(self_), host, port, attempt](bool ok, const std::optional<std::string>&) {
            // The result may arrive after the session has gone, so the callback looks it up
            // instead of holding a plain pointer.
            LiveDeviceSession* s = alive(self);
            if (!s) {
                return;
            }
            if (ok) {
                s->staRecovering_ = false;
                s->staRetries_ = 0;
                s->flashKey("staReconnected");
                return;
            }
            // The attempt was current when it failed; any connect, cancel or
            // disconnect during the pause replaces the recovery.
            const std::int64_t generation = s->connectGen_;
            s->store_.executor().after(kStaRetryPause, [self, host, port, attempt, generation] {
                LiveDeviceSession* later = alive(self);
                if (!later) {
                    return;
                }
                if (!later->isCurrent(generation)) {
                    // The newer operation has replaced this chain, but the flag must still drop or
                    // the next loss would be ignored.
                    later->staRecovering_ = false;
                    return;
                }
                later->staReconnect(host, port, attempt + 1);
            });
        });
}

void LiveDeviceSession::confirmStaJoin() {
    // Set before the gate opens, so a run that reaches the join step after the confirmation passes
    // straight through.
    staJoinDone_ = true;
    // The member is emptied before the call, so a second confirmation finds no gate and cannot
    // resume the same run again.
    if (std::function<void()> gate = std::exchange(staJoinGate_, nullptr)) {
        gate();
    }
}

}  // namespace pelkor
