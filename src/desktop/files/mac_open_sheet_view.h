// mac_open_sheet_view.h - The open-project sheet: a list of the library's projects to open.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "desktop/model/files/mac_open_sheet.h"
#include "platform/signal.h"

class QListWidget;
class QPushButton;

namespace pelkor {

class AppStore;
class PrincipalTitle;

// Draws the model's rows and follows their changes in place, keeping the scroll position and
// the selection; a click on a row chooses it.
class MacOpenSheetView : public QDialog {
  public:
    MacOpenSheetView(AppStore& store, Executor& main, std::function<void(const std::string&)> open,
                     QWidget* parent = nullptr);

    const MacOpenSheet& model() const { return *model_; }
    QListWidget* list() const { return list_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void refill();
    void follow();

    std::unique_ptr<MacOpenSheet> model_;
    PrincipalTitle* title_;
    QListWidget* list_;
    QPushButton* cancel_;
    std::vector<MacOpenSheet::Row> shown_;
    Connection modelConnection_;
};

}  // namespace pelkor
