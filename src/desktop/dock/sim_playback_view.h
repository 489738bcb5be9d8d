// sim_playback_view.h - The simulation tab's design preview: the tool path played back with
// play, reset, speed, a scrubber and the times.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/signal.h"

// Declares the widget that shows a design's tool path as a playback. It owns its SimPlayback
// model, and the accessors hand out that model and the child widgets. Subscriptions to the model
// and to its four inputs keep the widgets up to date through follow and showState.
class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace pelkor {

class AppStore;
class JobPathPreview;
class MacOptimize;
class MacWS;
class PrecisionLive;
class SimPlayback;

class MacSimPlayback : public QWidget {
  public:
    MacSimPlayback(AppStore& store, MacWS& ws, MacOptimize& optimize, PrecisionLive& precision,
                   double fontScale, QWidget* parent = nullptr);
    ~MacSimPlayback() override;

    SimPlayback& model() { return *model_; }
    QPushButton* playButton() const { return play_; }
    QPushButton* resetButton() const { return reset_; }
    QSlider* scrubber() const { return scrubber_; }
    QButtonGroup* speeds() const { return speeds_; }
    JobPathPreview* preview() const { return preview_; }
    QLabel* statusLine() const { return status_; }
    QLabel* percentLabel() const { return percent_; }
    QLabel* noDesignLabel() const { return noDesign_; }
    QLabel* selOnlyLabel() const { return selOnly_; }

  private:
    // Every input may have changed: the key first, then what shows.
    void follow();
    // Writes the model's present state into the widgets without refreshing the model.
    void showState();

    // The store and the workspace are held by reference and must outlive this widget.
    AppStore& store_;
    MacWS& ws_;
    std::unique_ptr<SimPlayback> model_;
    // The child widgets belong to Qt's parent tree, so these pointers are not deleted here.
    QLabel* title_;
    QProgressBar* spinner_;
    QLabel* status_;
    JobPathPreview* preview_;
    QLabel* noDesign_;
    QPushButton* play_;
    QPushButton* reset_;
    QButtonGroup* speeds_;
    QProgressBar* bar_;
    QLabel* percent_;
    QLabel* length_;
    QSlider* scrubber_;
    QLabel* elapsed_;
    QLabel* remaining_;
    QLabel* jobTime_;
    QLabel* selOnly_;
    // Each subscription's callback captures this, so the destructor resets all five first.
    Connection modelConnection_;
    Connection storeConnection_;
    Connection wsConnection_;
    Connection optimizeConnection_;
    Connection precisionConnection_;
};

}  // namespace pelkor
