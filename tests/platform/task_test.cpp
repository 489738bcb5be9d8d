// task_test.cpp - Coroutine tasks on virtual time: order, sleeps, worker calls, cancellation.
#include "platform/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/awaitables.h"
#include "platform/error.h"
#include "platform/virtual_executor.h"
#include "platform/worker_gate.h"
#include "platform/worker_group.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Runs coroutine tasks on an executor whose clock moves only when told to, with real threads for
// worker calls. A test spawns a task, which only queues it, then drives it: runReady for work
// already due, advance for sleeps, runUntil for results that come from a worker thread. The handle
// gives the outcome, and log shows the order and virtual time of each step. Later tests close the
// worker group or destroy the executor under a waiting task, to check who waits for whom and that
// the coroutine frames are freed.
class TaskTest : public ::testing::Test {
  protected:
    VirtualExecutor executor;
    std::vector<std::string> log;
    WorkerGroup workers;  // waited for before the executor and the log go

    // Stamps each entry with the virtual time in milliseconds: "slow woke" at 300 ms becomes "slow
    // woke@300".
    void note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(executor.now().count()));
    }
};

TEST_F(TaskTest, SpawnedTasksStartFromTheQueueAndSleepInVirtualTime) {
    // The captures of a coroutine lambda stay in the lambda object, not in the frame, so the
    // lambda must outlive its tasks. The parameters are taken by value and so live in the frame
    // across the sleep.
    auto sleeper = [this](std::string name, Millis delay) -> Task<int> {
        note(name + " start");
        co_await sleepFor(delay);
        note(name + " woke");
        co_return static_cast<int>(delay.count());
    };
    auto slow = spawn(executor, sleeper("slow", 300ms));
    auto fast = spawn(executor, sleeper("fast", 100ms));
    EXPECT_TRUE(log.empty()) << "spawn never runs the task inline";

    // Starts both tasks at time 0. The single advance then fires each timer at its own due time,
    // so the log shows 100 and 300 rather than 1000.
    executor.runReady();
    executor.advance(1s);

    EXPECT_EQ(log, (std::vector<std::string>{"slow start@0", "fast start@0", "fast woke@100",
                                             "slow woke@300"}));
    ASSERT_TRUE(slow.done());
    EXPECT_EQ(slow.result(), 300);
    EXPECT_EQ(fast.result(), 100);
}

TEST_F(TaskTest, AwaitedTasksReturnValuesAndPassExceptionsUp) {
    auto child = [](int value) -> Task<int> {
        co_await sleepFor(10ms);
        if (value < 0) {
            throw Error(-1, "Not connected");
        }
        co_return value * 2;
    };
    auto parent = [&]() -> Task<std::string> {
        // 21 comes back doubled as 42; the second call throws after its sleep, and the exception
        // surfaces at this task's co_await, giving "42 Not connected".
        int doubled = co_await child(21);
        try {
            co_await child(-1);
        } catch (const Error& error) {
            co_return std::to_string(doubled) + " " + error.description();
        }
        co_return "no error";
    };
    auto handle = spawn(executor, parent());
    executor.advance(1s);
    ASSERT_TRUE(handle.done());
    EXPECT_EQ(handle.result(), "42 Not connected");

    // Nothing awaits this task, so its exception is kept in the handle and thrown again by
    // result().
    auto failing = spawn(executor, child(-5));
    executor.advance(1s);
    ASSERT_TRUE(failing.failed());
    EXPECT_THROW(failing.result(), Error);
}

TEST_F(TaskTest, CancellationDuringASleepEndsItAtOnceWithoutMovingTime) {
    bool reachedEnd = false;
    auto longWait = [&]() -> Task<> {
        note("waiting");
        try {
            co_await sleepFor(15s);
        } catch (const CancelledError&) {
            note("cancelled");
            // Passing the exception on is what makes the task end as cancelled; swallowing it
            // would run on to reachedEnd.
            throw;
        }
        reachedEnd = true;
    };
    auto handle = spawn(executor, longWait());
    executor.advance(5s);
    handle.cancel();
    // Runs the cancelled task without moving the clock, hence "cancelled@5000" although the sleep
    // was due at 15000.
    executor.runReady();
    ASSERT_TRUE(handle.done());
    EXPECT_THROW(handle.result(), CancelledError);
    EXPECT_EQ(log, (std::vector<std::string>{"waiting@0", "cancelled@5000"}));

    // Moves the clock from 5000 to 25000, past the 15000 at which the old timer was due.
    executor.advance(20s);  // the abandoned timer must not resume the finished frame
    EXPECT_FALSE(reachedEnd);
}

