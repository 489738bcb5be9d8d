// executor.cpp - The main thread of the program as an interface: queued work, timers, time.
#include "platform/executor.h"

#include <utility>

namespace pelkor {

bool Poster::post(std::function<void()> work) const {
    if (!core_) {
        return false;
    }
    std::lock_guard lock(core_->mutex);
    if (core_->target == nullptr) {
        return false;
    }
    core_->target->post(std::move(work));
    return true;
}

Executor::Executor() : posterCore_(std::make_shared<Poster::Core>()) {
    posterCore_->target = this;
}

Executor::~Executor() {
    retirePoster();
}

void Executor::retirePoster() {
    std::lock_guard lock(posterCore_->mutex);
    posterCore_->target = nullptr;
}

}  // namespace pelkor
