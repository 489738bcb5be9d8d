// steady_time.h - Monotonic time with a cancellable sleep, real or moved by a test.
#pragma once

#include <atomic>
#include <chrono>

#include "platform/cancel_token.h"

namespace pelkor {

// What blocking code reads the time from and sleeps on, so that tests can replace waiting with
// a jump of virtual time. Safe from any thread.
class SteadyTime {
  public:
    using Duration = std::chrono::nanoseconds;

    virtual ~SteadyTime() = default;
    // Time since an arbitrary fixed start; never goes back.
    virtual Duration now() const = 0;
    // Blocks for `delay`; throws CancelledError at once, or as soon as `token` is cancelled.
    virtual void sleepFor(Duration delay, const CancelToken& token) const = 0;
};

// The system's steady clock; sleeps are real and end early on cancellation.
class SystemSteadyTime final : public SteadyTime {
  public:
    Duration now() const override;
    void sleepFor(Duration delay, const CancelToken& token) const override;
};

// Time that stands still until a test moves it; a sleep passes at once by moving it forward,
// so a blocking call that waits 8 ms per line runs instantly and exactly.
class ManualSteadyTime final : public SteadyTime {
  public:
    Duration now() const override { return Duration(nanos_.load()); }
    void sleepFor(Duration delay, const CancelToken& token) const override;
    void advance(Duration span) const { nanos_.fetch_add(span.count()); }

  private:
    mutable std::atomic<Duration::rep> nanos_{0};
};

// The one system steady time of the process.
const SteadyTime& systemSteadyTime();

}  // namespace pelkor