TEST_F(TaskTest, CancelledBeforeItStartsTheFirstAwaitThrows) {
    bool slept = false;
    auto task = [&]() -> Task<> {
        co_await sleepFor(1ms);
        slept = true;
    };
    // Cancelled before the spawn, so the sleep throws instead of waiting and slept is never set.
    CancelToken token;
    token.cancel();
    auto handle = spawn(executor, task(), token);
    executor.advance(1s);
    EXPECT_THROW(handle.result(), CancelledError);
    EXPECT_FALSE(slept);
}

TEST_F(TaskTest, WorkerCallsRunOffTheExecutorThreadAndResumeOnIt) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id workerThread;
    std::thread::id resumedOn;
    auto task = [&]() -> Task<int> {
        int value = co_await onWorker(workers, [&] {
            // A plain variable is enough: the worker writes it before its result goes back, and
            // the test reads it only once the task is done.
            workerThread = std::this_thread::get_id();
            return 7;
        });
        resumedOn = std::this_thread::get_id();
        // The other accepted form of worker call: it takes a token and returns nothing.
        co_await onWorker(workers, [](const CancelToken&) {});
        co_return value;
    };
    auto handle = spawn(executor, task());
    // The result arrives from a real thread, so moving virtual time alone would not be enough to
    // finish the task.
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_EQ(handle.result(), 7);
    EXPECT_NE(workerThread, mainThread);
    EXPECT_EQ(resumedOn, mainThread);
}

TEST_F(TaskTest, WorkerExceptionsReachTheTask) {
    auto task = [this]() -> Task<int> {
        co_return co_await onWorker(workers,
                                    []() -> int { throw Error(-4, "Device response timed out"); });
    };
    auto handle = spawn(executor, task());
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    try {
        handle.result();
        FAIL() << "no exception";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), -4);
        EXPECT_EQ(error.description(), "Device response timed out");
    }
}

TEST_F(TaskTest, CancellationReachesABlockingCallThroughItsToken) {
    std::atomic<bool> workerStarted{false};
    auto task = [&]() -> Task<> {
        co_await onWorker(workers, [&](const CancelToken& token) {
            workerStarted = true;
            // True means the token was cancelled during the wait; if the 30 s ran out, the call
            // would return normally and the task would reach its note.
            if (token.waitFor(30s)) {
                throw CancelledError();
            }
        });
        note("not reached");
    };
    auto handle = spawn(executor, task());
    executor.runReady();
    // Waits until the worker is running, so that the cancel meets a call in progress and not one
    // yet to start.
    while (!workerStarted) {
        std::this_thread::yield();
    }
    auto start = std::chrono::steady_clock::now();
    handle.cancel();
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    // Measured on the real clock: a finish well short of the worker's 30 s wait shows that the
    // cancel cut it short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_THROW(handle.result(), CancelledError);
    EXPECT_TRUE(log.empty());
}

TEST_F(TaskTest, AResultThatLandsAfterCancelIsKeptAndTheNextAwaitThrows) {
    std::atomic<bool> release{false};
    int got = 0;
    auto task = [&]() -> Task<> {
        got = co_await onWorker(workers, [&] {
            // Ignores cancellation on purpose, so the worker returns its 5 only after the cancel
            // and the release below.
            while (!release) {
                std::this_thread::yield();
            }
            return 5;
        });
        // The earlier await delivered its value despite the cancel; this one throws.
        co_await sleepFor(1ms);
        note("not reached");
    };
    auto handle = spawn(executor, task());
    executor.runReady();
    handle.cancel();
    release = true;
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_EQ(got, 5);
    EXPECT_THROW(handle.result(), CancelledError);
}

