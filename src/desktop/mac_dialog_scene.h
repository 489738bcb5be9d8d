// mac_dialog_scene.h - The content of a dialog window of the "macdlg" group, by dialog kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "desktop/placeholder_view.h"
#include "platform/signal.h"

namespace pelkor {

class AppStore;

// The kind a dialog window shows: its value, or "settings" when it carries none.
std::string dialogKind(const std::optional<std::string>& value);

// "settings" will be the desktop Settings dialog and "device" the Device settings dialog; both
// are not built yet, so the window says so.
class MacDialogScene : public PlaceholderView {
  public:
    MacDialogScene(AppStore& store, std::string kind, QWidget* parent = nullptr);

    const std::string& kind() const { return kind_; }

  private:
    void retranslate();

    AppStore& store_;
    std::string kind_;
    Connection storeConnection_;
};

}  // namespace pelkor
