// ble_wifi_login_sheet.h - The Wi-Fi set-up sheet: draws BleWifiLogin and forwards input.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "desktop/model/connect/ble_wifi_login.h"

class QVBoxLayout;

namespace pelkor {

class AppStore;
class StaJoinButton;

class BleWifiLoginSheet : public QDialog {
  public:
    BleWifiLoginSheet(AppStore& store, std::function<void()> onConnected, QWidget* parent);
    ~BleWifiLoginSheet() override;

    BleWifiLogin& model() { return model_; }

  protected:
    void reject() override;  // Escape and the window's close: the model's Cancel

  private:
    void rebuild();

    AppStore& store_;
    BleWifiLogin model_;
    std::unique_ptr<StaJoinButton> join_;
    QWidget* content_ = nullptr;
    QVBoxLayout* layout_;
    bool editing_ = false;
    bool closing_ = false;
};

}  // namespace pelkor
