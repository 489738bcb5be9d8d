// steady_time.cpp - Monotonic time with a cancellable sleep, real or moved by a test.
#include "platform/steady_time.h"

#include "platform/error.h"

namespace pelkor {

SteadyTime::Duration SystemSteadyTime::now() const {
    return std::chrono::duration_cast<Duration>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemSteadyTime::sleepFor(Duration delay, const CancelToken& token) const {
    token.throwIfCancelled();
    if (delay <= Duration::zero()) {
        return;
    }
    // Round up: a sleep never ends before its time.
    auto millis = std::chrono::ceil<std::chrono::milliseconds>(delay);
    if (token.waitFor(millis)) {
        throw CancelledError();
    }
}

void ManualSteadyTime::sleepFor(Duration delay, const CancelToken& token) const {
    token.throwIfCancelled();
    if (delay > Duration::zero()) {
        advance(delay);
    }
}

const SteadyTime& systemSteadyTime() {
    static const SystemSteadyTime instance;
    return instance;
}

}  // namespace pelkor
