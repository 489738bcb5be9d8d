// virtual_executor_test.cpp - Ordering and timing of work on the virtual-time executor.
#include "platform/virtual_executor.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Checks an executor whose work and clock move when the test drives them: runReady drains posted
// work, advance moves time on and runs the timers that fall due, and runUntil runs work until a
// condition holds or a limit passes. Callbacks record into the test's own locals, which then show
// the order, time or thread they ran in.
TEST(VirtualExecutor, PostedWorkRunsInOrderAndOnlyWhenDriven) {
    VirtualExecutor executor;
    std::vector<int> order;
    executor.post([&] {
        order.push_back(1);
        executor.post([&] { order.push_back(3); });
    });
    executor.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    // Work posted while the queue drains runs in the same call and is counted: two posts and the
    // nested one make 3.
    EXPECT_EQ(executor.runReady(), 3u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualExecutor, TimersRunAtTheirDueTimeInDueOrderTiesByStart) {
    VirtualExecutor executor;
    std::vector<std::pair<std::string, long>> ran;
    auto record = [&](std::string name) {
        return [&, name] { ran.emplace_back(name, static_cast<long>(executor.now().count())); };
    };
    executor.after(300ms, record("c"));
    executor.after(100ms, record("a"));
    executor.after(300ms, record("d"));
    executor.after(200ms, [&] {
        ran.emplace_back("b", static_cast<long>(executor.now().count()));
        // Work a timer queues runs before time moves on to the next timer.
        executor.post(record("b-posted"));
        executor.after(50ms, record("b+50"));
    });

    // The end of the step is included: b runs at 200 and starts a 50 ms timer, due at exactly 250.
    executor.advance(250ms);
    EXPECT_EQ(executor.now(), 250ms);
    executor.advance(1000ms);

    std::vector<std::pair<std::string, long>> expected = {
        {"a", 100}, {"b", 200}, {"b-posted", 200}, {"b+50", 250}, {"c", 300}, {"d", 300}};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(executor.now(), 1250ms);
}

TEST(VirtualExecutor, TellsWhenTheEarliestTimerIsDue) {
    VirtualExecutor executor;
    EXPECT_EQ(executor.nextTimerDue(), std::nullopt);
    executor.advance(40ms);
    executor.after(300ms, [] {});
    executor.after(100ms, [] {});
    // Due times are absolute: 100 ms started at 40 gives 140, ahead of the 340 of the timer
    // started first.
    EXPECT_EQ(executor.nextTimerDue(), std::optional<Millis>(140ms));
    executor.advance(100ms);
    EXPECT_EQ(executor.nextTimerDue(), std::optional<Millis>(340ms));
    executor.advance(200ms);
    EXPECT_EQ(executor.nextTimerDue(), std::nullopt);
}

TEST(VirtualExecutor, CancelledTimerNeverRuns) {
    VirtualExecutor executor;
    bool ran = false;
    TimerHandle handle = executor.after(450ms, [&] { ran = true; });
    // One millisecond short of the due time, so the timer is still pending when it is cancelled.
    executor.advance(449ms);
    handle.cancel();
    executor.advance(10s);
    EXPECT_FALSE(ran);
    handle.cancel();  // harmless after the due time
}

TEST(VirtualExecutor, WorkPostedFromOtherThreadsRunsOnTheDrivingThread) {
    VirtualExecutor executor;
    std::vector<std::thread::id> ranOn;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back(
            [&] { executor.post([&] { ranOn.push_back(std::this_thread::get_id()); }); });
    }
    // The vector needs no lock: the posted callbacks run on this thread inside runUntil, whichever
    // thread posted them.
    EXPECT_TRUE(executor.runUntil([&] { return ranOn.size() == 8; }));
    for (auto& t : threads) {
        t.join();
    }
    for (auto id : ranOn) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_FALSE(executor.runUntil([] { return false; }, 20ms));
}

TEST(VirtualExecutor, PosterDropsWorkOnceTheExecutorIsGone) {
    Poster poster;
    {
        VirtualExecutor executor;
        poster = executor.poster();
        EXPECT_TRUE(poster.post([] {}));
    }
    // The Poster outlives its executor here, and false tells the caller that the work was dropped.
    EXPECT_FALSE(poster.post([] { FAIL() << "ran after the executor died"; }));
}

}  // namespace
}  // namespace pelkor
