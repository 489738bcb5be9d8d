// files_test.cpp - Size-limited reads and atomic replacement of whole files.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/error.h"
#include "temp_dir.h"

namespace pelkor {
namespace {

TEST(Files, AtomicWriteReplacesContentKeepsModeAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    auto file = dir.path() / "drawing.pelkor";
    writeFileAtomically(file, "first");
    chmod(file.c_str(), 0600);
    std::string binary("a\0b\xff", 4);
    writeFileAtomically(file, binary);
    EXPECT_EQ(readFileLimited(file, 100), binary);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Files, AFailedWriteLeavesTheOldFileWhole) {
    test::TempDir dir;
    auto file = dir.path() / "state.json";
    writeFileAtomically(file, "old");
    // A folder in the way of the rename makes the commit fail after the data was written.
    auto blocked = dir.path() / "blocked";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_THROW(writeFileAtomically(blocked, "new"), Error);
    EXPECT_THROW(writeFileAtomically(dir.path() / "missing" / "x", "new"), Error);
    EXPECT_EQ(readFileLimited(file, 100), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(Files, ReadsRefuseMissingOversizedAndNonRegularFiles) {
    test::TempDir dir;
    auto file = dir.path() / "backup.json";
    writeFileAtomically(file, std::string(1000, 'x'));
    EXPECT_EQ(readFileLimited(file, 1000).size(), 1000u);
    EXPECT_THROW(readFileLimited(file, 999), Error);
    EXPECT_THROW(readFileLimited(dir.path() / "none", 10), Error);
    EXPECT_THROW(readFileLimited(dir.path(), 10), Error);
    EXPECT_THROW(readFileLimited("/dev/zero", 10), Error);
}

}  // namespace
}  // namespace pelkor
