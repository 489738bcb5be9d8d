// held_lines.h - A machine stand-in's answers held back while it works on a slow line.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pelkor::testing {

// GRBL reads no further line while it works on one (a homing, a dwell, a Wi-Fi scan): a line
// that comes meanwhile is answered only after the slow one's late reply went out. A stand-in's
// line handler calls hold() for a slow line and answersWait() before answering any other; the
// test sends the late reply, then release().
class HeldLines {
  public:
    void hold() {
        answersWait();
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits until the slow line was answered; gives up after a while, so that a fault fails
    // its test instead of hanging it.
    void answersWait() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return !held_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
};

}  // namespace pelkor::testing
