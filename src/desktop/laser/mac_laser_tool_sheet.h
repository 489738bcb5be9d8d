// mac_laser_tool_sheet.h - The laser tool sheet: the kind's form in a scroll area, a divider
// and the button row (Cancel and the kind's actions).
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/signal.h"

class QFileDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace pelkor {

class AppStore;
class LaserToolSheet;
class MacWS;

class MacLaserToolSheet : public QWidget {
  public:
    // `dismiss` closes the sheet; the sheet calls it after every action but Save GCode….
    MacLaserToolSheet(AppStore& store, MacWS& ws, std::string kind, double fontScale,
                      std::function<void()> dismiss, QWidget* parent = nullptr);
    ~MacLaserToolSheet() override;

    LaserToolSheet& model() const { return *sheet_; }
    QWidget* form() const { return form_; }
    QLabel* title() const { return title_; }
    QPushButton* cancelButton() const { return cancel_; }
    // The kind's action buttons, in their order.
    const std::vector<QPushButton*>& actionButtons() const { return actions_; }
    // The Save GCode… file dialog while it is open.
    QFileDialog* exportDialog() const { return exportDialog_; }

  private:
    QWidget* makeForm();
    // Rebuilds the action buttons when their set changed, else updates their enabled states.
    void refreshButtons();
    void run(int index);

    AppStore& store_;
    MacWS& ws_;
    std::unique_ptr<LaserToolSheet> sheet_;
    double fontScale_;
    std::function<void()> dismiss_;
    QLabel* title_;
    QWidget* form_ = nullptr;
    QPushButton* cancel_;
    QHBoxLayout* buttonRow_;
    std::vector<QPushButton*> actions_;
    std::vector<std::string> shownTexts_;
    QPointer<QFileDialog> exportDialog_;
    Connection storeConnection_;
};

}  // namespace pelkor
