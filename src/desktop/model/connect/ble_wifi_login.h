// ble_wifi_login.h - The sheet that puts a Bluetooth-linked machine on the home Wi-Fi.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelkor {

class AppStore;

// Form state and progress only; the machine work is the device session's. Session callbacks
// hold the sheet weakly: one arriving after the sheet closed changes nothing.
class BleWifiLogin {
  public:
    BleWifiLogin(AppStore& store, std::function<void()> onConnected, std::function<void()> dismiss);
    ~BleWifiLogin();
    BleWifiLogin(const BleWifiLogin&) = delete;
    BleWifiLogin& operator=(const BleWifiLogin&) = delete;

    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    std::string ssid;
    std::string password;
    bool showPass = false;
    const std::vector<std::string>& nearby() const { return nearby_; }
    bool scanning() const { return scanning_; }
    bool busy() const { return busy_; }
    const std::string& phase() const { return phase_; }
    const std::optional<std::string>& error() const { return error_; }

    // The networks the machine sees; runs when the sheet shows and from its scan button.
    void scanNetworks();
    bool canProvision() const;
    void startProvisioning();
    void confirmJoin();
    // The toolbar's Cancel: stops a running set-up, then closes.
    void cancel();

    // The progress line of the current phase ("" while idle or on "join-phone").
    std::string phaseText() const;
    // "On this computer, join …" with the field as typed.
    std::string joinText() const;

  private:
    void changed();
    void provisionDone(bool ok, const std::optional<std::string>& message,
                       const std::optional<std::string>& address);

    AppStore& store_;
    std::function<void()> onConnected_;
    std::function<void()> dismiss_;
    std::function<void()> onChange_;
    std::shared_ptr<BleWifiLogin*> alive_;
    std::vector<std::string> nearby_;
    bool scanning_ = false;
    bool busy_ = false;
    std::string phase_;
    std::optional<std::string> error_;
};

}  // namespace pelkor
