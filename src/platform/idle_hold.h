// idle_hold.h - One of the desktop's ways of keeping the computer from going idle.
#pragma once

#include <functional>
#include <string>

namespace pelkor {

// Used on the main thread. A hold is asked for, answered later, and let go; it never asks the
// computer to stay up when the user suspends it, only that it does not go idle on its own.
class IdleHold {
  public:
    // Lets go of a hold still held, and has told the desktop so by the time it returns (the
    // program may be ending). An ask still unanswered is dropped without its answer.
    virtual ~IdleHold() = default;

    // Asks the desktop to keep the computer from going idle, giving `reason` for people who
    // look; `answered` runs once, later, on the main thread: true when the hold is held, false
    // when the desktop refused or could not be reached. Not called while an ask is unanswered
    // or a hold is held.
    virtual void ask(const std::string& reason, std::function<void(bool held)> answered) = 0;
    // Lets go of the hold the last ask was answered with true for; returns at once.
    virtual void letGo() = 0;
};

}  // namespace pelkor
