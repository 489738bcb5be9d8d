// timed_executor.h - The main executor of a benchmark with every piece of work it runs timed.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

#include "platform/executor.h"
#include "platform/virtual_executor.h"

namespace pelkor::bench {

// The main thread's CPU time so far, in microseconds.
inline double mainThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// The main executor with every piece of work it runs timed: the longest one is how long the
// window could not answer.
class TimedExecutor final : public Executor {
  public:
    explicit TimedExecutor(VirtualExecutor& inner) : inner_(inner) {}
    ~TimedExecutor() override { retirePoster(); }
    void post(std::function<void()> work) override {
        inner_.post([this, work = std::move(work)] { timed(work); });
    }
    TimerHandle after(Millis delay, std::function<void()> work) override {
        return inner_.after(delay, [this, work = std::move(work)] { timed(work); });
    }
    Millis now() const override { return inner_.now(); }

    // Runs `work` here as one piece of the main thread's work (what an event handler does).
    void run(const std::function<void()>& work) { timed(work); }

    double longestMs() const { return longestMs_; }
    // The most CPU time one piece of work took: what of the longest was work, not a wait for a
    // lock or for a core on a loaded machine.
    double mostCpuMs() const { return mostCpuUs_ / 1000; }
    void resetLongest() {
        longestMs_ = 0;
        mostCpuUs_ = 0;
    }

  private:
    void timed(const std::function<void()>& work) {
        const auto began = std::chrono::steady_clock::now();
        const double cpuBefore = mainThreadCpuUs();
        work();
        mostCpuUs_ = std::max(mostCpuUs_, mainThreadCpuUs() - cpuBefore);
        longestMs_ = std::max(longestMs_, std::chrono::duration<double, std::milli>(
                                              std::chrono::steady_clock::now() - began)
                                              .count());
    }
    VirtualExecutor& inner_;
    double longestMs_ = 0;
    double mostCpuUs_ = 0;
};

}  // namespace pelkor::bench
