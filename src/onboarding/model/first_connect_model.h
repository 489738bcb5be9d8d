// first_connect_model.h - The first-connect wizard: its steps, their buttons and the device work
// they start, without widgets.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"

namespace pelkor {

class AppStore;
class DeviceSession;
class LanScanProgress;
struct BleScanDevice;

enum class FcStep {
    welcome,
    scan,
    connecting,
    wifi,
    testing,
    done,
    apJoin,
    apConnecting,
    apReady,
    staForm,
    staWriting,
    staSwitch,
    staScan,
    staNotFound,
};

// How a Bluetooth connect stage is drawn.
enum class StageMark { waiting, running, passed, failed };

// The done step's status line: which link the session really holds.
enum class LinkShown { wifi, ble, none };

// Brings a new machine onto a link: over its hotspot (then optionally onto the home network and
// found there), or over Bluetooth (then optionally onto Wi-Fi). Every device operation goes
// through the store's session; each completion carries the generation of the attempt that
// started it and changes nothing once the user went back, skipped or started another.
// Main executor only.
class FirstConnectModel {
  public:
    static constexpr std::string_view kHotspotHost = "192.168.4.1";
    static constexpr std::uint16_t kPort = 8080;
    static constexpr double kBleScanSeconds = 10;
    static constexpr Millis kSearchTime{90000};
    static constexpr int kSearchHosts = 253;
    static constexpr std::array<std::string_view, 4> kStages = {"gatt", "services", "notify",
                                                                "handshake"};

    // `port`: the machine's raw TCP port, on its hotspot and on the home network.
    explicit FirstConnectModel(AppStore& store, std::uint16_t port = kPort);
    ~FirstConnectModel();
    FirstConnectModel(const FirstConnectModel&) = delete;
    FirstConnectModel& operator=(const FirstConnectModel&) = delete;

    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // ---- State
    FcStep step() const { return step_; }
    const std::optional<std::string>& error() const { return error_; }
    const std::string& phase() const { return phase_; }
    const std::optional<std::string>& pickedId() const { return pickedId_; }
    const std::string& pickedName() const { return pickedName_; }
    const std::string& ssid() const { return ssid_; }
    const std::string& password() const { return password_; }
    bool showPass() const { return showPass_; }
    bool wifiOk() const { return wifiOk_; }
    const std::optional<std::string>& wifiIp() const { return wifiIp_; }
    bool bleOnly() const { return bleOnly_; }
    bool busy() const { return busy_; }
    bool askLanWifi() const { return askLanWifi_; }
    const std::vector<std::string>& nearby() const { return nearby_; }
    bool scanningWifi() const { return scanningWifi_; }
    bool apFlow() const { return apFlow_; }
    const std::optional<std::string>& staError() const { return staError_; }
    bool showStaAsk() const { return showStaAsk_; }
    bool showStaWarn() const { return showStaWarn_; }
    const std::string& manualIp() const { return manualIp_; }
    // The machine the search found, waiting for the user's "Connect" or "Search again".
    const std::optional<std::string>& found() const { return found_; }
    bool searching() const;
    int searchProgress() const;

    // Typing in the station form clears its last message.
    void setSsid(std::string ssid);
    void setPassword(std::string password);
    void toggleShowPass();
    void setManualIp(std::string text);

    // ---- The frame
    bool hasCancel() const { return step_ != FcStep::welcome && step_ != FcStep::done; }
    bool hasSkip() const { return step_ != FcStep::done; }
    void goBack();
    // Ends the wizard without a machine; drops what the wizard connected.
    void skipSetup();
    // The done step's "Continue": ends the wizard and keeps the link.
    void enterHome();
    // Remembers the machine reached over Bluetooth and shows the done step.
    void finishBinding(bool useWifi, const std::optional<std::string>& ip, bool wifiOk);

