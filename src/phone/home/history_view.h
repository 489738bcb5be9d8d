// history_view.h - The ended jobs, newest first: project, outcome and link. Read-only.
#pragma once

#include <QWidget>
#include <functional>

#include "platform/signal.h"

class QPushButton;
class QVBoxLayout;

namespace pelkor {

class AppStore;
class PrincipalTitle;

// Brings its own title bar with Cancel, which calls `dismiss`; follows the store.
class HistoryView : public QWidget {
  public:
    HistoryView(AppStore& store, std::function<void()> dismiss, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return cancel_; }
    // The rows shown (the empty text counts as none).
    int rowCount() const;

  private:
    void rebuild();

    AppStore& store_;
    PrincipalTitle* title_;
    QPushButton* cancel_;
    QWidget* list_;
    Connection storeConnection_;
};

}  // namespace pelkor
