// device_view.h - The Device tab: connection, resume and status cards, the jog pad with its
// feed and step bars, the machine actions and the running job's progress.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "phone/model/device/device_tab.h"
#include "platform/executor.h"
#include "platform/signal.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace pelkor {

class AppStore;
class JobProgressLine;
class JobSafetyDialog;
class JogBar;
class PrincipalTitle;

// What the tab asks its host to open.
struct DeviceViewHost {
    // The host supplies these as std::function values. Calling an empty one throws
    // std::bad_function_call, so a caller that may meet an unset callback has to test it first.
    std::function<void()> onConnect;
    std::function<void()> onConsole;
    std::function<void()> onMonitor;
};

// Redraws from the store on every change; every tap goes to DeviceTabModel, the session or the
// job runner.
class DeviceView : public QWidget {
  public:
    DeviceView(AppStore& store, DeviceViewHost host, QWidget* parent = nullptr);
    ~DeviceView() override;

    // The reference points into this view, so it is valid no longer than the view itself.
    DeviceTabModel& model() { return model_; }
    QPushButton* connectButton() const { return connect_; }
    QWidget* resumeCard() const { return resumeCard_; }
    QPushButton* resumeButton() const { return resume_; }
    QPushButton* discardButton() const { return discard_; }
    QLabel* resumeBody() const { return resumeBody_; }
    QLabel* statusHeader() const { return statusText_; }
    QLabel* caption() const { return caption_; }
    // Valid indexes are 0 to 7. The array access is unchecked, and the cast turns a negative index
    // into a huge one, so the caller must keep the range.
    QLabel* cellValue(int index) const { return cellValues_[static_cast<std::size_t>(index)]; }
    QWidget* jogCard() const { return jogCard_; }
    QWidget* actionCard() const { return actionCard_; }
    QWidget* notConnected() const { return placeholder_; }
    // The pad button of a direction; (0, 0) is the work origin.
    QToolButton* padButton(int dx, int dy) const;
    QToolButton* actionTile(DeviceAction action) const;
    QToolButton* consoleTile() const { return console_; }
    QToolButton* monitorTile() const { return monitor_; }
    // Valid indexes are 0 to 4, unchecked as in cellValue.
    QPushButton* presetButton(int index) const { return presets_[static_cast<std::size_t>(index)]; }
    JogBar* feedBar() const { return feedBar_; }
    JogBar* stepBar() const { return stepBar_; }
    QLabel* feedValue() const { return feedValue_; }
    QLabel* stepValue() const { return stepValue_; }
    QLabel* summary() const { return summary_; }
    QProgressBar* progressBar() const { return progress_; }
    JobSafetyDialog* safetySheet() const;

  private:
    QWidget* buildResumeCard();
    QWidget* buildStatusCard();
    QWidget* buildJogCard();
    QWidget* buildActionCard();
    QWidget* buildPlaceholder();
    void openResumeSheet();
    void sync();
    void refreshProgress();

    // Held by reference, so the store has to outlive the view.
    AppStore& store_;
    DeviceViewHost host_;
    // Members are initialised in declaration order, so the store reference and the host are ready
    // before the model is built. Keep this order if the model comes to depend on them.
    DeviceTabModel model_;
    // The widget pointers start null, so an accessor returns null for a widget that has not been
    // created yet.
    PrincipalTitle* title_ = nullptr;
    QPushButton* connect_ = nullptr;
    QWidget* resumeCard_ = nullptr;
    QLabel* resumeTitle_ = nullptr;
    QLabel* resumeBody_ = nullptr;
    QPushButton* resume_ = nullptr;
    QPushButton* discard_ = nullptr;
    QLabel* dot_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* stateText_ = nullptr;
    QLabel* caption_ = nullptr;
    QWidget* cells_ = nullptr;
    std::array<QLabel*, 8> cellValues_{};
    std::array<QLabel*, 8> cellLabels_{};
    QWidget* jogCard_ = nullptr;
    QLabel* jogTitle_ = nullptr;
    QLabel* feedTitle_ = nullptr;
    QLabel* stepTitle_ = nullptr;
    QLabel* feedValue_ = nullptr;
    QLabel* stepValue_ = nullptr;
    JogBar* feedBar_ = nullptr;
    JogBar* stepBar_ = nullptr;
    // Nine slots give a three by three pad: eight directions and the centre, which padButton
    // reaches as (0, 0).
    std::array<QToolButton*, 9> pad_{};
    QLabel* summary_ = nullptr;
    std::array<QPushButton*, 5> presets_{};
    QWidget* actionCard_ = nullptr;
    std::array<QToolButton*, 5> tiles_{};
    QToolButton* console_ = nullptr;
    QToolButton* monitor_ = nullptr;
    QProgressBar* progress_ = nullptr;
    JobProgressLine* progressLine_ = nullptr;
    QWidget* placeholder_ = nullptr;
    QLabel* placeholderTitle_ = nullptr;
    QLabel* placeholderText_ = nullptr;
    // A QPointer turns null by itself when the dialog is destroyed, so a sheet that is closed and
    // deleted leaves no dangling pointer. Check it for null before use.
    QPointer<JobSafetyDialog> safety_;
    // Members are destroyed in reverse order, so the connection goes first and this handle next,
    // both ahead of the model and the host. Declare new state above these two if their callbacks
    // use it.
    TimerHandle progressTimer_;
    Connection storeConnection_;
};

}  // namespace pelkor
