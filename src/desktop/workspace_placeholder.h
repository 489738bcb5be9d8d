// workspace_placeholder.h - Stands for the desktop workspace until it is built.
#pragma once

#include <functional>

#include "desktop/placeholder_view.h"
#include "desktop/window_registry.h"
#include "platform/signal.h"

class QPushButton;

namespace pelkor {

class AppStore;
class MacOOBToastView;

// Says that the workspace is not built yet and opens what is: the phone-style view and the two
// settings dialog windows. While it is shown, the desktop texts follow the store's language.
// The process's floating notice (MacOOBToast::shared) lies over it, at its top edge.
class WorkspacePlaceholder : public PlaceholderView {
  public:
    // `appeared` runs each time the workspace shows.
    WorkspacePlaceholder(AppStore& store, OpenWindowAction openWindow,
                         std::function<void()> appeared, QWidget* parent = nullptr);
    ~WorkspacePlaceholder() override;

    // Null when the process has no floating notice installed.
    const MacOOBToastView* toastView() const { return toastView_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void retranslate();

    AppStore& store_;
    OpenWindowAction openWindow_;
    std::function<void()> appeared_;
    QPushButton* phoneView_;
    QPushButton* settings_;
    QPushButton* deviceSettings_;
    MacOOBToastView* toastView_ = nullptr;
    bool languageSourceSet_ = false;
    Connection storeConnection_;
};

}  // namespace pelkor
