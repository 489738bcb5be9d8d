// worker_gate.h - A gate that work on another thread waits at until the test opens it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace pelkor::test {

// The test holds the work where it wants it instead of betting on the machine's speed. It opens
// when the test says so or, at the latest, when it goes, so that a test that fails early never
// leaves a thread waiting.
class WorkerGate {
  public:
    WorkerGate() = default;
    ~WorkerGate() { open(); }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->changed.notify_all();
    }
    // Waits until the gate opens; a copy for the held work to keep, valid after the gate went.
    std::function<void()> waiter() const {
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->open; });
        };
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace pelkor::test
