// qt_executor.h - The main executor on the Qt event loop.
#pragma once

#include <QObject>
#include <chrono>

#include "platform/executor.h"
#include "platform/qt/work_inbox.h"

namespace pelkor {

// Construct on the thread that runs the Qt event loop, after the application object.
class QtExecutor final : public Executor {
  public:
    QtExecutor();
    ~QtExecutor() override;

    void post(std::function<void()> work) override;
    TimerHandle after(Millis delay, std::function<void()> work) override;
    Millis now() const override;

  private:
    void startTimer(Millis delay, std::shared_ptr<std::atomic<bool>> cancelled,
                    std::function<void()> work);

    WorkInbox context_;  // posted work and timers run on its thread
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace pelkor
