// settings_sheet.h - The Settings dialog as the workspace's sheet, asked for with Ctrl+, or by
// setting the workspace's sheet to "settings".
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/signal.h"

class QDialog;
class QWidget;

namespace pelkor {

class AppStore;
class MacDialogs;
class MacPrefs;
class MacWS;

// Lives as the window's child. While MacWS::sheet() is "settings" a sheet with a new Settings
// view lies over the window; closing the sheet in any way clears the request.
class SettingsSheetHost : public QObject {
  public:
    SettingsSheetHost(QWidget& window, AppStore& store, MacPrefs& prefs, MacWS& ws,
                      MacDialogs& dialogs);
    ~SettingsSheetHost() override;

    QDialog* sheet() const { return sheet_.data(); }

  private:
    void follow();

    QWidget& window_;
    AppStore& store_;
    MacPrefs& prefs_;
    MacWS& ws_;
    MacDialogs& dialogs_;
    QPointer<QDialog> sheet_;
    Connection wsConnection_;
};

}  // namespace pelkor