    // ---- Hotspot road
    void startHotspotRoad();
    void connectHotspot();
    // The station ask prompt ("staAskNow" or "staAskLater"); "staAskLater" also from the
    // apReady and staForm steps.
    void answerStaAsk(bool now);
    void staLater();

    // ---- Station set-up
    // The form check: empty fields, white space, and what the machine cannot take.
    std::optional<std::string> validateStaForm() const;
    // The line under the form: the last "staSend" or write result until the user types, then
    // what the check refuses once both fields hold something.
    std::optional<std::string> staFormLine() const;
    // "staSend": the check's text under the form, or the warning prompt.
    void sendStaForm();
    // The warning prompt: "staWarnConfirm" writes, its "cancel" changes nothing.
    void answerStaWarn(bool confirm);
    std::string staWarnMessage() const;
    std::string staSwitchText() const;

    // ---- Search and typed address
    void startLanSearch();
    // The found machine: connect to it, or search again.
    void connectFound();
    void connectManualIp();
    // "Searching your network… n/254".
    std::string searchText() const;
    std::string foundText() const;

    // ---- Bluetooth road
    void startBleScan();
    void connectScannedDevice(const BleScanDevice& entry);
    // The scan step's line in place of an empty list: the step's error, else what keeps
    // Bluetooth from working here, else "fcScanEmpty".
    std::string scanMessage() const;
    std::array<StageMark, 4> stageMarks() const;
    // The Bluetooth Wi-Fi prompt.
    void answerBleWifi(bool yes);

    // ---- Wi-Fi over Bluetooth
    void startNearbyScan();
    void pickNearby(const std::string& name);
    // What the wifi form's fields hold that the machine cannot take, as the user types.
    std::optional<std::string> wifiFormProblem() const;
    bool canProvision() const;
    void startProvisioning();
    void confirmStaJoin();

    // ---- Done step
    LinkShown linkShown() const;
    std::string statusText() const;
    std::vector<std::string> doneLines() const;

  private:
    DeviceSession& device();
    void changed();
    // Starts an attempt: the new generation, and the session may need cancelling later.
    std::int64_t begin();
    bool current(std::int64_t generation) const { return generation == gen_; }
    // Abandons the session's connect, scan or set-up in flight and drops the link.
    void cancelLink();
    void cancelSearch();
    void hotspotConnected(std::int64_t generation);
    void applyWifiMode(std::int64_t generation, std::optional<std::int64_t> mode);
    void searchEnded(std::int64_t generation, const std::optional<std::string>& host);
    void probed(std::int64_t generation, const std::string& host, bool answered);
    void connectStation(const std::string& host);
    void sendStaSettings();
    // Runs `then` on the main executor with the weakly held model, when it still exists.
    std::function<void(std::function<void(FirstConnectModel&)>)> later();

    AppStore& store_;
    std::uint16_t port_;
    std::function<void()> onChange_;
    std::shared_ptr<FirstConnectModel*> alive_;

    FcStep step_ = FcStep::welcome;
    std::optional<std::string> error_;
    std::string phase_;
    std::optional<std::string> pickedId_;
    std::string pickedName_;
    std::string ssid_;
    std::string password_;
    bool showPass_ = false;
    bool wifiOk_ = false;
    std::optional<std::string> wifiIp_;
    bool bleOnly_ = false;
    bool busy_ = false;
    bool askLanWifi_ = false;
    std::vector<std::string> nearby_;
    bool scanningWifi_ = false;
    bool apFlow_ = false;
    std::optional<std::string> staError_;
    bool showStaAsk_ = false;
    bool showStaWarn_ = false;
    std::string manualIp_;
    std::optional<std::string> found_;
    TaskHandle<void> scanTask_;
    std::shared_ptr<LanScanProgress> scanProg_;
    Connection progressConnection_;

    std::int64_t gen_ = 0;
    bool startedWork_ = false;  // the session has something of the wizard's to cancel
};

}  // namespace pelkor
