// virtual_executor.cpp - An executor on virtual time, driven by hand, for exact and instant tests.
#include "platform/virtual_executor.h"

#include <algorithm>

namespace pelkor {

VirtualExecutor::~VirtualExecutor() {
    retirePoster();
    // Work dropped unrun frees the task frames it would have resumed, and that may queue more:
    // drop it outside the lock until none is left.
    for (;;) {
        // Both die at the end of each pass, after the lock is released, so a destructor that posts
        // more work can take the mutex.
        std::deque<std::function<void()>> queue;
        std::map<TimerKey, Timer> timers;
        {
            std::lock_guard lock(mutex_);
            queue.swap(queue_);
            timers.swap(timers_);
        }
        if (queue.empty() && timers.empty()) {
            break;
        }
    }
}

void VirtualExecutor::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

TimerHandle VirtualExecutor::after(Millis delay, std::function<void()> work) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(mutex_);
        Millis due = now_ + std::max(delay, Millis(0));
        // The sequence number keeps the keys unique and runs timers with the same due time in the
        // order they were set: two due at 50 become (50, 0) and (50, 1).
        timers_.emplace(TimerKey{due, nextSequence_++}, Timer{cancelled, std::move(work)});
    }
    posted_.notify_all();
    return TimerHandle(cancelled);
}

Millis VirtualExecutor::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

bool VirtualExecutor::runOne() {
    std::function<void()> work;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) {
            work = std::move(queue_.front());
            queue_.pop_front();
        } else if (!timers_.empty() && timers_.begin()->first.first <= now_) {
            Timer timer = std::move(timers_.begin()->second);
            timers_.erase(timers_.begin());
            // True although nothing ran: false would tell runReady that nothing is left, and a due
            // timer behind this one would be left waiting.
            if (timer.cancelled->load()) {
                return true;
            }
            work = std::move(timer.work);
        } else {
            return false;
        }
    }
    // Run without the lock, as the work may itself post or set a timer.
    work();
    return true;
}

std::size_t VirtualExecutor::runReady() {
    std::size_t count = 0;
    while (runOne()) {
        ++count;
    }
    return count;
}

// The target is fixed first; time then jumps from one due timer to the next. From 0 with timers at
// 10 and 30, advance(20) runs the first at 10 and stops at 20. Timers set on the way run too if
// they are due by the target.
void VirtualExecutor::advance(Millis span) {
    Millis target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max(span, Millis(0));
    }
    for (;;) {
        runReady();
        std::lock_guard lock(mutex_);
        if (timers_.empty() || timers_.begin()->first.first > target) {
            now_ = target;
            break;
        }
        now_ = std::max(now_, timers_.begin()->first.first);
    }
    runReady();
}

bool VirtualExecutor::runUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds realTimeout) {
    auto deadline = std::chrono::steady_clock::now() + realTimeout;
    for (;;) {
        runReady();
        if (done()) {
            return true;
        }
        std::unique_lock lock(mutex_);
        // Looks for the same things as runOne, and under the lock, so work posted after runReady
        // came back empty ends the wait at once.
        bool ready = posted_.wait_until(lock, deadline, [this] {
            return !queue_.empty() || (!timers_.empty() && timers_.begin()->first.first <= now_);
        });
        // Time is up: what arrived at the last moment still runs, and `done` decides. The lock
        // goes first because runOne takes it.
        if (!ready) {
            lock.unlock();
            runReady();
            return done();
        }
    }
}

std::size_t VirtualExecutor::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

std::optional<Millis> VirtualExecutor::nextTimerDue() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.begin()->first.first;
}

}  // namespace pelkor
