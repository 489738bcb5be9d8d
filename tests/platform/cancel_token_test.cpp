// cancel_token_test.cpp - Cancellation flag, waiters and callbacks across threads.
#include "platform/cancel_token.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/error.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

TEST(CancelToken, CallbacksRunOnceAndUnregisterWithTheirRegistration) {
    CancelToken token;
    int kept = 0;
    int dropped = 0;
    auto keep = token.onCancel([&] { ++kept; });
    {
        auto drop = token.onCancel([&] { ++dropped; });
    }
    token.cancel();
    token.cancel();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_THROW(token.throwIfCancelled(), CancelledError);

    int late = 0;
    auto afterwards = token.onCancel([&] { ++late; });
    EXPECT_EQ(late, 1) << "a callback registered after cancellation runs at once";
}

TEST(CancelToken, CopiesShareTheFlagAndWaitersWake) {
    CancelToken token;
    CancelToken copy = token;
    EXPECT_FALSE(copy.waitFor(1ms));
    std::thread canceller([token] {
        std::this_thread::sleep_for(20ms);
        token.cancel();
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(copy.waitFor(10s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    canceller.join();
    EXPECT_TRUE(copy.cancelled());
}

}  // namespace
}  // namespace pelkor
