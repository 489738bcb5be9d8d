// banner_pager.h - The Home banner's page and its automatic advance on the main executor.
#pragma once

#include <cstddef>

#include "platform/executor.h"
#include "platform/signal.h"

namespace pelkor {

// Turns to the next page (wrapping) at the first one-second tick at least three seconds after
// the page last changed; a page change by hand restarts the wait. With no page there is
// nothing to turn and no tick runs; with one page the page never changes.
class BannerPager {
  public:
    static constexpr Millis kTick{1000};
    static constexpr Millis kWait{3000};

    BannerPager(Executor& executor, std::size_t pages);
    ~BannerPager();
    BannerPager(const BannerPager&) = delete;
    BannerPager& operator=(const BannerPager&) = delete;

    std::size_t pages() const { return pages_; }
    std::size_t index() const { return index_; }
    // Whether a pager is shown at all.
    bool hasPages() const { return pages_ > 0; }
    // Starts and stops the ticks, as the banner is shown and hidden.
    void start();
    void stop();
    bool running() const { return running_; }
    // A page chosen by a drag; out-of-range pages are ignored.
    void showPage(std::size_t index);
    // A drag by one page forward (+1) or back (-1), wrapping.
    void step(int delta);

    // Sent when the page changes.
    Signal<>& changed() { return changed_; }

  private:
    void schedule();
    void tick();
    void setIndex(std::size_t index);

    Executor& executor_;
    std::size_t pages_;
    std::size_t index_ = 0;
    Millis lastChange_;
    bool running_ = false;
    TimerHandle timer_;
    Signal<> changed_;
};

}  // namespace pelkor
