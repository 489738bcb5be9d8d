// workspace_presenter.h - Everything the workspace window presents over itself: sheets, the
// dialog windows, the saved-projects sheet, the phone-style cover, the file importer and the
// start confirmation.
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

#include "desktop/files/mac_open_sheet_view.h"
#include "platform/signal.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

namespace pelkor {

class AppStore;
class CreateView;
class HistoryView;
class MacDialogs;
class MacFile;
class MacPrefs;
class MacTextDialog;
class MacWS;
class MainTabView;

// Follows the workspace's published fields: each presentation opens when its field is set and
// sets it back when it closes. Lives as a child of the workspace window.
class WorkspacePresenter : public QObject {
  public:
    WorkspacePresenter(AppStore& store, MacWS& ws, MacPrefs& prefs, MacDialogs& dialogs,
                       MacFile& file, QWidget& host);
    ~WorkspacePresenter() override;

    QDialog* sheet() const { return sheet_; }
    // The Edit Text sheet while the workspace's sheet is "textdlg".
    QDialog* textDialog() const { return textDialog_; }
    QPushButton* sheetCancel() const { return sheetCancel_; }
    // The screen the sheet shows ("history", "monitor", "presets"); null for a screen not
    // built yet.
    QWidget* sheetScreen() const { return sheetScreen_; }
    // The job history inside the sheet while the sheet is "history".
    HistoryView* history() const;
    // The Create screen inside the sheet while the sheet is "cases".
    CreateView* createView() const;
    MacOpenSheetView* openSheet() const { return openSheet_; }
    QWidget* classicCover() const { return classic_; }
    // The phone-style screens inside the cover while it shows.
    MainTabView* classicTabs() const { return classicTabs_; }
    QPushButton* desktopButton() const { return desktopButton_; }
    QFileDialog* importer() const { return importer_; }
    QMessageBox* startConfirmation() const { return confirmation_; }
    // The cover follows the host's size.
    void placeCover();
    // Shows the phone-style screens on their Device tab, where an interrupted job's resume card
    // is.
    void showClassicDevice();

  private:
    void sync();
    void syncSheet();
    // Whether the sheet is the Edit Text dialog, which it then shows.
    bool syncTextDialog();
    void syncOpenSheet();
    void syncClassic();
    void syncImporter();
    void syncConfirmation();
    void fillSheet(const std::string& name);
    // The Create screen of the "cases" sheet made a design and opens it.
    void openEditorFromCases();

    AppStore& store_;
    MacWS& ws_;
    MacPrefs& prefs_;
    MacDialogs& dialogs_;
    MacFile& file_;
    QWidget& host_;
    QPointer<QDialog> sheet_;
    QPointer<QDialog> textDialog_;
    QLabel* sheetText_ = nullptr;
    QPointer<QWidget> sheetScreen_;
    QPushButton* sheetCancel_ = nullptr;
    std::optional<std::string> shownSheet_;
    QPointer<MacOpenSheetView> openSheet_;
    QPointer<QWidget> classic_;
    MainTabView* classicTabs_ = nullptr;
    bool classicDevice_ = false;  // the cover is to show the Device tab
    QPushButton* desktopButton_ = nullptr;
    QPointer<QFileDialog> importer_;
    QPointer<QMessageBox> confirmation_;
    bool confirmShown_ = false;
    Connection wsConnection_;
    Connection classicConnection_;  // the Desktop button's texts, while the cover shows
};

}  // namespace pelkor
