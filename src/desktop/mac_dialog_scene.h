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

// The dialog of a kind: the `content` its maker gave (the Settings dialog for "settings", the
// Device settings dialog for "device"), or, for any other kind, a frame that says there is no
// such dialog, with Cancel and OK closing it.
class MacDialogScene : public QWidget {
  public:
    MacDialogScene(AppStore& store, MacDialogs& dialogs, std::string kind,
                   QWidget* content = nullptr, QWidget* parent = nullptr);

    const std::string& kind() const { return kind_; }
    // The maker's content, or null.
    QWidget* content() const { return content_; }
    // The frame and its placeholder where there is no content; null otherwise.
    LBDialogBody* body() const { return body_; }
    PlaceholderView* placeholder() const { return placeholder_; }

  private:
    void retranslate();

    AppStore& store_;
    std::string kind_;
    QWidget* content_;
    PlaceholderView* placeholder_ = nullptr;
    LBDialogBody* body_ = nullptr;
    Connection storeConnection_;
};

}  // namespace pelkor
