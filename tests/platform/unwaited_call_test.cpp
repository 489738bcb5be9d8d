// unwaited_call_test.cpp - A blocking call that its owner stops waiting for when it closes.
#include "platform/unwaited_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/task.h"
#include "platform/virtual_executor.h"
#include "platform/worker_gate.h"
#include "platform/worker_group.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// A flag another thread raises, waited for with a hang guard.
class Raised {
  public:
    void raise() {
        {
            std::lock_guard lock(mutex_);
            up_ = true;
        }
        changed_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return up_; });
    }
    bool up() {
        std::lock_guard lock(mutex_);
        return up_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool up_ = false;
};

// The held call looks at no token, as a library's would not: the owner's close returns while it
// is still held, and what it owns goes when it ends, later.
TEST(UnwaitedCall, AClosingOwnerDoesNotWaitForAHeldCallThatOwnsWhatItUses) {
    test::WorkerGate gate;
    auto entered = std::make_shared<Raised>();
    auto freed = std::make_shared<Raised>();
    std::weak_ptr<int> owned;
    VirtualExecutor executor;
    std::optional<TaskHandle<int>> task;
    {
        WorkerGroup workers;
        auto resource = std::shared_ptr<int>(new int(7), [freed](int* p) {
            delete p;
            freed->raise();
        });
        owned = resource;
        auto run = [&workers, &gate, entered](std::shared_ptr<int> held) -> Task<int> {
            auto call = onWorker(workers, [wait = gate.waiter(), entered,
                                           held = std::move(held)](const CancelToken& stop) {
                return callUnwaited(stop, [wait, entered, held] {
                    entered->raise();
                    wait();
                    return *held;
                });
            });
            co_return co_await call;
        };
        task = spawn(executor, run(std::move(resource)));
        executor.runReady();
        ASSERT_TRUE(entered->wait());
        workers.close();
        EXPECT_EQ(workers.running(), 0u);
    }
    executor.runReady();
    ASSERT_TRUE(task->done());
    EXPECT_THROW(task->result(), CancelledError);
    EXPECT_FALSE(freed->up()) << "the held call lost what it owns";
    gate.open();
    EXPECT_TRUE(freed->wait()) << "what the call owned outlived it";
    EXPECT_TRUE(owned.expired());
}

TEST(UnwaitedCall, ResultsAndErrorsComeBackAndACancelledTokenStartsNothing) {
    CancelToken token;
    EXPECT_EQ(callUnwaited(token, [] { return 42; }), 42);
    EXPECT_THROW(callUnwaited(token, []() -> int { throw Error(-1, "Not connected"); }), Error);
    bool ran = false;
    callUnwaited(token, [&ran] { ran = true; });  // void; waited for, so `ran` may be a reference
    EXPECT_TRUE(ran);

    token.cancel();
    auto started = std::make_shared<bool>(false);
    EXPECT_THROW(callUnwaited(token, [started] { *started = true; }), CancelledError);
    EXPECT_FALSE(*started);
}

}  // namespace
}  // namespace pelkor
