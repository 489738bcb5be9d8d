// awaitables.h - What a Task can wait for: time, a blocking call on a worker, its own token.
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/error.h"
#include "platform/task.h"
#include "platform/worker_group.h"
#include "platform/worker_pool.h"

namespace pelkor {

namespace detail {

// Resumes `frame` through its executor's poster; when the executor is gone, the dropped
// resumption frees the task's frames.
inline void resumeThrough(const Poster& poster, std::coroutine_handle<> frame,
                          std::coroutine_handle<> root) {
    poster.post(Resumption(frame, root));
}

class SleepAwaiter {
  public:
    explicit SleepAwaiter(Millis delay) : delay_(delay) {}

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> frame) {
        const TaskContext& context = contextOf(frame);
        if (context.token.cancelled()) {
            state_->cancelled = true;
            return false;
        }
        auto state = state_;
        Executor* executor = context.executor;
        // Whichever comes first, the timer or the cancellation, resumes the frame. A timer
        // dropped unrun with its executor, and not beaten by the cancellation, frees the task.
        auto dropped = std::make_shared<TimerDropped>(state, context.root);
        state->timer = executor->after(delay_, [state, frame, dropped] {
            if (!state->claimed.exchange(true)) {
                frame.resume();
            }
        });
        state->registration = context.token.onCancel(
            [state, frame, poster = executor->poster(), root = context.root] {
                if (!state->claimed.exchange(true)) {
                    state->cancelled = true;
                    state->timer.cancel();
                    resumeThrough(poster, frame, root);
                }
            });
        return true;
    }

    void await_resume() {
        state_->registration.reset();
        if (state_->cancelled) {
            throw CancelledError();
        }
    }

  private:
    struct State {
        std::atomic<bool> claimed{false};
        bool cancelled = false;
        TimerHandle timer;
        CancelRegistration registration;
    };
    struct TimerDropped {
        TimerDropped(std::shared_ptr<State> s, std::coroutine_handle<> r)
            : state(std::move(s)), root(r) {}
        TimerDropped(const TimerDropped&) = delete;
        TimerDropped& operator=(const TimerDropped&) = delete;
        ~TimerDropped() {
            if (root && !state->claimed.exchange(true)) {
                state->registration.reset();  // its callback holds the state
                root.destroy();
            }
        }
        std::shared_ptr<State> state;
        std::coroutine_handle<> root;
    };
    Millis delay_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

template <class Fn>
auto invokeWithToken(Fn& fn, const CancelToken& token) {
    if constexpr (std::is_invocable_v<Fn&, const CancelToken&>) {
        return fn(token);
    } else {
        return fn();
    }
}

template <class Fn>
using WorkerResult = decltype(invokeWithToken(std::declval<Fn&>(), std::declval<CancelToken&>()));

template <class Fn, bool kRunWhenCancelled = false>
class WorkerAwaiter {
  public:
    using Result = WorkerResult<Fn>;

    WorkerAwaiter(WorkerGroup::Ref group, Fn fn)
        : group_(std::move(group)), state_(std::make_shared<State>(std::move(fn))) {}

    bool await_ready() const noexcept { return false; }

    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> frame) {
        const TaskContext& context = contextOf(frame);
        if (!kRunWhenCancelled && context.token.cancelled()) {
            state_->error = std::make_exception_ptr(CancelledError());
            return false;
        }
        std::optional<WorkerSlot> slot = WorkerSlot::enter(group_);
        if (!slot) {
            // The owner has gone: nothing starts that it could no longer wait for. Clean-up
            // that must happen runs here instead.
            if constexpr (kRunWhenCancelled) {
                run(*state_, context.token);
            } else {
                state_->error = std::make_exception_ptr(CancelledError());
            }
            return false;
        }
        auto place = std::make_shared<WorkerSlot>(std::move(*slot));
        runOnPooledThread([state = state_, token = context.token,
                           poster = context.executor->poster(), frame, root = context.root,
                           place]() mutable {
            work(std::move(state), std::move(token), std::move(poster), frame, root, *place);
            // Last: whatever the worker held is let go by now.
            place->leave();
        });
        return true;
    }

