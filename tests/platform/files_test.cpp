// files_test.cpp - Size-limited reads and atomic replacement of whole files.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "outside_reader.h"
#include "platform/error.h"
#include "platform/key_value_store.h"
#include "platform/mapped_file.h"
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

// A file for its owner alone is written so whether it is new or replaces one others could read;
// any other write keeps what the file it replaces allowed.
TEST(Files, AnAtomicWriteForItsOwnerAloneIsReadableByNobodyElse) {
    struct Case {
        const char* name;
        mode_t before;  // 0: no file before
        FileReaders readers;
        mode_t after;
    };
    const Case cases[] = {
        {"new, as before", 0, FileReaders::AsBefore, 0644},
        {"new, owner only", 0, FileReaders::OwnerOnly, 0600},
        {"over a file all may read, owner only", 0644, FileReaders::OwnerOnly, 0600},
        {"over a file all may read, as before", 0644, FileReaders::AsBefore, 0644},
        {"over a private file, as before", 0600, FileReaders::AsBefore, 0600},
    };
    test::TempDir dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.path() / ("kept-" + std::to_string(n++) + ".json");
        if (c.before != 0) {
            writeFileAtomically(file, "old");
            chmod(file.c_str(), c.before);
        }
        writeFileAtomically(
            file, [](const FilePieceWriter& write) { write("new"); }, c.readers);
        EXPECT_EQ(readFileLimited(file, 100), "new");
        struct stat info {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after);
    }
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

TEST(Files, TemporaryNamesOfAtomicWrites) {
    EXPECT_TRUE(isAtomicWriteTempName("state.json.pelkor-tmp-a1B2c3"));
    EXPECT_TRUE(isAtomicWriteTempName("x.pelkor-tmp-000000"));
    for (const char* other :
         {"state.json", ".pelkor-tmp-a1B2c3", "state.json.pelkor-tmp-a1B2c",
          "state.json.pelkor-tmp-a1B2c34", "state.json.pelkor-tmp-a1B2c_",
          "state.json.pelkor-tmp.a1B2c3", "notes.tmp", "photo.png.tmp-backup"}) {
        EXPECT_FALSE(isAtomicWriteTempName(other)) << other;
    }
}

TEST(Files, StaleTemporaryFilesOfInterruptedWritesAreRemoved) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data / "imports" / "deeper");
    fs::create_directories(dir.path() / "elsewhere");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    auto make = [&](const fs::path& file, bool stale) {
        std::ofstream(file) << "half a save";
        if (stale) {
            fs::last_write_time(file, old);
        }
        return file;
    };
    const fs::path gone[] = {
        make(data / "state.json.pelkor-tmp-Ab12Cd", true),
        make(data / "imports" / "img_1.jpg.pelkor-tmp-zz99zz", true),
    };
    const fs::path kept[] = {
        make(data / "state.json.pelkor-tmp-Ef34Gh", false),  // may be a save under way
        make(data / "state.json", true),                     // not a temporary name
        make(data / "notes.pelkor-tmp-12345", true),         // not ours: five characters
        make(data / "photo.png.tmp-backup", true),           // the user's own, not ours
        make(data / "imports" / "deeper" / "a.pelkor-tmp-Ab12Cd", true),  // too deep
        make(dir.path() / "elsewhere" / "b.pelkor-tmp-Ab12Cd", true),     // not in the folder
    };
    // Another user's, in a folder this user may write: not this program's to remove.
    const fs::path theirs = make(data / "theirs.json.pelkor-tmp-Cd34Ef", true);
    const bool otherOwner = ::chown(theirs.c_str(), 65534, 65534) == 0;
    fs::create_directory(data / "folder.pelkor-tmp-Ab12Cd");
    fs::create_symlink(kept[1], data / "link.pelkor-tmp-Ab12Cd");
    fs::create_directory_symlink(dir.path() / "elsewhere", data / "linked");

    EXPECT_EQ(removeStaleWriteTemps(data, std::chrono::minutes(10)), otherOwner ? 2u : 3u);
    for (const fs::path& file : gone) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    for (const fs::path& file : kept) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_EQ(fs::exists(theirs), otherOwner);
    EXPECT_TRUE(fs::is_directory(data / "folder.pelkor-tmp-Ab12Cd"));
    EXPECT_TRUE(fs::is_symlink(data / "link.pelkor-tmp-Ab12Cd"));
    EXPECT_EQ(removeStaleWriteTemps(dir.path() / "missing", std::chrono::minutes(10)), 0u);
}

// A write under way holds its temporary file: a sweep (this program's or another's, at its
// start) passes it by however long ago it was last written, and the write lands whole.
TEST(Files, ASweepPassesByATemporaryBeingWritten) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path file = dir.path() / "state.json";
    std::size_t temps = 0;
    std::size_t swept = 0;
    writeFileAtomically(file, [&](const FilePieceWriter& write) {
        write("first half, ");
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
            temps += isAtomicWriteTempName(entry.path().filename().string()) ? 1 : 0;
            fs::last_write_time(entry.path(),
                                fs::file_time_type::clock::now() - std::chrono::hours(2));
        }
        swept = removeStaleWriteTemps(dir.path(), std::chrono::minutes(1));
        write("second half");
    });
    EXPECT_EQ(temps, 1u);
    EXPECT_EQ(swept, 0u);
    EXPECT_EQ(readFileLimited(file, 100), "first half, second half");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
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

// A file named by the user that is one of the open store's is neither read, mapped nor
// replaced, whatever the name it is reached by: closing it would end the store's lock, and
// another program could then take the store from under this one.
TEST(Files, ReadersAndWritersRefuseTheOpenStoresFilesAndTheStoreKeepsItsLock) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path file = dir.path() / "store.sqlite3";
    KeyValueStore store(file);
    store.setString("greeting", "hello");
    fs::create_directories(dir.path() / "elsewhere");
    const fs::path link = dir.path() / "elsewhere" / "linked";
    fs::create_hard_link(file, link);
    struct Use {
        const char* name;
        std::function<void(const fs::path&)> run;
    };
    const std::vector<Use> uses = {
        {"read", [](const fs::path& p) { (void)readFileLimited(p, std::uintmax_t{1} << 30); }},
        {"map", [](const fs::path& p) { const MappedFile mapped(p); }},
        {"replace", [](const fs::path& p) { writeFileAtomically(p, "{}"); }},
    };
    for (const Use& use : uses) {
        for (const fs::path& path : {file, fs::path(file.string() + "-wal"), link}) {
            SCOPED_TRACE(std::string(use.name) + " " + path.string());
            try {
                use.run(path);
                ADD_FAILURE() << "it went ahead";
            } catch (const Error& error) {
                EXPECT_NE(error.description().find("PELKOR Studio's own"), std::string::npos)
                    << error.description();
            }
            EXPECT_EQ(test::readFromOutside(file), test::OutsideRead::Locked);
        }
    }
    EXPECT_EQ(store.getString("greeting"), "hello");
    EXPECT_EQ(KeyValueStore(file, KeyValueStore::Access::ReadOnly).getString("greeting"), "hello");
    writeFileAtomically(dir.path() / "notes.txt", "notes");
    EXPECT_EQ(readFileLimited(dir.path() / "notes.txt", 100), "notes") << "other files are read";
}

}  // namespace
}  // namespace pelkor
