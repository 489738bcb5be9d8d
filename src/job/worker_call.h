// worker_call.h - A blocking call of the job runner on a worker, dropped when the runner went.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/release_on_worker.h"
#include "platform/task.h"

namespace pelkor {

// Thrown into a job task that resumes after its runner was destroyed. Deliberately no
// std::exception, so that no handler of the runner catches it and touches the gone runner.
struct RunnerGone {};

// Runs `fn` (which may take the task's CancelToken) on a worker of the runner's `workers` and
// gives its result or rethrows its error, unless `alive` turned false meanwhile: then
// RunnerGone, whatever the call's outcome. `fn` must return a value.
template <class Fn>
Task<detail::WorkerResult<Fn>> whileAlive(WorkerGroup::Ref workers,
                                          std::shared_ptr<const std::atomic<bool>> alive, Fn fn) {
    using Result = detail::WorkerResult<Fn>;
    static_assert(!std::is_void_v<Result>, "the call must return a value");
    // Named: GCC 12 may destroy a temporary of a co_await expression twice.
    auto call = onWorker(std::move(workers), std::move(fn));
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
        result.emplace(co_await call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive->load()) {
        throw RunnerGone{};
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return std::move(*result);
}

// Sleeps `delay` on the executor's clock: true when it ran out, false when the task was
// cancelled. RunnerGone when the runner went meanwhile, so the caller never touches it again.
inline Task<bool> sleepWhileAlive(std::shared_ptr<const std::atomic<bool>> alive, Millis delay) {
    bool slept = true;
    try {
        co_await sleepFor(delay);
    } catch (const CancelledError&) {
        slept = false;
    }
    if (!alive->load()) {
        throw RunnerGone{};
    }
    co_return slept;
}

// Owns a large value that the main thread uses and a worker frees.
template <class T>
class ReleasedOnWorker {
  public:
    explicit ReleasedOnWorker(T value) : value_(std::make_unique<T>(std::move(value))) {}
    ~ReleasedOnWorker() {
        if (value_) {
            releaseOnWorker(std::move(value_));
        }
    }
    ReleasedOnWorker(ReleasedOnWorker&&) noexcept = default;
    ReleasedOnWorker& operator=(ReleasedOnWorker&&) = delete;
    ReleasedOnWorker(const ReleasedOnWorker&) = delete;
    ReleasedOnWorker& operator=(const ReleasedOnWorker&) = delete;
    T* operator->() const { return value_.get(); }
    T& operator*() const { return *value_; }

  private:
    std::unique_ptr<T> value_;
};

}  // namespace pelkor
