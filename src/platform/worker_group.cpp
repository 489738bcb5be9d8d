// worker_group.cpp - An owner's worker threads, counted so that it can wait for them.
#include "platform/worker_group.h"

#include <utility>

#include "platform/worker_pool.h"

namespace pelkor {

WorkerGroup::WorkerGroup() : core_(std::make_shared<detail::WorkerGroupCore>()) {
    // Its workers start on threads made by then, not on the owner's thread.
    warmWorkerPool();
}

WorkerGroup::~WorkerGroup() {
    close();
}

void WorkerGroup::close() {
    {
        std::lock_guard lock(core_->mutex);
        core_->closed = true;
    }
    core_->stop.cancel();
    std::unique_lock lock(core_->mutex);
    core_->idle.wait(lock, [this] { return core_->running == 0; });
}

std::size_t WorkerGroup::running() const {
    std::lock_guard lock(core_->mutex);
    return core_->running;
}

bool startWorker(const WorkerGroup::Ref& workers, std::function<void()> fn) {
    std::optional<detail::WorkerSlot> slot = detail::WorkerSlot::enter(workers);
    if (!slot) {
        return false;
    }
    auto place = std::make_shared<detail::WorkerSlot>(std::move(*slot));
    runOnPooledThread([fn = std::move(fn), place]() mutable {
        fn();
        fn = nullptr;  // what it holds goes before the place is given back
        place->leave();
    });
    return true;
}

namespace detail {

std::optional<WorkerSlot> WorkerSlot::enter(const WorkerGroup::Ref& group) {
    if (!group.core_) {
        return std::nullopt;
    }
    std::lock_guard lock(group.core_->mutex);
    if (group.core_->closed) {
        return std::nullopt;
    }
    ++group.core_->running;
    return WorkerSlot(group.core_);
}

CancelRegistration WorkerSlot::cancelOnClose(const CancelToken& token) const {
    return core_->stop.onCancel([token] { token.cancel(); });
}

void WorkerSlot::leave() {
    // The core stays until the notification is done, whatever the owner does once woken.
    const std::shared_ptr<WorkerGroupCore> core = std::move(core_);
    if (!core) {
        return;
    }
    std::lock_guard lock(core->mutex);
    if (--core->running == 0) {
        core->idle.notify_all();
    }
}

}  // namespace detail

}  // namespace pelkor
