// worker_pool.cpp - Threads made before the work that runs on them.
#include "platform/worker_pool.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace pelkor {

namespace {

using namespace std::chrono_literals;

// Threads kept ready beyond the queued work: a stop, a status query and an upload may all
// start in one turn of the main thread.
constexpr std::size_t kSpareThreads = 4;
// A thread beyond the spare ones that found no work for this long ends.
constexpr auto kIdleLife = 30s;

class WorkerPool {
  public:
    static WorkerPool& instance();

    void run(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        workQueued_.notify_one();
        spareNeeded_.notify_one();
    }

    void startMaker() {
        std::thread([this] { makeThreads(); }).detach();
    }

  private:
    // Under the lock: fewer ready threads than the queued work and the spares ask for.
    bool needsThreads() const { return ready_ < queue_.size() + kSpareThreads; }

    void makeThreads() {
        std::unique_lock lock(mutex_);
        for (;;) {
            spareNeeded_.wait(lock, [this] { return needsThreads(); });
            ++ready_;  // counted ready from now: queued work waits for it, not for another
            lock.unlock();
            std::thread([this] { serve(); }).detach();
            lock.lock();
        }
    }

    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!workQueued_.wait_for(lock, kIdleLife, [this] { return !queue_.empty(); })) {
                if (ready_ > kSpareThreads) {
                    --ready_;
                    return;
                }
                continue;
            }
            std::function<void()> work = std::move(queue_.front());
            queue_.pop_front();
            --ready_;
            if (needsThreads()) {
                spareNeeded_.notify_one();
            }
            lock.unlock();
            work();
            work = nullptr;  // what it holds goes before the thread is ready again
            lock.lock();
            ++ready_;
        }
    }

    std::mutex mutex_;
    std::condition_variable workQueued_;
    std::condition_variable spareNeeded_;
    std::deque<std::function<void()>> queue_;
    std::size_t ready_ = 0;  // threads made and not at work
};

// Never destroyed: its threads wait on it until the process ends.
std::atomic<WorkerPool*> currentPool{nullptr};
std::atomic<WorkerPool*> parentsPool{nullptr};  // in a child process, unused
std::atomic<bool> forkHandled{false};

// A child process has none of its parent's threads: its first work makes a pool of its own.
void forgetPoolInChild() {
    parentsPool.store(currentPool.exchange(nullptr));
}

WorkerPool& WorkerPool::instance() {
    if (WorkerPool* pool = currentPool.load()) {
        return *pool;
    }
    // Made without a lock: a child forked while another thread held it would wait forever.
    auto* made = new WorkerPool;
    WorkerPool* expected = nullptr;
    if (!currentPool.compare_exchange_strong(expected, made)) {
        delete made;
        return *expected;
    }
    if (!forkHandled.exchange(true)) {
        ::pthread_atfork(nullptr, nullptr, &forgetPoolInChild);
    }
    made->startMaker();
    return *made;
}

}  // namespace

void runOnPooledThread(std::function<void()> work) {
    WorkerPool::instance().run(std::move(work));
}

void warmWorkerPool() {
    WorkerPool::instance();
}

}  // namespace pelkor
