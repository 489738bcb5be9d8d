// settings_pages.h - The five pages of the Settings dialog, built from the house controls over
// the dialog's rows.
#pragma once

#include <QString>
#include <functional>
#include <string_view>
#include <vector>

#include "desktop/model/dialogs/settings_rows.h"

class QWidget;

namespace pelkor {

class AppStore;
class SettingsDialog;

// What a page's controls share: the model they edit, the texts' language, and the refreshers
// that bring every control of the page back to the working copy after an edit.
class SettingsPageContext {
  public:
    SettingsPageContext(const AppStore& store, SettingsDialog& model)
        : store_(store), model_(model) {}

    SettingsDialog& model() const { return model_; }
    QString text(const TextPair& pair) const;
    void addRefresher(std::function<void()> refresher);
    // Shows the working copy in every control.
    void refresh() const;

  private:
    const AppStore& store_;
    SettingsDialog& model_;
    std::vector<std::function<void()>> refreshers_;
};

// The page of a tab id ("editor", "units", "display", "import", "camera").
QWidget* buildSettingsPage(std::string_view page, SettingsPageContext& context);

}  // namespace pelkor
