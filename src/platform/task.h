// task.h - Coroutine tasks that run on the main executor and share a cancellation token.
//
// A Task is lazy: it runs once spawned on an executor or awaited by another task, whose
// executor and token it then shares. Every resumption happens through the executor, so the
// state a task touches stays on the executor's thread.
#pragma once

#include <cassert>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/cancel_token.h"
#include "platform/executor.h"

namespace pelkor {

namespace detail {

// What every task frame carries and what the awaitables read from their awaiting frame.
struct TaskContext {
    Executor* executor = nullptr;
    CancelToken token;
    // The spawned frame at the top of this chain of awaits: destroying it frees them all.
    std::coroutine_handle<> root;
};

template <class Promise>
TaskContext& contextOf(std::coroutine_handle<Promise> handle) {
    static_assert(std::is_base_of_v<TaskContext, Promise>,
                  "this awaitable works only inside a pelkor::Task");
    return handle.promise();
}

template <class T>
struct TaskResult {
    std::optional<T> value;
    template <class U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
    T take() { return std::move(*value); }
};

template <>
struct TaskResult<void> {
    void return_void() noexcept {}
    void take() noexcept {}
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
  public:
    struct promise_type : detail::TaskContext, detail::TaskResult<T> {
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Task get_return_object() {
            return Task(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct ToContinuation {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(
                    std::coroutine_handle<promise_type> self) noexcept {
                    auto next = self.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ToContinuation{};
        }
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };

    Task(Task&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            frame_ = std::exchange(other.frame_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { destroy(); }

    // Awaiting runs the task to its end in the awaiting task's context and yields its result
    // or rethrows its exception.
    auto operator co_await() && noexcept { return Awaiter{frame_}; }
    auto operator co_await() & noexcept { return Awaiter{frame_}; }

  private:
    struct Awaiter {
        std::coroutine_handle<promise_type> frame;

        bool await_ready() const noexcept { return !frame || frame.done(); }
        template <class Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> parent) noexcept {
            auto& child = frame.promise();
            const auto& context = detail::contextOf(parent);
            child.executor = context.executor;
            child.token = context.token;
            child.root = context.root;
            child.continuation = parent;
            return frame;
        }
        T await_resume() {
            assert(frame && "awaited a task that was moved from");
            if (frame.promise().error) {
                std::rethrow_exception(frame.promise().error);
            }
            return frame.promise().take();
        }
    };

    explicit Task(std::coroutine_handle<promise_type> frame) : frame_(frame) {}
    void destroy() {
        if (frame_) {
            frame_.destroy();
            frame_ = {};
        }
    }

    std::coroutine_handle<promise_type> frame_;
};

namespace detail {

// Where a spawned task leaves its outcome for its handle.
template <class T>
struct SpawnState {
    CancelToken token;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    std::vector<std::function<void()>> onDone;

    void finish() {
        done = true;
        auto callbacks = std::move(onDone);
        for (auto& callback : callbacks) {
            callback();
        }
    }
};

// Resumes a suspended frame of a spawned task, once. Dropped without having run (its executor
// went away first), it frees the task's frames instead, from the spawned root down, so that a
// task that can never run again does not leak.
class Resumption {
  public:
    Resumption(std::coroutine_handle<> frame, std::coroutine_handle<> root)
        : pending_(std::make_shared<Pending>(frame, root)) {}
    void operator()() const { pending_->resume(); }

  private:
    struct Pending {
        Pending(std::coroutine_handle<> f, std::coroutine_handle<> r) : frame(f), root(r) {}
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending() {
            if (!ran && root) {
                root.destroy();
            }
        }
        void resume() {
            ran = true;
            frame.resume();
        }
        std::coroutine_handle<> frame;
        std::coroutine_handle<> root;
        bool ran = false;
    };
    std::shared_ptr<Pending> pending_;  // shared: std::function copies what it holds
};

// The top-level frame of a spawned task: it owns itself and is freed when it ends.
struct DetachedFrame {
    struct promise_type : TaskContext {
        DetachedFrame get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> frame;
};

template <class T>
DetachedFrame runToEnd(Task<T> task, std::shared_ptr<SpawnState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value.emplace(true);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finish();
}

}  // namespace detail

// The owner's view of a spawned task. Use it on the executor's thread, except cancel().
template <class T>
class TaskHandle {
  public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::SpawnState<T>> state) : state_(std::move(state)) {}

    bool valid() const noexcept { return state_ != nullptr; }
    bool done() const noexcept { return state_ && state_->done; }
    // Cancellation is cooperative: the task sees it at its next await.
    void cancel() const {
        if (state_) {
            state_->token.cancel();
        }
    }
    const CancelToken& token() const { return state_->token; }
    // The result of a finished task, or its exception rethrown.
    decltype(auto) result() const {
        assert(done() && "result() of a task that has not finished");
        if (state_->error) {
            std::rethrow_exception(state_->error);
        }
        if constexpr (!std::is_void_v<T>) {
            return static_cast<const T&>(*state_->value);
        }
    }
    bool failed() const noexcept { return done() && state_->error != nullptr; }
    // Runs `callback` on the executor when the task ends (at once if it has).
    void onDone(std::function<void()> callback) const {
        if (state_->done) {
            callback();
            return;
        }
        state_->onDone.push_back(std::move(callback));
    }

  private:
    std::shared_ptr<detail::SpawnState<T>> state_;
};

// Starts `task` on `executor`: it first runs from the executor's queue, never inline.
template <class T>
TaskHandle<T> spawn(Executor& executor, Task<T> task, CancelToken token = CancelToken()) {
    auto state = std::make_shared<detail::SpawnState<T>>();
    state->token = token;
    auto frame = detail::runToEnd<T>(std::move(task), state).frame;
    frame.promise().executor = &executor;
    frame.promise().token = std::move(token);
    frame.promise().root = frame;
    executor.post(detail::Resumption(frame, frame));
    return TaskHandle<T>(state);
}

}  // namespace pelkor
