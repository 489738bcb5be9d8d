// job_safety_dialog.h - The sheet that asks for a clear work area before a job starts or resumes.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "job/start_gate.h"
#include "platform/signal.h"

class QLabel;
class QPushButton;

namespace pelkor {

class AppStore;
class GateDots;
class JobQualitySwitcher;

// Shows a StartGate: a warning, the countdown, one dot per second sounded, Cancel and Start.
// It starts no job: the caller's closures do, and close the sheet (close() or deleteLater(),
// never delete, since a button of the sheet is the caller). The user cannot dismiss it any
// other way. With `showQuality` it carries the per-job quality switcher, which is disabled
// once Start was pressed.
class JobSafetyDialog : public QDialog {
  public:
    // `sound` defaults to the system beep; it must outlive the dialog.
    JobSafetyDialog(AppStore& store, bool showQuality, std::function<void()> onCancel,
                    std::function<void()> onExecute, QWidget* parent = nullptr,
                    StartGateSound* sound = nullptr);
    ~JobSafetyDialog() override;

    const StartGate& gate() const { return *gate_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* cancelButton() const { return cancel_; }
    JobQualitySwitcher* qualitySwitcher() const { return quality_; }
    QString countdownText() const;
    QString statusText() const;
    int litDots() const;
    QWidget* dotsView() const;

    // Escape does nothing: only the closures close the sheet.
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void refresh();

    AppStore& store_;
    std::unique_ptr<StartGateSound> ownSound_;
    std::unique_ptr<StartGate> gate_;
    QLabel* title_;
    QLabel* body_;
    QLabel* countdown_;
    QLabel* status_;
    JobQualitySwitcher* quality_ = nullptr;
    GateDots* dots_;
    QPushButton* cancel_;
    QPushButton* start_;
    Connection gateConnection_;
    Connection storeConnection_;
};

}  // namespace pelkor
