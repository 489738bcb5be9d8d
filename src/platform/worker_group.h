// worker_group.h - An owner's worker threads, counted so that it can wait for them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/cancel_token.h"

namespace pelkor {

namespace detail {
struct WorkerGroupCore;
class WorkerSlot;
}  // namespace detail

// The workers (see onWorker) of one owner. A worker thread outlives whatever it uses unless its
// owner waits for it: the owner closes its group when it goes, before anything a worker uses
// goes with it, so that no worker of the group is left running.
class WorkerGroup {
  public:
    // What a task keeps to start workers in the group: copies share it, and it may outlive
    // the group's owner (a worker asked for then does not start). An empty one stands for an
    // owner that has gone.
    class Ref {
      public:
        Ref() = default;
        Ref(const WorkerGroup& group) : core_(group.core_) {}  // NOLINT: implicit, as the group

      private:
        friend class detail::WorkerSlot;
        std::shared_ptr<detail::WorkerGroupCore> core_;
    };

    WorkerGroup();
    // Closes the group.
    ~WorkerGroup();
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // Cancels the token of every running worker and waits until each has ended and handed its
    // task back to the executor (or, with the executor gone, freed the task). Workers asked for
    // afterwards do not start. From the owner's thread, never from one of the group's workers.
    void close();
    // Workers that have started and not yet ended.
    std::size_t running() const;

  private:
    std::shared_ptr<detail::WorkerGroupCore> core_;
};

// Runs `fn` on a thread of its own, counted in `workers` as a task's worker is, for work that no
// task awaits. False, and nothing runs, once the group is closed.
bool startWorker(const WorkerGroup::Ref& workers, std::function<void()> fn);

namespace detail {

struct WorkerGroupCore {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t running = 0;
    bool closed = false;
    CancelToken stop;  // cancelled by close(): reaches the token of every running worker
};

// One worker's place in its group, held by the worker thread up to its last step.
class WorkerSlot {
  public:
    // A place in `group`, or none when the group is closed or empty.
    static std::optional<WorkerSlot> enter(const WorkerGroup::Ref& group);
    WorkerSlot(WorkerSlot&& other) noexcept : core_(std::move(other.core_)) {}
    WorkerSlot& operator=(WorkerSlot&&) = delete;
    WorkerSlot(const WorkerSlot&) = delete;
    WorkerSlot& operator=(const WorkerSlot&) = delete;
    ~WorkerSlot() { leave(); }

    // Cancels `token` when the group closes (at once if it has).
    [[nodiscard]] CancelRegistration cancelOnClose(const CancelToken& token) const;
    // Gives the place back; a waiting close() may return from now on.
    void leave();

  private:
    explicit WorkerSlot(std::shared_ptr<WorkerGroupCore> core) : core_(std::move(core)) {}
    std::shared_ptr<WorkerGroupCore> core_;
};

}  // namespace detail

}  // namespace pelkor
