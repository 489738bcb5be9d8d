// connect_window.h - The connection window: draws ConnectView and forwards input to it.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/connect/ble_wifi_login_sheet.h"
#include "desktop/model/connect/connect_view.h"
#include "desktop/model/connect/join_controls.h"
#include "platform/signal.h"

class QLabel;
class QVBoxLayout;
class QScrollArea;

namespace pelkor {

class AppStore;
class MacWS;
class UsbConnectCard;
class HotspotJoinPanel;

// What the window reaches outside the store; tests give their own.
struct ConnectWindowServices {
    std::function<std::vector<std::string>()> listPorts;  // USB serial devices
    std::filesystem::path configDir;                      // the hotspot password file
    // Opens the system's Bluetooth settings; false when there is no known tool.
    std::function<bool()> openBluetoothSettings;
};
ConnectWindowServices defaultConnectWindowServices();

// One drawn window light: close, minimise or zoom.
class MacTrafficLight : public QWidget {
  public:
    enum class Kind { close, min, zoom };
    MacTrafficLight(Kind kind, std::function<void()> action, QWidget* parent);
    void setShowGlyph(bool show);
    void setZoomed(bool zoomed);
    QSize sizeHint() const override { return {19, 19}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    Kind kind_;
    std::function<void()> action_;
    bool glyph_ = false;
    bool zoomed_ = false;
    bool pressed_ = false;
};

class ConnectWindow : public QWidget {
  public:
    static constexpr QSize kNormalSize{560, 680};
    static constexpr QSize kStripSize{560, 56};

    // `ws` carries the minimise and maximise flags and may be null.
    ConnectWindow(AppStore& store, MacWS* ws, ConnectWindowServices services,
                  QWidget* parent = nullptr);
    ~ConnectWindow() override;

    ConnectView& view() { return view_; }
    // The open provisioning sheet, or null.
    QWidget* wifiLoginSheet() const { return sheet_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void rebuild();
    void applyWindowSize();
    void syncSheet();
    QWidget* buildLights();
    QWidget* buildProductCard();
    QWidget* buildTabs();
    QWidget* buildDeviceRow();
    void showDevice();
    QWidget* buildStatus();
    QWidget* buildTabCard();
    QWidget* buildWifiPanel(QVBoxLayout* into, bool ap);
    void buildBleList(QVBoxLayout* into);
    QWidget* buildUsbCard();
    QWidget* buildLanQuestion();
    QString t(std::string_view key) const;
    QString mac(std::string_view zh, std::string_view en) const;

    AppStore& store_;
    MacWS* ws_;
    ConnectWindowServices services_;
    ConnectView view_;
    HotspotSettings hotspot_;
    std::unique_ptr<HotspotJoinPanel> hotspotPanel_;
    std::unique_ptr<UsbConnectCard> usb_;
    QScrollArea* scroll_;
    QWidget* lights_ = nullptr;
    QPointer<QLabel> deviceTitle_;     // in the device row, while connected
    QPointer<QLabel> deviceSubtitle_;  // the machine's state and position there
    QString hotspotError_;             // the password file could not be written
    bool lightsHover_ = false;
    bool editing_ = false;
    bool rebuildQueued_ = false;
    QPointer<BleWifiLoginSheet> sheet_;
    Connection storeConnection_;
};

}  // namespace pelkor
