// cancel_token.cpp - Cooperative cancellation shared by a task, its awaits and its blocking calls.
#include "platform/cancel_token.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace pelkor {

struct CancelToken::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> cancelled{false};
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    // The callback cancel() runs right now, outside the lock, and on which thread.
    std::uint64_t running = 0;
    std::thread::id runningOn;
    std::condition_variable callbackDone;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}

void CancelToken::cancel() const {
    // Held for the whole call: once the flag is set, the caller's own token may go.
    const std::shared_ptr<State> state = state_;
    std::unique_lock lock(state->mutex);
    if (state->cancelled.exchange(true)) {
        return;
    }
    state->wake.notify_all();
    // One at a time and outside the lock, so that a callback may touch the token again; a
    // registration reset meanwhile waits for its callback to finish (see reset()).
    while (!state->callbacks.empty()) {
        auto next = state->callbacks.begin();
        std::function<void()> callback = std::move(next->second);
        state->running = next->first;
        state->runningOn = std::this_thread::get_id();
        state->callbacks.erase(next);
        lock.unlock();
        callback();
        callback = nullptr;  // what it holds goes before its registration counts as done
        lock.lock();
        state->running = 0;
        state->callbackDone.notify_all();
    }
}

bool CancelToken::cancelled() const noexcept {
    return state_->cancelled.load();
}

void CancelToken::throwIfCancelled() const {
    if (cancelled()) {
        throw CancelledError();
    }
}

bool CancelToken::waitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->mutex);
    return state_->wake.wait_for(lock, timeout, [this] { return state_->cancelled.load(); });
}

CancelRegistration CancelToken::onCancel(std::function<void()> callback) const {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load()) {
            id = state_->nextId++;
            state_->callbacks.emplace(id, std::move(callback));
        }
    }
    if (id == 0) {
        callback();
        return {};
    }
    return CancelRegistration(state_, id);
}

CancelRegistration::CancelRegistration(std::shared_ptr<CancelToken::State> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

CancelRegistration::CancelRegistration(CancelRegistration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancelRegistration& CancelRegistration::operator=(CancelRegistration&& other) noexcept {
    if (this != &other) {
        reset();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancelRegistration::~CancelRegistration() {
    reset();
}

void CancelRegistration::reset() {
    if (state_) {
        std::unique_lock lock(state_->mutex);
        if (state_->callbacks.erase(id_) == 0 && state_->running == id_ &&
            state_->runningOn != std::this_thread::get_id()) {
            // Running on another thread: what it touches may go away once we return.
            state_->callbackDone.wait(lock, [this] { return state_->running != id_; });
        }
    }
    state_.reset();
    id_ = 0;
}

}  // namespace pelkor
