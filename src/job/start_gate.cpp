// start_gate.cpp - The countdown that stands between the user's Start and the job itself.
#include "job/start_gate.h"

#include <utility>

#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

StartGate::StartGate(Executor& main, StartGateSound& sound, std::function<void()> onCancel,
                     std::function<void()> onExecute)
    : main_(main),
      sound_(sound),
      onCancel_(std::move(onCancel)),
      onExecute_(std::move(onExecute)) {}

StartGate::~StartGate() {
    // A waiting step ends without sounding and without calling either closure.
    countdownTask_.cancel();
}

StartGate::Phase StartGate::phase() const {
    if (settled_) {
        return executed_ ? Phase::Run : Phase::Cancelled;
    }
    return counting_ ? Phase::Counting : Phase::Waiting;
}

void StartGate::pressStart() {
    if (settled_) {
        return;
    }
    if (counting_) {
        settle(true);
        return;
    }
    counting_ = true;
    countdownTask_ = spawn(main_, countdown());
    changed_.emit();
}

void StartGate::pressCancel() {
    if (settled_) {
        return;
    }
    settle(false);
}

void StartGate::settle(bool execute) {
    settled_ = true;
    executed_ = execute;
    countdownTask_.cancel();
    changed_.emit();
    // Taken out first: the closure may destroy the gate, and neither may run twice.
    auto call = std::exchange(execute ? onExecute_ : onCancel_, {});
    onCancel_ = {};
    onExecute_ = {};
    if (call) {
        call();
    }
}

Task<> StartGate::countdown() {
    // The token is cancelled when the gate settles or goes; it is read before the gate is
    // touched, since the gate may be gone by the time the task first runs. A cancelled sleep
    // ends the task without returning here.
    const CancelToken token = co_await currentToken();
    for (int step = 0; step < kSteps; ++step) {
        if (token.cancelled() || settled_) {
            co_return;
        }
        remaining_ = kSteps - step;
        sound_.play();
        beeped_ = step + 1;
        changed_.emit();
        co_await sleepFor(kStepDelay);
    }
    if (settled_) {
        co_return;
    }
    remaining_ = 0;
    changed_.emit();
    if (!settled_) {
        settle(true);
    }
}

}  // namespace pelkor
