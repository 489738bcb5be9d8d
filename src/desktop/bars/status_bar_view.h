// status_bar_view.h - The line along the bottom of the workspace: handle switches, pointer,
// selection size and the machine's connection.
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "platform/signal.h"

class QLabel;

namespace pelkor {

class AppStore;
class MacWS;

// A switch drawn as a small capsule, darker while on; a click flips it.
class StatusToggle : public QAbstractButton {
  public:
    StatusToggle(const QString& label, QFont font, QWidget* parent = nullptr);
    bool isOn() const { return on_; }
    void setOn(bool on);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool on_ = false;
};

class MacStatusBar : public QWidget {
  public:
    MacStatusBar(AppStore& store, MacWS& ws, double fontScale, QWidget* parent = nullptr);
    ~MacStatusBar() override;

    const std::vector<StatusToggle*>& toggles() const { return toggles_; }
    QLabel* pointer() const { return pointer_; }
    QLabel* selection() const { return selection_; }
    QLabel* connection() const { return connection_; }
    QLabel* machine() const { return machine_; }

  private:
    void refresh();
    // The connection and the machine's state and position alone (a status report).
    void refreshMachine();

    AppStore& store_;
    MacWS& ws_;
    std::vector<StatusToggle*> toggles_;
    QLabel* pointer_;
    QLabel* selection_;
    QLabel* connection_;
    QLabel* machine_;
    Connection wsConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
