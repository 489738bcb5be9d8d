// settings_view.h - The Settings dialog: the tab strip over the selected page, Cancel and OK;
// one view for the dialog window and the workspace sheet.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "desktop/model/dialogs/settings_dialog.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;
class DialogFrames;
class LBDialogBody;
class LBTabs;
class MacPrefs;
class MacWS;
class SettingsPageContext;

// Each opening makes a new view, which loads the stored values when it first shows. `close`
// ends the host; `frames` (may be null) hears the body's heights.
class MacSettingsView : public QWidget {
  public:
    MacSettingsView(AppStore& store, MacPrefs& prefs, MacWS& ws, DialogFrames* frames,
                    std::function<void()> close, QWidget* parent = nullptr);
    ~MacSettingsView() override;

    SettingsDialog& model() { return model_; }
    LBTabs* tabs() const { return tabs_; }
    LBDialogBody* body() const { return body_; }
    // The shown page; its object name is the tab id.
    QWidget* page() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showPage();

    AppStore& store_;
    DialogFrames* frames_;
    SettingsDialog model_;
    LBTabs* tabs_;
    LBDialogBody* body_ = nullptr;
    std::unique_ptr<SettingsPageContext> context_;
    Connection prefsConnection_;
};

}  // namespace pelkor
