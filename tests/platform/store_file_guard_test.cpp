// store_file_guard_test.cpp - An open store's files are known by what they are, not by the name
// a path gives them.
#include "platform/store_file_guard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/key_value_store.h"
#include "temp_dir.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;

// Opens a store in a temporary folder and asks of a table of paths whether each one is a file of
// that store. The table is walked twice: while the store is open, when isStoreFile and
// refuseStoreFile must agree on every row, and after the last store has closed, when nothing may
// be claimed. Links and detours to the store count as the store, while a copy of it does not.
TEST(StoreFileGuard, TheOpenStoresFilesAreKnownByWhatTheyAreWhateverThePath) {
    test::TempDir dir;
    const fs::path file = dir.path() / "store.sqlite3";
    fs::create_directories(dir.path() / "elsewhere");
    // This temporary store closes at the end of the statement, so the copy below is taken from a
    // file that no store has open.
    KeyValueStore(file).setString("greeting", "hello");
    fs::copy_file(file, dir.path() / "elsewhere" / "store.sqlite3");  // the same name, another file
    auto store = std::make_unique<KeyValueStore>(file);
    store->setString("greeting", "again");
    fs::create_hard_link(file, dir.path() / "elsewhere" / "linked");
    fs::create_symlink(file.string() + "-wal", dir.path() / "elsewhere" / "log link");
    writeFileAtomically(dir.path() / "notes.txt", "notes");

    struct Case {
        const char* name;
        fs::path path;
        // The answer expected while a store is open; after the close it is false for every row.
        bool claimed;
    };
    // The journal is claimed by name although no such file exists, while "store.sqlite3-old" shows
    // that merely beginning with the store's name is not enough. An empty path is answered with
    // false, not an error.
    const std::vector<Case> cases = {
        {"the store", file, true},
        {"its write-ahead log", file.string() + "-wal", true},
        {"its journal, not there", file.string() + "-journal", true},
        {"through another folder", dir.path() / "elsewhere" / ".." / "store.sqlite3", true},
        {"a hard link under another name", dir.path() / "elsewhere" / "linked", true},
        {"a symbolic link to the log", dir.path() / "elsewhere" / "log link", true},
        {"a copy under the same name", dir.path() / "elsewhere" / "store.sqlite3", false},
        {"a file beside it", dir.path() / "notes.txt", false},
        {"a name beside it, not there", dir.path() / "store.sqlite3-old", false},
        {"the folder", dir.path(), false},
        {"nothing", fs::path(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isStoreFile(c.path), c.claimed);
        if (c.claimed) {
            EXPECT_THROW(refuseStoreFile(c.path), Error);
        } else {
            EXPECT_NO_THROW(refuseStoreFile(c.path));
        }
    }

    // A second store of the process holds its own claim; the files are free once both closed.
    auto reader = std::make_unique<KeyValueStore>(file, KeyValueStore::Access::ReadOnly);
    // The reader was opened before this close, so the files are never without a claim in between.
    store.reset();
    EXPECT_TRUE(isStoreFile(file)) << "the reader still has it open";
    reader.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isStoreFile(c.path)) << "closed, the store claims nothing";
    }
    // The hard link and the store are one file, so the sizes agree. The limit passed is 1 << 20,
    // or 1048576 bytes.
    EXPECT_EQ(readFileLimited(dir.path() / "elsewhere" / "linked", 1 << 20).size(),
              fs::file_size(file));
}

}  // namespace
}  // namespace pelkor
