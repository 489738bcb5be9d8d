// hold_jog.h - The press of a jog pad button: a short press is one step, a press held for
// 400 ms starts a long move that its release stops.
#pragma once

#include <functional>

#include "platform/executor.h"

namespace pelkor {

// Runs at most one of `tap` or `holdStart` per press, and `holdEnd` only after a `holdStart` of
// the same press. The hold timer runs on the executor, so the timer and the release never
// interleave: whichever runs first decides. A press the platform abandons (focus lost, widget
// hidden or destroyed) ends a hold as a release does, so a long move is always cancelled; an
// abandoned short press makes no step. Main thread only.
class HoldJog {
  public:
    static constexpr Millis kHoldDelay{400};

    struct Actions {
        std::function<void()> tap;
        std::function<void()> holdStart;
        std::function<void()> holdEnd;
        // Asked when the delay has passed; false keeps the press a tap (no long move).
        std::function<bool()> canHold;
    };

    HoldJog(Executor& executor, Actions actions);
    ~HoldJog();
    HoldJog(const HoldJog&) = delete;
    HoldJog& operator=(const HoldJog&) = delete;

    bool enabled() const { return enabled_; }
    // Only whether a press is accepted; a press under way runs its course.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool down() const { return down_; }
    bool holding() const { return holding_; }

    // A press begins (further reports while pressed change nothing).
    void press();
    void release();
    void abandon();

  private:
    void onTimer();
    void finish(bool released);

    Executor& executor_;
    Actions actions_;
    bool enabled_ = true;
    bool down_ = false;
    bool holding_ = false;
    TimerHandle timer_;
};

}  // namespace pelkor
