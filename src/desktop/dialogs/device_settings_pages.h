// device_settings_pages.h - The four pages of the device settings dialog over its working copy.
#pragma once

#include <QLocale>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "desktop/model/dialogs/lb_num_model.h"
#include "model/device/device_profile.h"

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace pelkor {

class AppStore;
class DeviceSettings;
class LBNum;
class ScanOffsetTable;

// Builds a page's controls; each writes into the copy at once and every page reads it back on
// sync(), so controls that depend on one another follow.
class DeviceSettingsPages {
  public:
    DeviceSettingsPages(AppStore& store, DeviceSettings& model, QLocale locale = QLocale());

    QWidget* dimsPage();
    QWidget* basicPage();
    QWidget* gcodePage(double editorHeight);
    QWidget* morePage();
    // Shows the copy's values and enabled states on the controls of the current page.
    void sync();
    // Drops the controls of the page that went away.
    void clear();

    QPushButton* readButton() const { return readButton_; }
    ScanOffsetTable* scanTable() const { return scanTable_; }
    std::vector<QPlainTextEdit*> scriptEditors() const { return scripts_; }
    // The checklist editor, a popup under the Edit button of the Basic Settings page.
    QWidget* checklistPopup() const { return checklistPopup_; }
    // Asked by the table's import button; the view owns the file dialogs.
    std::function<void()> onImport;
    std::function<void()> onExport;

  private:
    QWidget* otherOptions();
    QString t(std::string_view zh, std::string_view en) const;
    // A switch on a field; `enabled` decides on each sync (none: always, nullptr-like false:
    // never editable).
    QWidget* boolSwitch(std::string_view zh, std::string_view en, bool DeviceProfile::*field,
                        std::function<bool()> enabled, std::string_view tipZh = {},
                        std::string_view tipEn = {});
    LBNum* number(std::optional<QString> label, LBNumFormat format, double DeviceProfile::*field,
                  int width, std::function<bool()> enabled, std::string_view tipZh = {},
                  std::string_view tipEn = {});

    AppStore& store_;
    DeviceSettings& model_;
    QLocale locale_;
    std::vector<std::function<void()>> syncs_;
    QPushButton* readButton_ = nullptr;
    ScanOffsetTable* scanTable_ = nullptr;
    std::vector<QPlainTextEdit*> scripts_;
    QWidget* checklistPopup_ = nullptr;
};

}  // namespace pelkor
