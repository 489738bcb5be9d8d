// cancel_token_test.cpp - Cancellation flag, waiters and callbacks across threads.
#include "platform/cancel_token.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/error.h"

namespace pelkor {
namespace {

using namespace std::chrono_literals;

// Follows one cancellation through its effects: callbacks run, waiters wake, and
// throwIfCancelled() throws. A callback lives as long as its registration, which is why the tests
// keep or drop registrations on purpose. The threaded tests use flags to force a particular
// overlap between cancel() and reset().
TEST(CancelToken, CallbacksRunOnceAndUnregisterWithTheirRegistration) {
    CancelToken token;
    int kept = 0;
    int dropped = 0;
    auto keep = token.onCancel([&] { ++kept; });
    {
        // The registration ends with this block, so its callback is gone before cancel().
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
    // Well under the 10 s limit, so the waiter was woken and did not just time out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    canceller.join();
    EXPECT_TRUE(copy.cancelled());
}

// What a callback touches may be destroyed as soon as its registration is reset, even while
// cancel() runs that callback on another thread (ThreadSanitizer and AddressSanitizer see the
// write otherwise).
TEST(CancelToken, ResettingARegistrationWaitsForItsRunningCallback) {
    CancelToken token;
    auto touched = std::make_unique<int>(0);
    std::atomic<bool> entered{false};
    std::atomic<bool> resetting{false};
    std::atomic<bool> release{false};
    auto registration = token.onCancel([&, target = touched.get()] {
        entered = true;
        while (!release) {
            std::this_thread::yield();
        }
        *target = 1;
    });
    std::thread canceller([token] { token.cancel(); });
    std::thread releaser([&] {
        while (!resetting) {
            std::this_thread::yield();
        }
        // A reset that did not wait would return within this pause, and the check below would
        // still find 0.
        std::this_thread::sleep_for(30ms);  // long enough for a reset that does not wait
        release = true;
    });
    // Resetting before the callback has started would simply remove it and test nothing.
    while (!entered) {
        std::this_thread::yield();
    }
    // Set before the call because reset() blocks this thread. The release therefore has to come
    // from another thread, or both sides would wait forever.
    resetting = true;
    registration.reset();
    EXPECT_EQ(*touched, 1) << "reset returned while the callback still ran";
    touched.reset();
    canceller.join();
    releaser.join();
}

TEST(CancelToken, ACallbackMayResetRegistrationsOnItsOwnThread) {
    CancelToken token;
    // Both are declared ahead of the callback, which captures them by reference.
    CancelRegistration other;
    CancelRegistration self;
    int otherRuns = 0;
    self = token.onCancel([&] {
        // Here reset() runs inside the callback it belongs to; waiting for that callback to end
        // would never finish.
        self.reset();
        other.reset();
    });
    other = token.onCancel([&] { ++otherRuns; });
    token.cancel();
    EXPECT_EQ(otherRuns, 0) << "reset before its turn";
    EXPECT_TRUE(token.cancelled());
}

}  // namespace
}  // namespace pelkor