TEST_F(TaskTest, CleanUpOnAWorkerRunsEvenInACancelledTask) {
    std::atomic<int> ran{0};
    auto task = [&]() -> Task<> {
        try {
            co_await sleepFor(1s);
        } catch (const CancelledError&) {
            // Catching the exception does not clear the token: the task is still cancelled when it
            // reaches the worker calls below.
            note("cancelled");
        }
        auto cleanUp = onWorkerEvenIfCancelled(workers, [&] { ++ran; });
        co_await cleanUp;
        note("cleaned up");
        auto plain = onWorker(workers, [&] { ++ran; });
        co_await plain;
        note("not reached");
    };
    auto handle = spawn(executor, task());
    executor.runReady();
    handle.cancel();
    ASSERT_TRUE(executor.runUntil([&] { return handle.done(); }));
    EXPECT_EQ(ran, 1) << "a plain worker call does not start in a cancelled task";
    // Both entries are at 0 because the clock was never advanced; the cancel alone ended the
    // sleep.
    EXPECT_EQ(log, (std::vector<std::string>{"cancelled@0", "cleaned up@0"}));
    EXPECT_THROW(handle.result(), CancelledError);
}

// Polls on the real clock and returns the flag's final value, so false means that the deadline
// passed first.
bool waitFor(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;  // a guard against a hang only
    while (!flag && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    return flag;
}

// An owner that goes closes its group: the workers it started are told through their tokens
// and have left, with their task handed back, before the close returns.
TEST_F(TaskTest, ClosingTheGroupStopsItsWorkersAndWaitsUntilTheyHaveLeft) {
    test::WorkerGate gate;
    std::atomic<bool> asked{false};
    std::atomic<bool> left{false};
    auto task = [&]() -> Task<> {
        // The waiter is made here and moved into the call's closure; it keeps the worker from
        // leaving until the gate opens, even after its token is cancelled.
        auto call = onWorker(workers, [&, held = gate.waiter()](const CancelToken& token) {
            token.waitFor(60s);  // a guard against a hang only
            asked = token.cancelled();
            held();
            left = true;
        });
        co_await call;
    };
    auto handle = spawn(executor, task());
    executor.runReady();
    EXPECT_EQ(workers.running(), 1u);
    std::atomic<bool> closed{false};
    bool leftBeforeClosed = false;
    // The close blocks until the worker has left, and this test has to open the gate for that, so
    // calling close on the test's own thread would hang.
    std::thread owner([&] {
        workers.close();
        // Read the moment the close returns, which fixes the order; the plain bool is looked at
        // only after the join.
        leftBeforeClosed = left;
        closed = true;
    });
    ASSERT_TRUE(waitFor(asked)) << "the close did not reach the worker's token";
    EXPECT_FALSE(closed) << "the close returned while its worker still ran";
    gate.open();
    owner.join();
    EXPECT_TRUE(leftBeforeClosed);
    EXPECT_EQ(workers.running(), 0u);
    EXPECT_FALSE(handle.token().cancelled()) << "the task's own token stays the task's";
    // Closing the group does not finish the task itself; the executor still has to run it to its
    // end.
    EXPECT_TRUE(executor.runUntil([&] { return handle.done(); }));
}

// Once its owner has gone no worker starts that nobody would wait for; clean-up that must
// happen runs on the task's own thread instead.
TEST_F(TaskTest, AGoneOwnerStartsNoWorkerAndCleansUpInPlace) {
    workers.close();
    struct Case {
        const char* name;
        WorkerGroup::Ref group;
    };
    // Tries a group that has been closed and a reference to no group at all; both must behave
    // alike.
    for (const Case& c : {Case{"closed group", workers}, Case{"no group", {}}}) {
        SCOPED_TRACE(c.name);
        const WorkerGroup::Ref& group = c.group;
        log.clear();
        std::thread::id cleanedOn;
        bool plainRan = false;
        auto task = [&]() -> Task<> {
            auto cleanUp = onWorkerEvenIfCancelled(
                group, [&cleanedOn] { cleanedOn = std::this_thread::get_id(); });
            co_await cleanUp;
            note("cleaned up");
            // Nobody cancelled this task, yet awaiting the plain call ends it with CancelledError,
            // because no worker may start for it.
            auto plain = onWorker(group, [&plainRan] { plainRan = true; });
            co_await plain;
            note("not reached");
        };
        auto handle = spawn(executor, task());
        // No worker thread takes part, so a single pass over the ready work must finish the task.
        executor.runReady();
        ASSERT_TRUE(handle.done());
        EXPECT_EQ(cleanedOn, std::this_thread::get_id());
        EXPECT_FALSE(plainRan);
        EXPECT_THROW(handle.result(), CancelledError);
        EXPECT_EQ(log, (std::vector<std::string>{"cleaned up@0"}));
    }
}

TEST_F(TaskTest, OnDoneRunsWhenTheTaskEnds) {
    auto task = []() -> Task<> { co_await sleepFor(50ms); };
    auto handle = spawn(executor, task());
    // A value no virtual time can have, so a callback that never ran would show.
    Millis endedAt{-1};
    handle.onDone([&] { endedAt = executor.now(); });
    executor.advance(1s);
    EXPECT_EQ(endedAt, 50ms);
    int immediate = 0;
    // The task has already ended, so this callback runs inside the call itself, without another
    // turn of the executor.
    handle.onDone([&] { ++immediate; });
    EXPECT_EQ(immediate, 1);
}

// Under LeakSanitizer these frames leaked: an executor that goes away with a task still
// queued or sleeping drops that task, and the task's frames go with it.
TEST(TaskLifetime, ATaskLeftWaitingWhenItsExecutorGoesIsFreed) {
    struct Case {
        const char* name;
        bool started;  // ran up to its sleep, or is still queued to start
    };
    for (const Case& c : {Case{"queued", false}, Case{"sleeping", true}}) {
        SCOPED_TRACE(c.name);
        auto held = std::make_shared<int>(0);
        // Watches the frames: the only owning pointer is moved into the task, so it expires
        // exactly when the frame that holds it is destroyed.
        std::weak_ptr<int> watch = held;
        bool resumed = false;
        {
            VirtualExecutor executor;
            auto inner = [](std::shared_ptr<int> keep, bool& after) -> Task<> {
                co_await sleepFor(1s);
                after = keep != nullptr;
            };
            // Awaiting one task from another gives two nested frames, and the pointer moves from
            // the outer to the inner once the task starts.
            auto outer = [&](std::shared_ptr<int> keep) -> Task<> {
                co_await inner(std::move(keep), resumed);
            };
            // The returned handle is dropped at once; the check before the block ends shows that
            // the task lives on without it.
            spawn(executor, outer(std::move(held)));
            if (c.started) {
                executor.runReady();
                // One pending timer proves that the inner task got as far as its sleep.
                EXPECT_EQ(executor.pendingTimers(), 1u);
            }
            EXPECT_FALSE(watch.expired());
        }
        EXPECT_TRUE(watch.expired()) << "the task's frames leaked";
        EXPECT_FALSE(resumed);
    }
}

// Sets its flag when the frame that holds it is freed.
struct FreedFlag {
    // Not owned; the flag must outlive the frame that points to it.
    std::atomic<bool>* freed;
    ~FreedFlag() { *freed = true; }
};

// The worker's result cannot reach a dead executor: the task never runs again, and its frames,
// from the awaited one up to the spawned one, are freed rather than leaked, before the worker
// counts as ended.
TEST(TaskLifetime, AWorkerFinishingAfterItsExecutorDiedIsDropped) {
    test::WorkerGate gate;
    std::atomic<bool> innerFreed{false};
    std::atomic<bool> outerFreed{false};
    std::atomic<bool> resumed{false};
    // Declared outside the block so that it can still be asked about the task after the executor
    // has gone.
    TaskHandle<void> handle;
    WorkerGroup workers;
    {
        VirtualExecutor executor;
        auto inner = [&]() -> Task<int> {
            FreedFlag flag{&innerFreed};
            co_await onWorker(workers, gate.waiter());
            resumed = true;
            co_return 1;
        };
        auto outer = [&]() -> Task<> {
            FreedFlag flag{&outerFreed};
            co_await inner();
            resumed = true;
        };
        handle = spawn(executor, outer());
        // Takes the task as far as its worker call. The executor is then destroyed while the gate
        // still holds that worker.
        executor.runReady();
    }
    // Opened only now, so the worker is certain to finish after the executor has died.
    gate.open();
    // Waits for the worker to leave, so the flags below can be read without polling.
    workers.close();
    EXPECT_TRUE(innerFreed) << "the awaited task's frame leaked";
    EXPECT_TRUE(outerFreed) << "the spawned task's frame leaked";
    EXPECT_FALSE(resumed);
    // The task was dropped halfway and never finished, so its handle does not report it as done.
    EXPECT_FALSE(handle.done());
}

}  // namespace
}  // namespace pelkor
