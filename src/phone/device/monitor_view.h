// monitor_view.h - The job monitor sheet: the preparation banner, the job with its material,
// path preview, progress and clock, and the pause, resume, stop and close buttons.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "desktop/job/job_safety_dialog.h"
#include "phone/model/device/job_monitor.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pelkor {

class AppStore;
class CardStyle;
class JobPathPreview;
class PrincipalTitle;

// Reads everything from the store and changes it only through the job runner. Redraws every
// 0.1 s while the job runs or is paused and every 60 s otherwise; its clock row every 0.08 s.
// `close` closes the sheet it sits in.
class MonitorView : public QWidget {
  public:
    MonitorView(AppStore& store, std::function<void()> close, QWidget* parent = nullptr);
    ~MonitorView() override;

    JobPathPreview* preview() const { return preview_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* pauseButton() const { return pause_; }
    QPushButton* resumeButton() const { return resume_; }
    QPushButton* stopButton() const { return stop_; }
    QPushButton* resumeJobButton() const { return resumeJob_; }
    QPushButton* closeButton() const { return close_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* banner() const { return banner_; }
    QWidget* jobSection() const { return section_; }
    JobSafetyDialog* resumeSheet() const { return resumeSheet_; }
    QString percentText() const;
    QString elapsedText() const;
    QString remainingText() const;
    QString summaryText() const;
    const JobMonitor& monitor() const { return monitor_; }

    // Draws the monitor for the store's state now (the timers call it too).
    void refresh();

  private:
    MonitorFacts facts() const;
    void build();
    void retranslate();
    void refreshBanner(const MonitorFacts& facts);
    void refreshJob(const MonitorFacts& facts, const JobState& stored, double nowMs);
    void refreshClock();
    void scheduleTick();
    void scheduleClock();
    void openResumeSheet();

    AppStore& store_;
    std::function<void()> closeSheet_;
    JobMonitor monitor_;
    ClockFreeze freeze_;
    std::optional<JobState> shown_;
    double clockTotalMs_ = 0;
    bool tickLive_ = false;
    bool tickArmed_ = false;
    bool clockArmed_ = false;
    TimerHandle tick_;
    TimerHandle clockTick_;
    TaskHandle<void> control_;

    QPushButton* cancel_ = nullptr;
    PrincipalTitle* title_ = nullptr;
    QWidget* banner_ = nullptr;
    QLabel* bannerTitle_ = nullptr;
    QLabel* bannerPercent_ = nullptr;
    QProgressBar* bannerBar_ = nullptr;
    QLabel* bannerSubtitle_ = nullptr;
    QLabel* bannerFile_ = nullptr;
    QPushButton* bannerCancel_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QWidget* section_ = nullptr;
    QLabel* jobTitle_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* swatch_ = nullptr;
    QLabel* materialCaption_ = nullptr;
    QLabel* material_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* paramsLine_ = nullptr;
    QLabel* laserLine_ = nullptr;
    QLabel* simTitle_ = nullptr;
    QLabel* legendDone_ = nullptr;
    QLabel* legendPending_ = nullptr;
    JobPathPreview* preview_ = nullptr;
    QLabel* progressTitle_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* stats_ = nullptr;
    QLabel* elapsedTitle_ = nullptr;
    QLabel* elapsed_ = nullptr;
    QLabel* remainingTitle_ = nullptr;
    QLabel* remaining_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* resume_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* resumeJob_ = nullptr;
    QPushButton* close_ = nullptr;
    QPointer<JobSafetyDialog> resumeSheet_;
    Connection storeConnection_;
    Connection previewConnection_;
};

}  // namespace pelkor
