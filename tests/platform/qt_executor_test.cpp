// qt_executor_test.cpp - The main executor on a real Qt event loop.
#include "platform/qt/qt_executor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <thread>
#include <vector>

#include "platform/awaitables.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Runs work on a live Qt event loop and checks its order and its thread. Each test queues
// callbacks or a task, then enters the loop through runLoop, and the last expected piece of work
// leaves it with exit code 0. A guard timer leaves with 1 instead, which fails the test. The
// executor and the workers are declared after the application, so they are destroyed while it
// still exists.
class QtExecutorTest : public ::testing::Test {
  protected:
    // QCoreApplication keeps references to argc and argv, so they are members declared ahead of it
    // and outlive it.
    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    QtExecutor executor;
    WorkerGroup workers;

    // Runs the event loop until `quit` is called or the limit passes.
    void runLoop(std::chrono::milliseconds limit = 10s) {
        QTimer::singleShot(static_cast<int>(limit.count()), &app,
                           [] { QCoreApplication::exit(1); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the event loop hit its time limit";
    }
};

TEST_F(QtExecutorTest, PostsRunInOrderAndTimersInDueOrder) {
    std::vector<std::string> order;
    auto start = executor.now();
    // Far enough apart that a stall of the loaded machine between two starts keeps their order.
    executor.after(400ms, [&] {
        order.push_back("late");
        QCoreApplication::exit(0);
    });
    auto cancelled = executor.after(100ms, [&] { order.push_back("cancelled"); });
    executor.after(200ms, [&] { order.push_back("early"); });
    executor.post([&] { order.push_back("post 1"); });
    executor.post([&] { order.push_back("post 2"); });
    // Cancelled before the loop starts; otherwise the 100 ms timer would put "cancelled" ahead of
    // "early".
    cancelled.cancel();
    EXPECT_TRUE(order.empty()) << "posted work never runs inline";
    runLoop();
    EXPECT_EQ(order, (std::vector<std::string>{"post 1", "post 2", "early", "late"}));
    EXPECT_GE(executor.now() - start, 400ms);
}

TEST_F(QtExecutorTest, TasksResumeOnTheLoopThreadAfterWorkerCallsAndTimersFromOtherThreads) {
    const auto mainThread = std::this_thread::get_id();
    std::thread::id resumedOn;
    auto task = [&]() -> Task<int> {
        int value = co_await onWorker(workers, [] { return 3; });
        co_await sleepFor(5ms);
        resumedOn = std::this_thread::get_id();
        co_return value;
    };
    auto handle = spawn(executor, task());
    handle.onDone([] { QCoreApplication::exit(0); });
    // The callback is empty because only the call from a foreign thread matters; the join ends
    // that thread before the loop runs.
    std::thread([this] { executor.after(1ms, [] {}); }).join();
    runLoop();
    ASSERT_TRUE(handle.done());
    EXPECT_EQ(handle.result(), 3);
    EXPECT_EQ(resumedOn, mainThread);
}

}  // namespace
}  // namespace pelkor
