// data_folder_lock_test.cpp - One program per data folder; a crashed holder leaves no lock.
#include "platform/data_folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include "platform/error.h"
#include "temp_dir.h"

namespace pelkor {
namespace {

// Exercises the lock that keeps a data folder to one holder at a time. Acquiring gives an owning
// pointer, or null while another holder has the folder, and destroying the object lets go. The
// holders here are the same process, a forked child that gets killed, and a thread that waits.
TEST(DataFolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::TempDir dir;
    auto first = DataFolderLock::acquire(dir.path());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / DataFolderLock::kFileName));
    EXPECT_EQ(DataFolderLock::acquire(dir.path()), nullptr);
    first.reset();
    EXPECT_NE(DataFolderLock::acquire(dir.path()), nullptr);
}

TEST(DataFolderLock, ALockLeftByACrashedProcessIsTakenOver) {
    test::TempDir dir;
    // The child reports through this pipe, so the parent tries the lock only after the child has
    // tried it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        auto lock = DataFolderLock::acquire(dir.path());
        const char byte = lock ? 1 : 0;
        [[maybe_unused]] auto written = ::write(ready[1], &byte, 1);
        ::pause();  // until killed: the lock is never released by the program itself
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child has written. With the parent's write end closed, a child that died
    // early gives 0 here instead of a hang.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(byte, 1) << "the child took the lock";
    EXPECT_EQ(DataFolderLock::acquire(dir.path()), nullptr) << "held by the living child";

    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    // The child has been reaped by now, so the kernel has dropped whatever it held.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / DataFolderLock::kFileName))
        << "the stale lock file is still there";
    // The file alone does not count as a lock: it exists here, yet the folder can be taken.
    EXPECT_NE(DataFolderLock::acquire(dir.path()), nullptr);
}

// A second start waits while the first saves on its way out.
TEST(DataFolderLock, AWaitingHolderTakesTheLockOnceTheFirstLetsGo) {
    test::TempDir dir;
    auto first = DataFolderLock::acquire(dir.path());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DataFolderLock::acquireWithin(dir.path(), std::chrono::milliseconds(100)), nullptr);

    std::unique_ptr<DataFolderLock> second;
    // Five minutes is only a ceiling. The release below may come before or after the thread first
    // tries, and either order must succeed.
    std::thread waiting(
        [&] { second = DataFolderLock::acquireWithin(dir.path(), std::chrono::minutes(5)); });
    first.reset();
    waiting.join();
    // Read only after the join, which orders the thread's write to second before this check.
    EXPECT_NE(second, nullptr);
}

TEST(DataFolderLock, AFolderThatCannotBeOpenedIsAnError) {
    test::TempDir dir;
    EXPECT_THROW(DataFolderLock::acquire(dir.path() / "missing"), Error);
}

}  // namespace
}  // namespace pelkor
