// mac_device_settings_view.h - The device settings dialog: tab strip, page and Cancel/OK.
#pragma once

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/signal.h"

namespace pelkor {

class AppStore;
class DeviceSettings;
class DeviceSettingsPages;
class DialogFrames;
class LBDialogBody;
class LBTabs;
class MacDialogs;
class MacPrefs;
class MacWS;

// One working copy per view: made when the view is, filled when it first shows, written by OK.
// `close` ends the dialog in its host (MacDialogs::close with "device").
class MacDeviceSettingsView : public QWidget {
  public:
    MacDeviceSettingsView(AppStore& store, MacPrefs& prefs, MacWS& ws, DialogFrames* frames,
                          std::function<void()> close, QWidget* parent = nullptr);
    ~MacDeviceSettingsView() override;

    DeviceSettings& model() { return *model_; }
    DeviceSettingsPages& pages() { return *pages_; }
    LBTabs* tabs() const { return tabs_; }
    // The tab strip and the page, at least 820 × 420.
    QWidget* frame() const { return frame_; }
    LBDialogBody* body() const { return body_; }
    // The importer's completion for a picked file: a refused file keeps the table and says why.
    void importScanCsvFrom(const std::filesystem::path& file);

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showTab();
    void importScanCsv();
    void exportScanCsv();

    AppStore& store_;
    MacPrefs& prefs_;
    DialogFrames* frames_;
    std::function<void()> close_;
    std::unique_ptr<DeviceSettings> model_;
    std::unique_ptr<DeviceSettingsPages> pages_;
    QWidget* frame_;
    LBTabs* tabs_;
    LBDialogBody* body_ = nullptr;
    std::string shownPage_;
    Connection storeConnection_;
    Connection prefsConnection_;
};

// The sheet host ("device" over the workspace): a dialog holding a fresh view, closed with the
// sheet by MacDialogs::close("device").
QDialog* makeDeviceSettingsSheet(AppStore& store, MacPrefs& prefs, MacWS& ws, MacDialogs& dialogs,
                                 QWidget* parent);

}  // namespace pelkor
