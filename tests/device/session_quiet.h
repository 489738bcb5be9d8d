// session_quiet.h - Waits until no call of a live session to its link is under way.
#pragma once

#include <chrono>

#include "device/live_device_session.h"
#include "platform/virtual_executor.h"

namespace pelkor::test {

// Real time only: a reply the session awaits comes when the computer gets to it, and virtual
// time stands meanwhile, so no time-out of the session runs out under it. Runs the work the
// calls handed back. False after a minute of real time.
inline bool sessionQuiet(VirtualExecutor& executor, const LiveDeviceSession& session) {
    using namespace std::chrono_literals;
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < giveUp) {
        // Woken by the work a reply posts; a worker's end itself posts nothing more.
        if (executor.runUntil([&session] { return session.workersRunning() == 0; }, 5ms)) {
            executor.runReady();
            return true;
        }
    }
    return false;
}

}  // namespace pelkor::test
