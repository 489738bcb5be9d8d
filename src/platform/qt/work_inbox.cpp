// work_inbox.cpp - Work handed from any thread to the thread a Qt object lives on.
#include "platform/qt/work_inbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace pelkor {

namespace {

const QEvent::Type kWorkArrived = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

bool WorkInbox::Sender::post(std::function<void()> work) const {
    if (!core_) {
        return false;
    }
    std::lock_guard lock(core_->mutex);
    if (core_->inbox == nullptr) {
        return false;
    }
    core_->queue.push_back(std::move(work));
    // Under the lock: the inbox cannot go meanwhile.
    QCoreApplication::postEvent(core_->inbox, new QEvent(kWorkArrived));
    return true;
}

WorkInbox::WorkInbox() : sender_(std::make_shared<Core>()) {
    sender_.core_->inbox = this;
}

WorkInbox::~WorkInbox() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(sender_.core_->mutex);
        sender_.core_->inbox = nullptr;
        dropped.swap(sender_.core_->queue);
    }
}

void WorkInbox::customEvent(QEvent*) {
    // The event says only that one piece arrived; the piece is taken under the lock.
    std::function<void()> work;
    {
        std::lock_guard lock(sender_.core_->mutex);
        if (sender_.core_->queue.empty()) {
            return;
        }
        work = std::move(sender_.core_->queue.front());
        sender_.core_->queue.pop_front();
    }
    work();
}

}  // namespace pelkor
