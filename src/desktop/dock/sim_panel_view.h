// sim_panel_view.h - The dock's simulation tab: the live job monitor or the design preview,
// with a picker between them while there is a job.
#pragma once

#include <QWidget>
#include <memory>

#include "desktop/model/dock/sim_panel.h"
#include "platform/signal.h"

class QPushButton;

namespace pelkor {

class AppStore;
class MacOptimize;
class MacSimPlayback;
class MacWS;
class MonitorView;
class PrecisionLive;

class MacSimPanel : public QWidget {
  public:
    // Uses the application's shared cut-order options and precision when installed, else
    // copies of its own over the store.
    MacSimPanel(AppStore& store, MacWS& ws, double fontScale, QWidget* parent = nullptr);
    ~MacSimPanel() override;

    const SimPanelChoice& choice() const { return choice_; }
    QWidget* picker() const { return picker_; }
    QPushButton* liveButton() const { return live_; }
    QPushButton* designButton() const { return design_; }
    // The view shown now; the other one is null.
    MonitorView* monitor() const { return monitor_; }
    MacSimPlayback* playback() const { return playback_; }

  private:
    void showChoice();

    AppStore& store_;
    MacWS& ws_;
    double fontScale_;
    std::unique_ptr<MacOptimize> ownOptimize_;
    std::unique_ptr<PrecisionLive> ownPrecision_;
    MacOptimize* optimize_;
    PrecisionLive* precision_;
    SimPanelChoice choice_;
    QWidget* picker_;
    QPushButton* live_;
    QPushButton* design_;
    MonitorView* monitor_ = nullptr;
    MacSimPlayback* playback_ = nullptr;
    Connection storeConnection_;
};

}  // namespace pelkor
