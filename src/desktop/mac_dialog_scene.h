// mac_dialog_scene.h - The content of a dialog window of the "macdlg" group, by dialog kind.
#pragma once

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "platform/signal.h"

namespace pelkor {

class AppStore;
class LBDialogBody;
class MacDialogs;
class PlaceholderView;

// The kind a dialog window shows: its value, or "settings" when it carries none.
std::string dialogKind(const std::optional<std::string>& value);

// The dialog's frame: a body that grows the window to fit, and Cancel and OK, which close it.
// "settings" will be the desktop Settings dialog; its pages are not built yet, so the body says so.
class MacDialogScene : public QWidget {
  public:
    MacDialogScene(AppStore& store, MacDialogs& dialogs, std::string kind,
                   QWidget* parent = nullptr);

    const std::string& kind() const { return kind_; }
    LBDialogBody* body() const { return body_; }
    PlaceholderView* placeholder() const { return placeholder_; }

  private:
    void retranslate();

    AppStore& store_;
    std::string kind_;
    PlaceholderView* placeholder_;
    LBDialogBody* body_;
    Connection storeConnection_;
};

}  // namespace pelkor
