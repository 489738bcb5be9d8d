// start_gate.h - The countdown that stands between the user's Start and the job itself.
#pragma once

#include <functional>

#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"

namespace pelkor {

// The sound of one countdown step; the desktop plays the system beep.
class StartGateSound {
  public:
    virtual ~StartGateSound() = default;
    virtual void play() = 0;
};

// Asks for a clear work area before a job runs. The first Start begins a five-second countdown
// with one sound per second; a second Start runs at once; the end of the countdown runs too;
// Cancel gives up. `onExecute` and `onCancel` are together called at most once in the gate's
// life. The gate starts no job itself: the caller's closures do, and they may destroy the gate.
// Everything runs on the main executor.
class StartGate {
  public:
    enum class Phase { Waiting, Counting, Run, Cancelled };

    static constexpr int kSteps = 5;
    static constexpr Millis kStepDelay{1000};

    StartGate(Executor& main, StartGateSound& sound, std::function<void()> onCancel,
              std::function<void()> onExecute);
    ~StartGate();
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    // Waiting: begins the countdown. Counting: runs now. Settled: nothing.
    void pressStart();
    // Before the gate has settled: gives up and calls onCancel.
    void pressCancel();

    // The number shown: 5 until the countdown begins, then 5, 4, 3, 2, 1, and 0 at its end.
    int remaining() const { return remaining_; }
    // Countdown steps sounded so far, 0 to 5; as many dots are lit.
    int beeped() const { return beeped_; }
    bool counting() const { return counting_; }
    // The gate has decided (run or cancel); every further press is ignored.
    bool settled() const { return settled_; }
    Phase phase() const;
    bool startEnabled() const { return !settled_; }

    // Sent after every change of what the gate shows.
    Signal<>& changed() { return changed_; }

  private:
    Task<> countdown();
    // Settles the gate and calls `which` of the two closures; the gate may be gone afterwards.
    void settle(bool execute);

    Executor& main_;
    StartGateSound& sound_;
    std::function<void()> onCancel_;
    std::function<void()> onExecute_;
    int remaining_ = kSteps;
    int beeped_ = 0;
    bool counting_ = false;
    bool settled_ = false;
    bool executed_ = false;
    TaskHandle<void> countdownTask_;
    Signal<> changed_;
};

}  // namespace pelkor