    Result await_resume() {
        if (state_->error) {
            std::rethrow_exception(state_->error);
        }
        if constexpr (!std::is_void_v<Result>) {
            return std::move(*state_->value);
        }
    }

  private:
    struct State {
        explicit State(Fn f) : fn(std::move(f)) {}
        Fn fn;
        std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> value;
        std::exception_ptr error;
    };

    static void run(State& state, const CancelToken& token) {
        try {
            if constexpr (std::is_void_v<Result>) {
                invokeWithToken(state.fn, token);
            } else {
                state.value.emplace(invokeWithToken(state.fn, token));
            }
        } catch (...) {
            state.error = std::current_exception();
        }
    }

    // The worker thread's part; what it takes is let go when it returns.
    static void work(std::shared_ptr<State> state, CancelToken token, Poster poster,
                     std::coroutine_handle<> frame, std::coroutine_handle<> root,
                     const WorkerSlot& slot) {
        if constexpr (std::is_invocable_v<Fn&, const CancelToken&>) {
            // The call stops early when its task is cancelled or its owner closes the group.
            CancelToken stop;
            CancelRegistration fromTask = token.onCancel([stop] { stop.cancel(); });
            CancelRegistration fromOwner = slot.cancelOnClose(stop);
            run(*state, stop);
        } else {
            (void)slot;
            run(*state, token);
        }
        // Let go of the state before the frame may resume, so that the task alone frees
        // what it holds (a caught exception among it) on the executor's thread.
        state.reset();
        // The frame resumes only through its executor; if that is gone the result is
        // dropped and the task's frames are freed here.
        resumeThrough(poster, frame, root);
    }

    WorkerGroup::Ref group_;
    std::shared_ptr<State> state_;
};

struct TokenAwaiter {
    CancelToken token;
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    bool await_suspend(std::coroutine_handle<Promise> frame) noexcept {
        token = contextOf(frame).token;
        return false;
    }
    CancelToken await_resume() const noexcept { return token; }
};

}  // namespace detail

// `co_await sleepFor(450ms)`: resumes after the delay on the executor's clock; throws
// CancelledError at once when the task's token is cancelled meanwhile.
inline detail::SleepAwaiter sleepFor(Millis delay) {
    return detail::SleepAwaiter(delay);
}

// `co_await onWorker(workers, fn)`: runs the blocking `fn` on a thread of its own, counted in
// the owner's `workers`, and resumes the task on the executor with its result or exception. `fn`
// may take a token to stop early: it is cancelled with the task's token and when the owner
// closes its group. `fn` must not touch state of the executor's thread. Once the group is
// closed, no thread starts and the await throws CancelledError.
// With GCC 12, a callable that owns resources (captures by value) must be bound to a local
// first (`auto call = onWorker(...); co_await call;`): that compiler can destroy a temporary of a
// co_await expression twice.
template <class Fn>
detail::WorkerAwaiter<std::decay_t<Fn>> onWorker(WorkerGroup::Ref workers, Fn&& fn) {
    return detail::WorkerAwaiter<std::decay_t<Fn>>(std::move(workers), std::forward<Fn>(fn));
}

// `co_await onWorkerEvenIfCancelled(workers, fn)`: as onWorker, but `fn` runs even in a task
// that is already cancelled, and on the calling thread once the group is closed: for clean-up
// that must happen, such as closing a link.
template <class Fn>
detail::WorkerAwaiter<std::decay_t<Fn>, true> onWorkerEvenIfCancelled(WorkerGroup::Ref workers,
                                                                      Fn&& fn) {
    return detail::WorkerAwaiter<std::decay_t<Fn>, true>(std::move(workers), std::forward<Fn>(fn));
}

// `co_await currentToken()`: the running task's cancellation token.
inline detail::TokenAwaiter currentToken() {
    return {};
}

}  // namespace pelkor
