// lb_footer.h - The Cancel and OK row of the dialogs: Escape cancels, Return confirms.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/signal.h"

class QPushButton;

namespace pelkor {

class AppStore;

// Both buttons at the trailing edge, at least 100 pt wide; OK is the default button. The keys
// work anywhere in the window. OK first takes the focus away, so that a field being typed in
// commits before the owner reads it.
class LBFooter : public QWidget {
  public:
    LBFooter(AppStore& store, std::function<void()> cancel, std::function<void()> ok,
             QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* okButton() const { return ok_; }

  private:
    void retranslate();
    void confirm();

    AppStore& store_;
    std::function<void()> onCancel_;
    std::function<void()> onOk_;
    QPushButton* cancel_;
    QPushButton* ok_;
    Connection storeConnection_;
};

}  // namespace pelkor
