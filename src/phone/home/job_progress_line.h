// job_progress_line.h - One line with a job's name and live percent and, when known, the time
// left; refreshed twice a second while the job runs or is paused, else once a minute.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <optional>

#include "model/app/job_state.h"
#include "phone/model/device/job_progress.h"
#include "platform/executor.h"

namespace pelkor {

class AppStore;

class JobProgressLine : public QWidget {
  public:
    JobProgressLine(const AppStore& store, QWidget* parent = nullptr);
    ~JobProgressLine() override;

    // The job shown, a copy; none shows nothing.
    void setJob(std::optional<JobState> job);
    void setColor(const QColor& color);
    const JobProgress& progress() const { return progress_; }
    // The two texts as drawn: the name and percent (elided to fit), and the time left.
    QString shownHead() const;
    QString shownTime() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    const AppStore& store_;
    std::optional<JobState> job_;
    JobProgress progress_;
    QColor color_;
    TimerHandle timer_;
};

}  // namespace pelkor
