// clock.cpp - Wall-clock time in the stored form: milliseconds since 1970 with their fraction.
#include "platform/clock.h"

#include <atomic>
#include <chrono>

namespace pelkor {

namespace {
const SystemClock kSystemClock;
std::atomic<const Clock*> installedClock{&kSystemClock};
}  // namespace

double SystemClock::nowMs() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

const Clock& processClock() {
    return *installedClock.load();
}

void setProcessClock(const Clock* clock) {
    installedClock.store(clock != nullptr ? clock : &kSystemClock);
}

double nowMs() {
    return processClock().nowMs();
}

}  // namespace pelkor
