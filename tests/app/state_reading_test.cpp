// state_reading_test.cpp - A large stored state is read at start within a few times its size.
#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "app/store/stored_state.h"
#include "large_state.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

using test::StoreTest;

// The address space the process holds now, in bytes.
std::uint64_t addressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// The address space a new thread reserves for its stack.
std::uint64_t threadStackBytes() {
    pthread_attr_t attr;
    std::size_t size = 0;
    if (::pthread_getattr_default_np(&attr) == 0) {
        ::pthread_attr_getstacksize(&attr, &size);
        ::pthread_attr_destroy(&attr);
    }
    return size;
}

TEST_F(StoreTest, ALargeStateStartsWithinAFewTimesItsSize) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
    // 40 projects of polylines and a picture: about 26 MB of text.
    const AppState large =
        test::largeState({.projects = 40, .polylines = 300, .points = 40, .pictureBytes = 200'000});
    storeState(large);
    const std::uint64_t stateBytes = kv.valueSize(kAppStateKey).value_or(0);
    ASSERT_GT(stateBytes, std::uint64_t{20} << 20);

    // In a child whose address space may grow by at most four times the state, the start reads
    // every project; a whole document of the state alone would take many times that.
    // The reading's helper threads would each reserve a malloc arena of 64 MB that they barely
    // touch; one arena for all keeps the bound on what is used. Their stacks are reserved too.
    const auto startWithin = [&](std::uint64_t budget) {
        ::mallopt(M_ARENA_MAX, 1);
        const rlim_t limit = addressSpaceBytes() + budget;
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_AS, &bound);
        const AppStore& started = open();
        const bool whole = started.projects().size() == large.projects.size() &&
                           *started.projects().back() == large.projects.back();
        std::_Exit(whole ? 0 : 1);
    };
    // Two reading helpers, and the worker pool's threads: its maker, four kept ready and one
    // more for the store's first work.
    const std::uint64_t helperStacks = (2 + 6) * threadStackBytes();
    EXPECT_EXIT(startWithin(4 * stateBytes + (std::uint64_t{32} << 20) + helperStacks),
                ::testing::ExitedWithCode(0), "");
}

// A reading thread that throws (memory running out, or the start screen's progress) ends the
// start's read as the calling thread's own failure does: the exception reaches the caller, which
// then reads again or cannot start, and the program is not ended under it. The stored state is
// left as it was.
TEST_F(StoreTest, AReadingThreadThatThrowsEndsTheReadAsTheCallersOwnThreadDoes) {
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "the state is read on one thread here";
    }
    storeState(test::largeState({.projects = 40, .polylines = 2, .points = 4}));
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool onCaller : {true, false}) {
        SCOPED_TRACE(onCaller ? "the calling thread" : "a helper thread");
        // Beyond the copy's tenth, the share comes from the threads that read the projects.
        const ReadProgress progress = [caller, onCaller](double share) {
            if (share > 0.1 && (std::this_thread::get_id() == caller) == onCaller) {
                throw std::runtime_error("memory exhausted");
            }
        };
        EXPECT_THROW((void)readStoredState(kv, kAppStateKey, kMaxStoredStateBytes, progress),
                     std::runtime_error);
    }
    const AppStore& started = open();
    EXPECT_EQ(started.projects().size(), 40u);
    EXPECT_FALSE(started.stateKeptAside());
}

}  // namespace
}  // namespace pelkor
