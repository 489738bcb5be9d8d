// steady_time_test.cpp - The steady time source: manual jumps and cancellable real sleeps.
#include "platform/steady_time.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/error.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Checks two time sources with the same sleep call: a manual one, whose sleeps move its clock
// without waiting, and the system one, which really waits. In both, a cancelled token makes the
// sleep throw CancelledError.
TEST(SteadyTimeTest, ManualSleepsMoveTheTimeAtOnce) {
    ManualSteadyTime time;
    CancelToken token;
    auto start = time.now();
    time.sleepFor(8ms, token);
    time.advance(2ms);
    time.sleepFor(-5ms, token);  // nothing to wait for
    // 8 ms slept plus 2 ms advanced; the negative sleep adds nothing.
    EXPECT_EQ(time.now() - start, 10ms);
    token.cancel();
    EXPECT_THROW(time.sleepFor(1ms, token), CancelledError);
    // The refused sleep left the clock where it was.
    EXPECT_EQ(time.now() - start, 10ms);
}

TEST(SteadyTimeTest, SystemSleepsEndOnCancellation) {
    const SteadyTime& time = systemSteadyTime();
    CancelToken token;
    auto start = time.now();
    time.sleepFor(5ms, token);
    EXPECT_GE(time.now() - start, 5ms);

    std::thread canceller([&] {
        std::this_thread::sleep_for(20ms);
        token.cancel();
    });
    EXPECT_THROW(time.sleepFor(1h, token), CancelledError);
    canceller.join();
    // The token stays cancelled, and even a sleep of zero length looks at it.
    EXPECT_THROW(time.sleepFor(0ms, token), CancelledError);
}

}  // namespace
}  // namespace pelkor
