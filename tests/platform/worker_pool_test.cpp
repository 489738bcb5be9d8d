// worker_pool_test.cpp - Work started on threads made before it: none starts on the caller's.
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/awaitables.h"
#include "platform/release_on_worker.h"
#include "platform/thread_starts.h"
#include "platform/virtual_executor.h"
#include "platform/worker_gate.h"
#include "platform/worker_group.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Counts the work that has begun and lets a test wait until all of it has.
class Arrivals {
  public:
    void arrive() {
        {
            std::lock_guard lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    bool waitFor(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 30s, [&] { return count_ >= count; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Holds the gate's waiter and reports its own end, so that a value freed on a worker can wait.
struct HeldValue {
    std::function<void()> held;
    std::shared_ptr<Arrivals> arrivals;
    HeldValue(std::function<void()> h, std::shared_ptr<Arrivals> a)
        : held(std::move(h)), arrivals(std::move(a)) {}
    HeldValue(HeldValue&&) = default;
    HeldValue& operator=(HeldValue&&) = delete;
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
    ~HeldValue() {
        if (held) {
            arrivals->arrive();
            held();
        }
    }
};

struct Starter {
    const char* name;
    // Starts one piece of work that arrives, then waits at the gate.
    std::function<void(WorkerGroup&, VirtualExecutor&, std::vector<TaskHandle<void>>&,
                       const std::function<void()>&, const std::shared_ptr<Arrivals>&)>
        start;
};

void PrintTo(const Starter& s, std::ostream* os) {
    *os << s.name;
}

class WorkerPoolTest : public ::testing::TestWithParam<Starter> {};

// More work at once than the pool keeps ready, all of it blocked together: each piece gets a
// thread of its own, and the caller's thread starts none of them.
TEST_P(WorkerPoolTest, BlockingWorkAtOnceRunsTogetherWithoutAThreadStartedByTheCaller) {
    constexpr int kPieces = 16;
    VirtualExecutor executor;
    test::WorkerGate gate;
    auto arrivals = std::make_shared<Arrivals>();
    std::vector<TaskHandle<void>> tasks;
    WorkerGroup workers;
    const std::size_t started = test::threadsStartedHere();
    for (int i = 0; i < kPieces; ++i) {
        GetParam().start(workers, executor, tasks, gate.waiter(), arrivals);
    }
    executor.runReady();
    EXPECT_EQ(test::threadsStartedHere(), started);
    EXPECT_TRUE(arrivals->waitFor(kPieces)) << "the work did not all run at once";
    gate.open();
    workers.close();
    EXPECT_TRUE(executor.runUntil([&] {
        return std::ranges::all_of(tasks, [](const TaskHandle<void>& t) { return t.done(); });
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Starters, WorkerPoolTest,
    ::testing::Values(
        Starter{"AwaitedWorker",
                [](WorkerGroup& workers, VirtualExecutor& executor,
                   std::vector<TaskHandle<void>>& tasks, const std::function<void()>& held,
                   const std::shared_ptr<Arrivals>& arrivals) {
                    auto task = [](WorkerGroup::Ref group, std::function<void()> wait,
                                   std::shared_ptr<Arrivals> seen) -> Task<void> {
                        auto call = onWorker(std::move(group), [wait, seen] {
                            seen->arrive();
                            wait();
                        });
                        co_await call;
                    };
                    tasks.push_back(spawn(executor, task(workers, held, arrivals)));
                }},
        Starter{"StartedWorker",
                [](WorkerGroup& workers, VirtualExecutor&, std::vector<TaskHandle<void>>&,
                   const std::function<void()>& held, const std::shared_ptr<Arrivals>& arrivals) {
                    EXPECT_TRUE(startWorker(workers, [held, arrivals] {
                        arrivals->arrive();
                        held();
                    }));
                }},
        Starter{"ValueReleased",
                [](WorkerGroup&, VirtualExecutor&, std::vector<TaskHandle<void>>&,
                   const std::function<void()>& held, const std::shared_ptr<Arrivals>& arrivals) {
                    releaseOnWorker(std::make_unique<HeldValue>(held, arrivals));
                }}),
    [](const ::testing::TestParamInfo<Starter>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelkor
