// cancel_token.h - Cooperative cancellation shared by a task, its awaits and its blocking calls.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace pelkor {

class CancelRegistration;

// A shared flag: copies refer to the same state. Every member is safe from any thread.
class CancelToken {
  public:
    CancelToken();

    // Sets the flag, wakes waiters and runs the registered callbacks on this thread, once.
    void cancel() const;
    bool cancelled() const noexcept;
    // Throws CancelledError once cancelled.
    void throwIfCancelled() const;
    // Blocks for up to `timeout` of real time; true as soon as the token is cancelled.
    bool waitFor(std::chrono::milliseconds timeout) const;
    // Runs `callback` when the token is cancelled (at once if it already is). Destroying the
    // registration unregisters a callback that has not run yet and waits for one that is
    // running on another thread, so what the callback touches may be destroyed right after.
    [[nodiscard]] CancelRegistration onCancel(std::function<void()> callback) const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

class CancelRegistration {
  public:
    CancelRegistration() = default;
    CancelRegistration(std::shared_ptr<CancelToken::State> state, std::uint64_t id);
    CancelRegistration(CancelRegistration&& other) noexcept;
    CancelRegistration& operator=(CancelRegistration&& other) noexcept;
    CancelRegistration(const CancelRegistration&) = delete;
    CancelRegistration& operator=(const CancelRegistration&) = delete;
    ~CancelRegistration();

    // Unregisters; waits while the callback runs on another thread.
    void reset();

  private:
    std::shared_ptr<CancelToken::State> state_;
    std::uint64_t id_ = 0;
};

// Wakes the condition variables of blocking waiters when `token` is cancelled. Taking `mutex`
// first orders the wake after a waiter's last look at the token, so no wake is lost.
template <class... ConditionVariables>
[[nodiscard]] CancelRegistration wakeWaitersOnCancel(const CancelToken& token, std::mutex& mutex,
                                                     ConditionVariables&... waiters) {
    return token.onCancel([&mutex, &waiters...] {
        { std::lock_guard lock(mutex); }
        (waiters.notify_all(), ...);
    });
}

}  // namespace pelkor
