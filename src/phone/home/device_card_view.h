// device_card_view.h - The Home tab's coloured card: the machine, its link and position, and
// the job with its progress and the monitor button.
#pragma once

#include <QWidget>

#include "phone/model/home/home_model.h"
#include "platform/executor.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pelkor {

class JobProgressLine;

class DeviceCardView : public QWidget {
  public:
    DeviceCardView(HomeModel& model, QWidget* parent = nullptr);
    ~DeviceCardView() override;

    // Reads the store again.
    void refresh();
    const DeviceCardState& state() const { return state_; }
    QPushButton* deviceButton() const { return deviceButton_; }
    QPushButton* monitorButton() const { return monitorButton_; }
    QProgressBar* progressBar() const { return bar_; }
    JobProgressLine* progressLine() const { return line_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refreshBar();

    HomeModel& model_;
    DeviceCardState state_;
    QWidget* dot_;
    QLabel* caption_;
    QLabel* detail_;
    JobProgressLine* line_;
    QPushButton* deviceButton_;
    QProgressBar* bar_;
    QPushButton* monitorButton_;
    TimerHandle barTimer_;
};

}  // namespace pelkor
