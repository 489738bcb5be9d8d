// task_waiters.h - Tasks parked until their owner wakes them all.
#pragma once

#include <coroutine>
#include <memory>
#include <vector>

#include "platform/awaitables.h"
#include "platform/task.h"

namespace pelkor {

// Tasks that wait for something their owner does (`co_await waiters.wait()`). wakeAll()
// resumes each once, through its executor; so does the owner's end, so that no task is left
// suspended for ever. A task woken looks again at what it waited for: it may have gone with
// its owner. The executor's thread only.
class TaskWaiters {
    // Resumes its frame when let go.
    struct Wake {
        Wake(Poster p, std::coroutine_handle<> f, std::coroutine_handle<> r)
            : poster(std::move(p)), frame(f), root(r) {}
        Wake(const Wake&) = delete;
        Wake& operator=(const Wake&) = delete;
        ~Wake() { detail::resumeThrough(poster, frame, root); }
        Poster poster;
        std::coroutine_handle<> frame;
        std::coroutine_handle<> root;
    };

  public:
    class Awaiter {
      public:
        explicit Awaiter(TaskWaiters& owner) : owner_(owner) {}
        bool await_ready() const noexcept { return false; }
        template <class Promise>
        void await_suspend(std::coroutine_handle<Promise> frame) {
            const detail::TaskContext& context = detail::contextOf(frame);
            owner_.waiting_.push_back(
                std::make_unique<Wake>(context.executor->poster(), frame, context.root));
        }
        void await_resume() const noexcept {}

      private:
        TaskWaiters& owner_;
    };

    TaskWaiters() = default;
    TaskWaiters(const TaskWaiters&) = delete;
    TaskWaiters& operator=(const TaskWaiters&) = delete;

    Awaiter wait() { return Awaiter(*this); }
    void wakeAll() {
        std::vector<std::unique_ptr<Wake>> woken;
        woken.swap(waiting_);
    }
    bool empty() const { return waiting_.empty(); }

  private:
    std::vector<std::unique_ptr<Wake>> waiting_;
};

}  // namespace pelkor
