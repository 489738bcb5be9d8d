// virtual_executor.h - An executor on virtual time, driven by hand, for exact and instant tests.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/executor.h"

namespace pelkor {

// Nothing runs until the test drives it. Work may be posted from any thread; it runs on the
// thread that calls runReady, advance or runUntil.
class VirtualExecutor final : public Executor {
  public:
    VirtualExecutor() = default;
    ~VirtualExecutor() override;

    void post(std::function<void()> work) override;
    TimerHandle after(Millis delay, std::function<void()> work) override;
    Millis now() const override;

    // Runs queued work and the timers due now until nothing is left; returns how many ran.
    std::size_t runReady();
    // Moves time forward by `span`, running each timer at its due time, in due order, with
    // the work it queues run before time moves on.
    void advance(Millis span);
    // Runs work until `done` holds, waiting in real time for work that other threads post.
    // Virtual time stands still. False when `realTimeout` passes first.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds realTimeout = std::chrono::seconds(10));
    // Timers not yet run, cancelled ones included.
    std::size_t pendingTimers() const;
    // When the earliest of them is due; none without any.
    std::optional<Millis> nextTimerDue() const;

  private:
    struct Timer {
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::function<void()> work;
    };
    using TimerKey = std::pair<Millis, std::uint64_t>;

    bool runOne();

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    Millis now_{0};
    std::uint64_t nextSequence_ = 0;
    std::deque<std::function<void()>> queue_;
    std::map<TimerKey, Timer> timers_;
};

}  // namespace pelkor
