// laser_panel_view.h - The dock's Laser tab: machine state and progress, job buttons, framing,
// G-code save and run, origin moves, start point and scope, precision, device and model.
#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <array>

#include "desktop/job/opt_sheet_view.h"
#include "platform/executor.h"
#include "platform/signal.h"

// Forward declarations are enough for types this header names only through pointers and
// references. A source file that calls a method on a widget returned by one of the getters must
// include that widget's own header.
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace pelkor {

class AnchorGrid;
class AppStore;
class JobPanel;
class LBNum;
class LinuxSwitch;

// Draws the job panel's model and forwards presses to it; the rules live in JobPanel.
class MacLaserPanel2 : public QWidget {
  public:
    // Both the store and the panel are kept as references, so they must outlive this widget. The
    // parent may be null, as for a plain QWidget.
    MacLaserPanel2(AppStore& store, JobPanel& panel, double fontScale, QWidget* parent = nullptr);
    ~MacLaserPanel2() override;

    QLabel* stateText() const { return state_; }
    QPushButton* unlockButton() const { return unlock_; }
    QWidget* progressRow() const { return progress_; }
    QLabel* percentText() const { return percent_; }
    QLabel* remainingText() const { return remaining_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* frameRectButton() const { return frameRect_; }
    QPushButton* frameHullButton() const { return frameHull_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* runButton() const { return run_; }
    QPushButton* homeButton() const { return home_; }
    QPushButton* originButton() const { return origin_; }
    QComboBox* startModePicker() const { return startMode_; }
    LinuxSwitch* cutSelectedSwitch() const { return cutSelected_; }
    LinuxSwitch* selOriginSwitch() const { return selOrigin_; }
    AnchorGrid* originGrid() const { return grid_; }
    QPushButton* showLastButton() const { return showLast_; }
    QPushButton* optimizeButton() const { return optimize_; }
    // Valid indexes are 0 to 3, matching the four slots of quality_. The at() call checks the
    // range, so quality_.at(4) throws std::out_of_range instead of reading past the array.
    QPushButton* qualityButton(std::size_t i) const { return quality_.at(i); }
    QLabel* precisionReadout() const { return readout_; }
    LBNum* customInterval() const { return custom_; }
    QToolButton* deviceButton() const { return device_; }
    QMenu* deviceMenu() const { return deviceMenu_; }
    QToolButton* modelButton() const { return model_; }
    QProgressBar* savingBar() const { return saving_; }
    // The file dialogs and the options sheet while they are open.
    QFileDialog* exportDialog() const { return exportDialog_; }
    // Returns null when no dialog exists, and goes back to null by itself once the dialog is
    // destroyed, so callers must test the result each time instead of keeping it.
    QFileDialog* runDialog() const { return runDialog_; }
    MacOptSheet* optSheet() const { return optSheet_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Qt reports palette, style, font and language changes through this handler, which makes it
    // the place to react when the look of the window changes while the panel exists.
    void changeEvent(QEvent* event) override;

  private:
    void paintSettingsIcon();
    void paintJobGlyphs();
    QWidget* build();
    QWidget* buildPrecision();
    QWidget* buildPickers();
    void refresh();
    // The machine's state line and the unlock button.
    void refreshHeader();
    void refreshProgress();
    void stopTicking();
    void fillDeviceMenu();
    void offerExport();
    void openRunDialog();
    void openOptSheet();

    AppStore& store_;
    JobPanel& panel_;
    double fontScale_;
    // The widget pointers from here on start as null and their getters return them unchecked, so a
    // getter used before its widget is assigned gives null instead of an indeterminate address.
    QLabel* state_ = nullptr;
    QPushButton* unlock_ = nullptr;
    QWidget* progress_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* remaining_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* frameRect_ = nullptr;
    QPushButton* frameHull_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* deviceSettings_ = nullptr;
    QPushButton* home_ = nullptr;
    QPushButton* origin_ = nullptr;
    QComboBox* startMode_ = nullptr;
    LinuxSwitch* cutSelected_ = nullptr;
    LinuxSwitch* selOrigin_ = nullptr;
    AnchorGrid* grid_ = nullptr;
    QPushButton* showLast_ = nullptr;
    QPushButton* optimize_ = nullptr;
    // The empty braces set all four pointers to null; without them a std::array of raw pointers
    // would start with indeterminate values.
    std::array<QPushButton*, 4> quality_{};
    QLabel* readout_ = nullptr;
    LBNum* custom_ = nullptr;
    QToolButton* device_ = nullptr;
    QMenu* deviceMenu_ = nullptr;
    QToolButton* model_ = nullptr;
    QProgressBar* saving_ = nullptr;
    bool exportAsked_ = false;  // this panel's Save GCode waits for its program
    // Guarded pointers, because a dialog can be destroyed by Qt while this panel lives on. They
    // turn null at that moment instead of dangling, but they do not own the dialog and will not
    // delete it.
    QPointer<QFileDialog> exportDialog_;
    QPointer<QFileDialog> runDialog_;
    QPointer<MacOptSheet> optSheet_;
    TimerHandle tick_;
    bool ticking_ = false;
    // C++ destroys members in reverse order, so these connections go before the timer handle and
    // the pointers above, and all members go before the QWidget base deletes its child widgets.
    // Keep that order in mind when adding a member that a callback uses.
    Connection storeConnection_;
    Connection wsConnection_;
    Connection moveConnection_;
    Connection precisionConnection_;
    Connection panelConnection_;
};

}  // namespace pelkor
