// unwaited_call.h - A blocking call that its caller stops waiting for when a token is cancelled.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/cancel_token.h"
#include "platform/error.h"
#include "platform/worker_pool.h"

namespace pelkor {

// Runs `fn` on a pooled thread and returns its result (or rethrows what it threw). Once
// `token` is cancelled the call throws CancelledError at once and that thread finishes the call
// alone, dropping the result: for work inside a library that cannot look at a token, so that an
// owner closing its workers does not wait for it. Nobody waits for `fn`, so it must own everything
// it touches (values, shared_ptr), and it should look at a copy of `token` where it can, to stop
// soon.
template <class Fn>
std::invoke_result_t<Fn&> callUnwaited(const CancelToken& token, Fn fn) {
    using Result = std::invoke_result_t<Fn&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<Stored> value;
        std::exception_ptr error;
    };
    token.throwIfCancelled();
    auto shared = std::make_shared<Shared>();
    // Shared, as the pool's work is copyable.
    runOnPooledThread([shared, call = std::make_shared<Fn>(std::move(fn))] {
        std::optional<Stored> value;
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<Result>) {
                (*call)();
                value.emplace(true);
            } else {
                value.emplace((*call)());
            }
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->value = std::move(value);
            shared->error = std::move(error);
            shared->finished = true;
        }
        shared->done.notify_all();
    });
    const CancelRegistration wake = wakeWaitersOnCancel(token, shared->mutex, shared->done);
    std::unique_lock lock(shared->mutex);
    shared->done.wait(lock, [&] { return shared->finished || token.cancelled(); });
    if (!shared->finished) {
        throw CancelledError();
    }
    if (shared->error) {
        std::rethrow_exception(shared->error);
    }
    if constexpr (!std::is_void_v<Result>) {
        return std::move(*shared->value);
    }
}

}  // namespace pelkor
