// first_connect_ble.cpp - The wizard's Bluetooth road, Wi-Fi over Bluetooth and the done step.
#include <algorithm>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "link/ble_peripheral_id.h"
#include "model/device/ble_scan_device.h"
#include "model/text/text_lines.h"
#include "onboarding/model/first_connect_model.h"
#include "onboarding/model/wifi_form_checks.h"

namespace pelkor {

// ---- Bluetooth road

void FirstConnectModel::startBleScan() {
    if (busy_) {
        return;
    }
    error_.reset();
    step_ = FcStep::scan;
    // The scan is given no callback, so no generation is taken here; the flag alone tells
    // skipSetup that there is something to cancel.
    startedWork_ = true;
    changed();
    device().scanBle(kBleScanSeconds);
}

// Connects to a scanned entry and stays on the connecting step whichever way it ends: success
// raises the Wi-Fi question, and answerBleWifi then moves on, while failure leaves an error for
// stageMarks to show.
void FirstConnectModel::connectScannedDevice(const BleScanDevice& entry) {
    if (busy_) {
        return;
    }
    // Linux names a peripheral by its address, other stacks by a UUID; anything else cannot
    // be picked.
    const std::optional<std::string> id = canonicalPeripheralId(entry.uuid);
    if (!id) {
        return;
    }
    busy_ = true;
    error_.reset();
    // Kept for finishBinding, which stores the machine under this identifier and name.
    pickedId_ = id;
    pickedName_ = entry.name;
    phase_ = "gatt";
    step_ = FcStep::connecting;
    // Taken before the call starts, so that both callbacks carry this attempt's number and fall
    // silent once goBack or a newer attempt has raised it.
    const std::int64_t generation = begin();
    changed();
    device().connectBle(
        *id, entry.name, true,
        [run = later(), generation](const std::string& phase) {
            run([&](FirstConnectModel& m) {
                if (m.current(generation)) {
                    m.phase_ = phase;
                    m.changed();
                }
            });
        },
        [run = later(), generation](bool ok, const std::optional<std::string>&) {
            run([&](FirstConnectModel& m) {
                if (!m.current(generation)) {
                    return;
                }
                m.busy_ = false;
                if (ok) {
                    m.error_.reset();
                    // The step stays as it is; this flag makes the view open its prompt.
                    m.askLanWifi_ = true;
                } else {
                    m.error_ = m.store_.localText("fcConnectFail");
                }
                m.changed();
            });
        });
}

// The most specific reason wins: an error of the wizard, then a Bluetooth problem reported by the
// session, then the plain "nothing found" text.
std::string FirstConnectModel::scanMessage() const {
    if (error_) {
        return *error_;
    }
    const std::string problem = store_.device().bluetoothProblem();
    return problem.empty() ? store_.localText("fcScanEmpty") : problem;
}

// Turns the current phase into one mark per stage. With the phase at index 1 and work under way,
// the marks are passed, running, waiting, waiting; with an error there, they are passed, failed,
// failed, failed.
std::array<StageMark, 4> FirstConnectModel::stageMarks() const {
    const auto at = std::find(kStages.begin(), kStages.end(), phase_);
    // A phase that isn't in the list counts as the first stage.
    const auto p = at == kStages.end() ? 0 : static_cast<std::size_t>(at - kStages.begin());
    std::array<StageMark, 4> marks{};
    for (std::size_t s = 0; s < marks.size(); ++s) {
        if (error_ && s >= p) {
            marks[s] = StageMark::failed;
        } else if (s < p) {
            marks[s] = StageMark::passed;
        } else if (s > p) {
            marks[s] = StageMark::waiting;
        } else if (s == marks.size() - 1 && !busy_ && !error_) {
            marks[s] = StageMark::passed;
        } else {
            marks[s] = busy_ ? StageMark::running : StageMark::waiting;
        }
    }
    return marks;
}

// "No" still completes the set-up, with Bluetooth as the only link and no address.
void FirstConnectModel::answerBleWifi(bool yes) {
    askLanWifi_ = false;
    if (yes) {
        step_ = FcStep::wifi;
        changed();
        startNearbyScan();
    } else {
        finishBinding(false, std::nullopt, false);
    }
}

// ---- Wi-Fi over Bluetooth

void FirstConnectModel::startNearbyScan() {
    // One scan at a time, and none during a connect or provisioning. cancelLink has to clear
    // scanningWifi_ itself, because a stale answer returns below before reaching the line that
    // clears it.
    if (scanningWifi_ || busy_) {
        return;
    }
    scanningWifi_ = true;
    const std::int64_t generation = begin();
    changed();
    device().startWifiNetworkScan(
        [run = later(), generation](const std::vector<std::string>& names) {
            run([&](FirstConnectModel& m) {
                if (!m.current(generation)) {
                    return;
                }
                m.nearby_ = names;
                m.scanningWifi_ = false;
                m.changed();
            });
        });
}

void FirstConnectModel::pickNearby(const std::string& name) {
    // Picking the name already in the field would only cause a needless rebuild.
    if (name != ssid_) {
        setSsid(name);
    }
}

std::optional<std::string> FirstConnectModel::wifiFormProblem() const {
    return credentialsRefusal(store_, ssid_, password_);
}

bool FirstConnectModel::canProvision() const {
    return !ssid_.empty() && !busy_ && !wifiFormProblem();
}

void FirstConnectModel::startProvisioning() {
    // The trim serves this test alone: a name of nothing but spaces and tabs is refused, while any
    // other name is sent exactly as typed.
    if (busy_ || trimSpacesAndTabs(ssid_).empty() || wifiFormProblem()) {
        return;
    }
    busy_ = true;
    error_.reset();
    phase_ = "provision";
    step_ = FcStep::testing;
    const std::int64_t generation = begin();
    changed();
    device().provisionWifi(
        ssid_, password_,
        [run = later(), generation](const std::string& phase) {
            run([&](FirstConnectModel& m) {
                if (m.current(generation)) {
                    m.phase_ = phase;
                    m.changed();
                }
            });
        },
        [run = later(), generation](bool ok, const std::optional<std::string>&,
                                    const std::optional<std::string>& address) {
            run([&](FirstConnectModel& m) {
                if (!m.current(generation)) {
                    return;
                }
                m.busy_ = false;
                // Success needs an address as well: ok with an empty address counts as not on
                // Wi-Fi. Either way finishBinding leads to the done step, and a failed attempt
                // ends there as Bluetooth only.
                const bool onWifi = ok && address && !address->empty();
                m.finishBinding(onWifi, address, onWifi);
            });
        });
}

void FirstConnectModel::confirmStaJoin() {
    device().confirmStaJoin();
}

// ---- Done step

LinkShown FirstConnectModel::linkShown() const {
    const DeviceState& d = store_.state().device;
    if (!d.connected) {
        return LinkShown::none;
    }
    // Any connected type other than "ble" is shown as Wi-Fi.
    return d.connectionType == "ble" ? LinkShown::ble : LinkShown::wifi;
}

// Reads the live link and not the set-up's result, so the done step can say "not connected" after
// a set-up that worked.
std::string FirstConnectModel::statusText() const {
    switch (linkShown()) {
        case LinkShown::wifi:
            return store_.localText("fcStatusWifi");
        case LinkShown::ble:
            return store_.localText("fcStatusBle");
        case LinkShown::none:
            break;
    }
    return store_.localText("notConnected");
}

// The lines depend on how the wizard ended. A station set-up begun on the hotspot road gives two
// lines with the address, a Bluetooth-only end gives one, and staying on the hotspot gives none,
// since wifiIp_ is then empty and bleOnly_ false.
std::vector<std::string> FirstConnectModel::doneLines() const {
    std::vector<std::string> lines;
    // "Wi-Fi ready" only when the machine is reachable over Wi-Fi, not after a set-up that
    // failed once the machine had reported its address.
    if (wifiOk_ && wifiIp_) {
        lines.push_back(store_.localText("fcProvisionOk", {{"{ip}", *wifiIp_}}));
        if (apFlow_) {
            lines.push_back(store_.localText("staFound", {{"{ip}", *wifiIp_}}));
        }
    }
    if (bleOnly_) {
        lines.push_back(store_.localText("fcWifiLater"));
    }
    return lines;
}

}  // namespace pelkor
