// qt_executor.cpp - The main executor on the Qt event loop.
#include "platform/qt/qt_executor.h"

#include <QThread>
#include <QTimer>
#include <algorithm>

namespace pelkor {

QtExecutor::QtExecutor() = default;

QtExecutor::~QtExecutor() {
    retirePoster();
}

void QtExecutor::post(std::function<void()> work) {
    // Queued even from the main thread, so that posted work never runs inline.
    context_.post(std::move(work));
}

TimerHandle QtExecutor::after(Millis delay, std::function<void()> work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    if (QThread::currentThread() == context_.thread()) {
        startTimer(delay, cancelled, std::move(work));
    } else {
        // A Qt timer belongs to the thread that starts it: start it on the main thread.
        post([this, delay, cancelled, work = std::move(work)]() mutable {
            startTimer(delay, cancelled, std::move(work));
        });
    }
    return TimerHandle(cancelled);
}

void QtExecutor::startTimer(Millis delay, std::shared_ptr<std::atomic<bool>> cancelled,
                            std::function<void()> work) {
    auto ms = static_cast<int>(std::clamp<Millis::rep>(delay.count(), 0, 0x7fffffff));
    QTimer::singleShot(ms, Qt::PreciseTimer, &context_,
                       [cancelled = std::move(cancelled), work = std::move(work)] {
                           if (!cancelled->load()) {
                               work();
                           }
                       });
}

Millis QtExecutor::now() const {
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - start_);
}

}  // namespace pelkor
