// executor.h - The main thread of the program as an interface: queued work, timers, time.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace pelkor {

using Millis = std::chrono::milliseconds;

// Cancels a timer started with Executor::after. Copies refer to the same timer; cancel is
// safe from any thread and harmless after the timer ran.
class TimerHandle {
  public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<std::atomic<bool>> cancelled)
        : cancelled_(std::move(cancelled)) {}

    void cancel() const {
        if (cancelled_) {
            cancelled_->store(true);
        }
    }

  private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

class Executor;

// Posts to an executor for as long as it lives and drops the work afterwards, so that a
// worker thread finishing late never reaches a destroyed executor. Safe from any thread.
class Poster {
  public:
    struct Core {
        std::mutex mutex;
        Executor* target = nullptr;
    };

    Poster() = default;
    explicit Poster(std::shared_ptr<Core> core) : core_(std::move(core)) {}

    // False when the executor is gone and the work was dropped.
    bool post(std::function<void()> work) const;

  private:
    std::shared_ptr<Core> core_;
};

class Executor {
  public:
    Executor();
    virtual ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Runs `work` on the executor's thread after the work already queued. Safe from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Runs `work` on the executor's thread once `delay` has passed, unless cancelled first.
    // Timers due at the same time run in the order they were started. Safe from any thread.
    virtual TimerHandle after(Millis delay, std::function<void()> work) = 0;
    // Monotonic time of this executor (virtual in tests).
    virtual Millis now() const = 0;

    Poster poster() const { return Poster(posterCore_); }

  protected:
    // Each implementation calls this first in its destructor: later posts are dropped.
    void retirePoster();

  private:
    std::shared_ptr<Poster::Core> posterCore_;
};

}  // namespace pelkor
