// key_value_store_test.cpp - The SQLite key-value store: types, reopen, threads, damaged files.
#include "platform/key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <thread>

#include "as_other_user.h"
#include "connections_at_once.h"
#include "held_wal_write.h"
#include "no_room_to_open.h"
#include "outside_reader.h"
#include "page_limited_disk.h"
#include "platform/error.h"
#include "temp_dir.h"
#include "unwritable_folder.h"

namespace pelkor {
namespace {

class KeyValueStoreTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::filesystem::path file = dir.path() / "store.sqlite3";
};

TEST_F(KeyValueStoreTest, EveryKindRoundTripsAndKeepsItsKind) {
    KeyValueStore store(file);
    const KvBytes bytes = {0x00, 0xFF, 0x10, 0x00};
    store.setBytes("bytes", bytes);
    store.setBytes("empty", {});
    store.setBool("bool", true);
    store.setDouble("double", 0.1);
    store.setInt("int", std::numeric_limits<std::int64_t>::min());
    store.setString("text", "42");
    store.setString("unicode", "Grüße 激光 \xF0\x9F\x94\xA5");

    EXPECT_EQ(store.getBytes("bytes"), bytes);
    EXPECT_EQ(store.getBytes("empty"), KvBytes{});
    EXPECT_EQ(store.getBool("bool"), true);
    EXPECT_EQ(store.getDouble("double"), 0.1);
    EXPECT_EQ(store.getInt("int"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(store.getString("unicode"), "Grüße 激光 \xF0\x9F\x94\xA5");

    // A number is told from a text, both ways.
    EXPECT_EQ(store.getString("text"), "42");
    EXPECT_EQ(store.getInt("text"), std::nullopt);
    EXPECT_EQ(store.getString("int"), std::nullopt);
    EXPECT_TRUE(std::holds_alternative<std::string>(*store.get("text")));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(*store.get("int")));
    EXPECT_TRUE(std::holds_alternative<bool>(*store.get("bool")));
    EXPECT_TRUE(std::holds_alternative<double>(*store.get("double")));
    EXPECT_TRUE(std::holds_alternative<KvBytes>(*store.get("empty")));
}

TEST_F(KeyValueStoreTest, NumbersConvertAmongThemselvesOnlyWhenExact) {
    KeyValueStore store(file);
    store.setDouble("whole", 115200.0);
    store.setDouble("fraction", 115200.5);
    store.setBool("flag", true);
    store.setInt("zero", 0);
    store.setDouble("nan", std::numeric_limits<double>::quiet_NaN());
    store.setDouble("inf", -std::numeric_limits<double>::infinity());

    EXPECT_EQ(store.getInt("whole"), 115200);
    EXPECT_EQ(store.getInt("fraction"), std::nullopt);
    EXPECT_EQ(store.getInt("flag"), 1);
    EXPECT_EQ(store.getBool("zero"), false);
    EXPECT_EQ(store.getDouble("flag"), 1.0);
    EXPECT_TRUE(std::isnan(*store.getDouble("nan")));
    EXPECT_EQ(store.getDouble("inf"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(store.getInt("nan"), std::nullopt);
}

TEST_F(KeyValueStoreTest, RemoveHasClearAllAndOverwriteWithAnotherKind) {
    KeyValueStore store(file);
    store.setInt("a", 1);
    store.setString("b", "x");
    EXPECT_TRUE(store.has("a"));
    store.setString("a", "now a text");
    EXPECT_EQ(store.getString("a"), "now a text");
    EXPECT_EQ(store.getInt("a"), std::nullopt);
    store.remove("a");
    EXPECT_FALSE(store.has("a"));
    EXPECT_EQ(store.get("a"), std::nullopt);
    store.remove("never-there");
    store.clearAll();
    EXPECT_FALSE(store.has("b"));
}

TEST_F(KeyValueStoreTest, ValuesSurviveAReopenOfTheFile) {
    std::string big(3 << 20, 'j');  // an application state of several megabytes
    {
        KeyValueStore store(file);
        store.setString("pelkor.native.ios.v22", big);
        store.setDouble("mac.zoom", 1.25);
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.getString("pelkor.native.ios.v22"), big);
    EXPECT_EQ(reopened.getDouble("mac.zoom"), 1.25);
}

TEST_F(KeyValueStoreTest, ManyThreadsWriteAndReadEveryKindAtOnce) {
    KeyValueStore store(file);
    constexpr int kThreads = 8;
    constexpr int kRounds = 50;
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                std::string key = "t" + std::to_string(t) + "." + std::to_string(r % 5);
                store.setInt(key + ".int", t * 1000 + r);
                store.setDouble(key + ".double", t + r / 64.0);
                store.setBool(key + ".bool", r % 2 == 0);
                store.setString(key + ".text", std::to_string(r));
                store.setBytes(key + ".bytes",
                               KvBytes(static_cast<std::size_t>(r), std::uint8_t(t)));
                mismatches += store.getInt(key + ".int") != t * 1000 + r;
                mismatches += store.getDouble(key + ".double") != t + r / 64.0;
                mismatches += store.getBool(key + ".bool") != (r % 2 == 0);
                mismatches += store.getString(key + ".text") != std::to_string(r);
                mismatches += store.getBytes(key + ".bytes")->size() != static_cast<std::size_t>(r);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
    KeyValueStore reopened(file);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(reopened.getInt("t" + std::to_string(t) + ".4.int"), t * 1000 + 49);
    }
}

TEST_F(KeyValueStoreTest, AnUnreadableFileIsAnErrorAndIsSetAsideNotDeleted) {
    const std::string garbage(8192, '\x5a');
    std::ofstream(file, std::ios::binary) << garbage;

    try {
        KeyValueStore store(file);
        FAIL() << "a file that is not a store opened";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), errc::kStorageFailed);
        EXPECT_EQ(error.domain(), "PELKOR");
    }

    std::filesystem::path aside;
    auto store = KeyValueStore::openOrSetAside(file, &aside);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->has("anything"));
    store->setInt("fresh", 1);
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_NE(aside, file);
    std::ifstream kept(aside, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content, garbage);
}

TEST_F(KeyValueStoreTest, AFileInAFolderThatCannotExistIsAnError) {
    std::ofstream(dir.path() / "plain-file") << "x";
    EXPECT_THROW(KeyValueStore(dir.path() / "plain-file" / "store.sqlite3"), Error);
}

// A folder nobody else may write to, holding a sound store with one value.
void makeReadOnlyStore(const std::filesystem::path& root, const std::filesystem::path& file) {
    {
        KeyValueStore store(file);
        store.setString("greeting", "hello");
    }
    ::chmod(root.c_str(), 0755);
    ::chmod(file.parent_path().c_str(), 0555);
    ::chmod(file.c_str(), 0444);
}

TEST_F(KeyValueStoreTest, ASoundStoreInAFolderThatCannotBeWrittenOpensReadOnlyWhereItIs) {
    const std::filesystem::path folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    const std::filesystem::path store = folder / "store.sqlite3";
    makeReadOnlyStore(dir.path(), store);

    const std::string problems = test::checkAsOtherUser([&store]() -> std::string {
        std::filesystem::path aside;
        auto opened = KeyValueStore::openOrSetAside(store, &aside);
        if (!opened->readOnly()) {
            return "not read only; ";
        }
        if (!aside.empty()) {
            return "moved aside to " + aside.string() + "; ";
        }
        if (opened->getString("greeting") != "hello") {
            return "value lost; ";
        }
        opened->setString("greeting", "changed");  // holds for the session, never written
        try {
            opened->flush();
            return "a write went through; ";
        } catch (const Error&) {
        }
        return opened->getString("greeting") == "changed" ? "" : "the change did not hold; ";
    });
    EXPECT_EQ(problems, "");
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "nothing was moved, nothing was added";
    EXPECT_EQ(KeyValueStore(store).getString("greeting"), "hello");
}

TEST_F(KeyValueStoreTest, AStoreFileThatCannotBeWrittenInAWritableFolderSaysItIsReadOnly) {
    const std::filesystem::path folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    const std::filesystem::path store = folder / "store.sqlite3";
    makeReadOnlyStore(dir.path(), store);
    ::chmod(folder.c_str(), 0777);

    const std::string problems = test::checkAsOtherUser([&store]() -> std::string {
        std::filesystem::path aside;
        auto opened = KeyValueStore::openOrSetAside(store, &aside);
        std::string found;
        if (!opened->readOnly()) {
            found += "not read only; ";
        }
        if (!aside.empty()) {
            found += "moved aside; ";
        }
        if (opened->getString("greeting") != "hello") {
            found += "value lost; ";
        }
        return found;
    });
    EXPECT_EQ(problems, "");
}

TEST_F(KeyValueStoreTest, OnlyADamagedFileIsSetAsideAnyOtherFailureLeavesItInPlace) {
    // Not a file at all: neither writable nor readable, so an error, and it stays.
    std::filesystem::create_directories(file);
    std::filesystem::path aside;
    EXPECT_THROW(KeyValueStore::openOrSetAside(file, &aside), Error);
    EXPECT_TRUE(aside.empty());
    EXPECT_TRUE(std::filesystem::is_directory(file));
    std::filesystem::remove(file);

    // A store whose pages were overwritten fails its integrity check and is set aside.
    {
        KeyValueStore store(file);
        for (int i = 0; i < 200; ++i) {
            store.setString("k" + std::to_string(i), std::string(500, 'x'));
        }
    }
    {
        std::fstream damage(file, std::ios::in | std::ios::out | std::ios::binary);
        damage.seekp(4096 + 40);
        const std::string noise(3000, '\x7f');
        damage.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    auto fresh = KeyValueStore::openOrSetAside(file, &aside);
    EXPECT_FALSE(aside.empty());
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_FALSE(fresh->readOnly());
    EXPECT_FALSE(fresh->has("k1"));
}

TEST_F(KeyValueStoreTest, ALargeValueIsMeasuredAndCopiedInPiecesAndCanMoveToAnotherKey) {
    KeyValueStore store(file);
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    store.setBytes("big", KvBytes(big.begin(), big.end()));
    store.setString("text", "héllo");
    store.setInt("number", 7);
    EXPECT_EQ(store.valueSize("big"), big.size());
    EXPECT_EQ(store.valueSize("text"), 6u);
    EXPECT_EQ(store.valueSize("number"), 1u);  // "7"
    EXPECT_EQ(store.valueSize("missing"), std::nullopt);

    std::string copied;
    int pieces = 0;
    EXPECT_TRUE(store.readValueInPieces("big", [&](std::string_view piece) {
        copied += piece;
        ++pieces;
    }));
    EXPECT_EQ(copied, big);
    EXPECT_EQ(pieces, 4);
    std::string number;
    EXPECT_TRUE(
        store.readValueInPieces("number", [&](std::string_view piece) { number += piece; }));
    EXPECT_EQ(number, "7");
    EXPECT_FALSE(store.readValueInPieces("missing", [](std::string_view) {}));

    store.setString("aside", "old");
    store.renameKey("text", "aside");
    EXPECT_FALSE(store.has("text"));
    EXPECT_EQ(store.getString("aside"), "héllo");
}

// A value given a part at a time lands whole or not at all: a giver that throws, or gives fewer
// or more bytes than it announced, leaves the value that was there, in memory and in the file.
TEST_F(KeyValueStoreTest, AValueWrittenInPiecesLandsWholeOrNotAtAll) {
    std::string big(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    const auto inPieces = [](std::string_view text, std::size_t stop) {
        return [text, stop](const KeyValueStore::ByteSink& sink) {
            for (std::size_t at = 0; at < text.size() && at < stop; at += 100'000) {
                sink(text.substr(at, std::min<std::size_t>(100'000, stop - at)));
            }
        };
    };
    for (const std::string& value : {std::string("small"), big}) {
        SCOPED_TRACE(value.size());
        const std::string before = "the value before " + std::to_string(value.size());
        {
            KeyValueStore store(file);
            store.setBytes("state", KvBytes(before.begin(), before.end()));
            EXPECT_THROW(store.setBytesInPieces("state", value.size(),
                                                [&](const KeyValueStore::ByteSink& sink) {
                                                    inPieces(value, value.size() / 2)(sink);
                                                    throw Error(errc::kStorageFailed, "gone");
                                                }),
                         Error);
            EXPECT_THROW(
                store.setBytesInPieces("state", value.size(), inPieces(value, value.size() - 1)),
                Error);
            EXPECT_THROW(
                store.setBytesInPieces("state", value.size() - 1, inPieces(value, value.size())),
                Error);
            EXPECT_EQ(store.getBytes("state"), KvBytes(before.begin(), before.end()));
        }
        {
            KeyValueStore store(file);
            EXPECT_EQ(store.getBytes("state"), KvBytes(before.begin(), before.end()));
            store.setBytesInPieces("state", value.size(), inPieces(value, value.size()));
            EXPECT_EQ(store.valueSize("state"), value.size());
        }
        KeyValueStore store(file);
        EXPECT_EQ(store.kindOf("state"), KvKind::Bytes);
        EXPECT_EQ(store.getBytes("state"), KvBytes(value.begin(), value.end()));
    }
}

// The log a whole library's save grows is cut down once written back: the disk keeps no
// multiple of the library beside the store for good.
TEST_F(KeyValueStoreTest, TheLogOfALargeSaveDoesNotKeepItsSizeOnTheDisk) {
    constexpr std::uintmax_t kLogBytesKept = std::uintmax_t{32} << 20;  // the store's own bound
    const std::string large(3 * kLogBytesKept / 2, 'x');
    KeyValueStore store(file);
    for (int save = 0; save < 2; ++save) {
        store.setBytesInPieces("state", large.size(),
                               [&](const KeyValueStore::ByteSink& sink) { sink(large); });
    }
    const std::filesystem::path log(file.string() + "-wal");
    ASSERT_GT(std::filesystem::file_size(log), kLogBytesKept) << "the save went through the log";
    store.setString("setting", "after");
    store.flush();
    EXPECT_LE(std::filesystem::file_size(log), kLogBytesKept);
    EXPECT_EQ(store.valueSize("state"), large.size());
}

// A setting changed over a read-only store holds for the session and is told; the file never
// changes, and whoever must know that a write landed (flush, a large value) hears it failed.
TEST_F(KeyValueStoreTest, AStoreOpenedReadOnlyReadsEverythingAndKeepsWritesInMemoryOnly) {
    {
        KeyValueStore store(file);
        store.setBool("flag", true);
        store.setString("gone", "x");
        store.setString("moved", "y");
    }
    KeyValueStore readOnly(file, KeyValueStore::Access::ReadOnly);
    std::vector<std::string> heard;
    readOnly.setFailureListener([&heard](const std::string& reason) { heard.push_back(reason); });
    EXPECT_TRUE(readOnly.readOnly());
    EXPECT_EQ(readOnly.getBool("flag"), true);
    EXPECT_NO_THROW(readOnly.flush()) << "nothing unwritten yet";

    EXPECT_NO_THROW(readOnly.setBool("flag", false));
    EXPECT_NO_THROW(readOnly.remove("gone"));
    EXPECT_NO_THROW(readOnly.renameKey("moved", "there"));
    EXPECT_EQ(readOnly.getBool("flag"), false);
    EXPECT_FALSE(readOnly.has("gone"));
    EXPECT_EQ(readOnly.getString("there"), "y");
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NE(heard[0].find("is read only; nothing was written"), std::string::npos) << heard[0];
    EXPECT_THROW(readOnly.flush(), Error);
    EXPECT_THROW(readOnly.setBytes("large", KvBytes((2 << 20), 1)), Error);
    EXPECT_FALSE(readOnly.has("large"));

    KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(reader.getBool("flag"), true);
    EXPECT_EQ(reader.getString("gone"), "x");
    EXPECT_EQ(reader.getString("moved"), "y");
    EXPECT_THROW(KeyValueStore(dir.path() / "missing.sqlite3", KeyValueStore::Access::ReadOnly),
                 Error);
}

// Another program (the sqlite3 tool, a backup script) cannot open the store while this one has
// it open: nothing it does can reset the write-ahead log's index under a save. A store of this
// same process still reads it, and once it is closed the file is anybody's again.
TEST_F(KeyValueStoreTest, AnotherProgramIsLockedOutUntilTheStoreCloses) {
    {
        KeyValueStore store(file);
        store.setString("greeting", "hello");
        store.setBytes("state", KvBytes(3 << 20, std::uint8_t{'s'}));
        EXPECT_EQ(test::readFromOutside(file), test::OutsideRead::Locked);
        KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
        EXPECT_EQ(reader.getString("greeting"), "hello");
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-shm"))
            << "the log's index lives in this process";
        store.setString("greeting", "again");
        EXPECT_EQ(test::readFromOutside(file), test::OutsideRead::Locked);
    }
    EXPECT_EQ(test::readFromOutside(file), test::OutsideRead::Read);
}

// A program that ended without closing its store (a crash, a kill, an older version) leaves
// the write-ahead log and the log's index beside it: a start reads what the log held, read only
// or not, and after it the store is whole for any reader.
TEST_F(KeyValueStoreTest, AStartAfterACrashReadsWhatTheLeftOverLogHeld) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // As an older version wrote it: the log's index in a "-shm" file beside the store.
        sqlite3* db = nullptr;
        const bool written =
            sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
                         "value); INSERT INTO kv VALUES ('greeting', 4, 'hello')",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
        std::_Exit(written ? 0 : 1);  // never closed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-wal"));
    ASSERT_TRUE(std::filesystem::exists(file.string() + "-shm"));

    EXPECT_EQ(KeyValueStore(file, KeyValueStore::Access::ReadOnly).getString("greeting"), "hello");
    {
        KeyValueStore store(file);
        EXPECT_FALSE(store.readOnly());
        EXPECT_EQ(store.getString("greeting"), "hello");
        store.setString("after", "the start");
        EXPECT_EQ(test::readFromOutside(file), test::OutsideRead::Locked);
    }
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal")) << "written back on closing";
    EXPECT_EQ(test::readFromOutside(file), test::OutsideRead::Read);
    KeyValueStore reopened(file, KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(reopened.getString("greeting"), "hello");
    EXPECT_EQ(reopened.getString("after"), "the start");
}

// Writes a large value, then twenty settings and a last one, each its own commit, and dies by
// SIGKILL with the store open; whether all went so.
bool writeAndDieByKill(const std::filesystem::path& file, const KvBytes& state) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        ::close(ready[0]);
        KeyValueStore store(file);
        store.setBytes("state", state);
        for (int i = 0; i < 20; ++i) {
            store.setInt("commit" + std::to_string(i), i);
        }
        store.setString("last", "the last commit");
        store.flush();
        [[maybe_unused]] auto written = ::write(ready[1], "w", 1);
        while (true) {
            ::pause();
        }
    }
    ::close(ready[1]);
    char said = 0;
    const bool wrote = ::read(ready[0], &said, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return wrote && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Each file's name and bytes.
std::string contentsOf(const std::filesystem::path& folder) {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        all += entry.path().filename().string() + ":" +
               std::string(std::istreambuf_iterator<char>(in), {}) + "\n";
    }
    return all;
}

// A writer killed (SIGKILL, a crash, a power cut) leaves its write-ahead log without an index:
// the index lived in its memory. A start on the folder that can no longer be written (a disk
// remounted read only after errors, another user's folder) reads every commit of that log, read
// only, and leaves the folder as it was.
TEST_F(KeyValueStoreTest, AfterAKillAStartOnAFolderThatCannotBeWrittenReadsEveryCommit) {
    namespace fs = std::filesystem;
    const KvBytes state(3 << 20, std::uint8_t{'s'});
    for (const test::Unwritable how :
         {test::Unwritable::ForAnotherUser, test::Unwritable::ReadOnlyMount}) {
        SCOPED_TRACE(test::nameOf(how));
        const fs::path folder =
            dir.path() / (how == test::Unwritable::ForAnotherUser ? "theirs" : "mounted");
        fs::create_directories(folder);
        const fs::path store = folder / "store.sqlite3";
        ASSERT_TRUE(writeAndDieByKill(store, state));
        ASSERT_GT(fs::file_size(store.string() + "-wal"), 0u);
        ASSERT_FALSE(fs::exists(store.string() + "-shm")) << "the index was in the writer's memory";
        const std::string before = contentsOf(folder);

        const std::string problems = test::checkWhereUnwritable(how, folder, [&]() -> std::string {
            fs::path aside;
            std::unique_ptr<KeyValueStore> opened;
            try {
                opened = KeyValueStore::openOrSetAside(store, &aside);
            } catch (const Error& error) {
                return "refused: " + error.description();
            }
            std::string found;
            if (!opened->readOnly()) {
                found += "not read only; ";
            }
            if (!aside.empty()) {
                found += "set aside; ";
            }
            if (opened->getBytes("state") != state) {
                found += "the large value lost; ";
            }
            for (int i = 0; i < 20; ++i) {
                if (opened->getInt("commit" + std::to_string(i)) != i) {
                    found += "commit " + std::to_string(i) + " lost; ";
                }
            }
            if (opened->getString("last") != "the last commit") {
                found += "the last commit lost; ";
            }
            return found;
        });
        EXPECT_EQ(problems, "");
        EXPECT_EQ(contentsOf(folder), before) << "the folder stayed as it was";
    }
}

// Another program holding the store as a start opens it (the sqlite3 tool inside a read, a
// backup): the start reads it read only and says which program holds it, where a folder that
// cannot be written says nothing of the kind. Once that program lets go the store turns
// writable, with what was changed meanwhile.
TEST_F(KeyValueStoreTest, AStoreHeldByAnotherProgramSaysWhichAndTurnsWritableOnceLetGo) {
    {
        KeyValueStore store(file);
        store.setString("greeting", "hello");
    }
    test::OutsideHolder holder(file);
    ASSERT_TRUE(holder.held());
    const std::unique_ptr<KeyValueStore> opened = KeyValueStore::openOrSetAside(file);
    ASSERT_TRUE(opened->readOnly());
    ASSERT_TRUE(opened->heldBy());
    EXPECT_EQ(*opened->heldBy(),
              "outside_store_r, process " + std::to_string(holder.pid()));  // its name, cut
    EXPECT_EQ(opened->getString("greeting"), "hello");
    opened->setString("greeting", "changed meanwhile");

    holder.release();
    EXPECT_TRUE(opened->tryWriting());
    EXPECT_EQ(KeyValueStore(file, KeyValueStore::Access::ReadOnly).getString("greeting"),
              "changed meanwhile");

    const std::filesystem::path folder = dir.path() / "data";
    std::filesystem::create_directories(folder);
    const std::filesystem::path other = folder / "store.sqlite3";
    makeReadOnlyStore(dir.path(), other);
    const std::string problems = test::checkAsOtherUser([&other]() -> std::string {
        const std::unique_ptr<KeyValueStore> readOnly = KeyValueStore::openOrSetAside(other);
        return readOnly->readOnly() && !readOnly->heldBy() ? "" : "not told as unwritable";
    });
    EXPECT_EQ(problems, "");
    ::chmod(folder.c_str(), 0755);
}

// A store opened read only reads what it opened, whole, whatever another program writes to
// the file afterwards: a large value it reads late is the one it opened with.
TEST_F(KeyValueStoreTest, AReadOnlyStoreReadsWhatItOpenedWhateverAnotherProgramWritesLater) {
    const KvBytes picture(2 << 20, std::uint8_t{7});
    {
        KeyValueStore store(file);
        store.setBytes("picture", picture);
        store.setString("greeting", "hello");
    }
    const KeyValueStore readOnly(file, KeyValueStore::Access::ReadOnly);
    ASSERT_TRUE(test::writeFromOutside(file, "picture", 3 << 20));
    ASSERT_TRUE(test::writeFromOutside(file, "another", 1 << 20));
    std::optional<KvBytes> read;
    EXPECT_NO_THROW(read = readOnly.getBytes("picture"));
    EXPECT_EQ(read, picture);
    EXPECT_EQ(readOnly.getString("greeting"), "hello");
}

// A store the disk had no room to open for writing opens read only, and turns writable once
// there is room: what was changed meanwhile reaches the file then, in order. Each try lets go of
// the read-only connection before it opens the writable one (a connection may hold the file
// locked for its whole life), and one that fails leaves the store reading as before. A store
// opened read only on purpose never turns writable.
TEST_F(KeyValueStoreTest, AStoreOpenedReadOnlyForWantOfRoomTurnsWritableOnceThereIsRoom) {
    const KvBytes picture(2 << 20, 3);  // too large to be held in memory: read from the file
    {
        KeyValueStore store(file);
        store.setString("greeting", "hello");
        store.setBool("flag", true);
        store.setString("moved", "y");
        store.setBytes("picture", picture);
    }
    std::optional<test::ConnectionsAtOnce> connections(std::in_place, file);
    test::NoRoomToOpen disk;
    const std::unique_ptr<KeyValueStore> opened = KeyValueStore::openOrSetAside(file);
    ASSERT_TRUE(opened->readOnly());
    EXPECT_TRUE(opened->mayTurnWritable());
    opened->setString("greeting", "changed");
    opened->setString("greeting", "changed again");
    opened->remove("flag");
    opened->renameKey("moved", "there");
    opened->setInt("added", 7);
    EXPECT_FALSE(opened->tryWriting()) << "still no room";
    EXPECT_TRUE(opened->readOnly());
    EXPECT_THROW(opened->flush(), Error);
    EXPECT_EQ(opened->getBytes("picture"), picture) << "still read";
    EXPECT_EQ(opened->getString("greeting"), "changed again");

    disk.makeRoom();
    EXPECT_TRUE(opened->tryWriting());
    EXPECT_EQ(connections->mostSeen(), 1) << "never two connections to the file at once";
    connections.reset();
    EXPECT_FALSE(opened->readOnly());
    EXPECT_FALSE(opened->mayTurnWritable());
    EXPECT_NO_THROW(opened->flush());
    const KvBytes large(2 << 20, 1);
    EXPECT_NO_THROW(opened->setBytes("large", large));
    const KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(reader.getString("greeting"), "changed again");
    EXPECT_FALSE(reader.has("flag"));
    EXPECT_FALSE(reader.has("moved"));
    EXPECT_EQ(reader.getString("there"), "y");
    EXPECT_EQ(reader.getInt("added"), 7);
    EXPECT_EQ(reader.getBytes("large"), large);
    EXPECT_EQ(reader.getBytes("picture"), picture);

    KeyValueStore onPurpose(file, KeyValueStore::Access::ReadOnly);
    EXPECT_FALSE(onPurpose.mayTurnWritable());
    EXPECT_FALSE(onPurpose.tryWriting());
    EXPECT_TRUE(onPurpose.readOnly());
}

// A worker writing the whole state holds the file for as long as the disk takes; the settings a
// window reads and writes meanwhile are answered at once, and reach the file after it, in order.
TEST_F(KeyValueStoreTest, SettingsAreReadAndWrittenWhileAWholeStateWriteIsHeldOpen) {
    test::HeldWalWrite disk;
    const KvBytes state(6 << 20, std::uint8_t{'{'});
    {
        KeyValueStore store(file);
        store.setString("pelkor.precision.deviceType", "v9");
        store.setDouble("mac.zoom", 1.5);
        store.setString("gone", "x");
        store.setString("aside", "moved");

        disk.arm();
        std::jthread worker([&store, &state] { store.setBytes("state", state); });
        // Released before the worker is joined, also when a check below ends the test.
        struct Release {
            test::HeldWalWrite& disk;
            ~Release() { disk.release(); }
        } release{disk};
        ASSERT_TRUE(disk.waitUntilHeld());

        const std::optional<std::string> type = store.getString("pelkor.precision.deviceType");
        const std::optional<double> zoom = store.getDouble("mac.zoom");
        const bool had = store.has("gone");
        store.setDouble("mac.zoom", 2.0);
        store.setDouble("mac.zoom", 2.5);
        store.remove("gone");
        store.renameKey("aside", "kept");
        EXPECT_TRUE(disk.holding()) << "a setting waited for the whole-state write";
        EXPECT_EQ(type, "v9");
        EXPECT_EQ(zoom, 1.5);
        EXPECT_TRUE(had);
        EXPECT_EQ(store.getDouble("mac.zoom"), 2.5);
        EXPECT_FALSE(store.has("gone"));
        EXPECT_EQ(store.getString("kept"), "moved");

        disk.release();
        worker.join();
        EXPECT_EQ(store.valueSize("state"), state.size());
        // The thread that held the file wrote what waited for it: another connection reads it.
        KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
        EXPECT_EQ(reader.getDouble("mac.zoom"), 2.5);
        EXPECT_FALSE(reader.has("gone"));
        EXPECT_FALSE(reader.has("aside"));
        EXPECT_EQ(reader.getString("kept"), "moved");
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.getBytes("state"), state);
    EXPECT_EQ(reopened.getDouble("mac.zoom"), 2.5);
    EXPECT_EQ(reopened.getString("pelkor.precision.deviceType"), "v9");
}

// A setting the disk refuses is never dropped: the listener hears of it, the value stays in
// effect, and it reaches the file with the next write that goes through.
TEST_F(KeyValueStoreTest, ASettingTheDiskRefusesIsKeptAndWrittenWithTheNext) {
    test::HeldWalWrite disk;
    {
        KeyValueStore store(file);
        std::vector<std::string> heard;
        store.setFailureListener([&heard](const std::string& reason) { heard.push_back(reason); });
        store.setDouble("mac.zoom", 1.5);
        disk.failWrites(true);
        EXPECT_NO_THROW(store.setDouble("mac.zoom", 2.0));
        EXPECT_NO_THROW(store.setString("mac.tab", "layers"));
        EXPECT_EQ(heard.size(), 2u);
        EXPECT_THROW(store.flush(), Error) << "a caller that must know hears it";
        EXPECT_EQ(store.getDouble("mac.zoom"), 2.0);
        EXPECT_EQ(KeyValueStore(file, KeyValueStore::Access::ReadOnly).getDouble("mac.zoom"), 1.5)
            << "nothing reached the file";
        disk.failWrites(false);
        store.setBool("mac.grid", true);
        KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
        EXPECT_EQ(reader.getDouble("mac.zoom"), 2.0);
        EXPECT_EQ(reader.getString("mac.tab"), "layers");
        EXPECT_EQ(reader.getBool("mac.grid"), true);
    }
}

// SQLite's own "database or disk is full", met by a store whose file may not grow: each write
// the file refuses goes on in memory without failing its caller, is told, stays queued (each
// key once, however often it was set) and lands with the first write after room was made.
TEST_F(KeyValueStoreTest, OnAFullDiskWritesGoOnInMemoryAndLandOnceThereIsRoom) {
    test::PageLimitedDisk disk;
    {
        KeyValueStore store(file);
        ASSERT_TRUE(disk.caught());
        std::vector<std::string> heard;
        store.setFailureListener([&heard](const std::string& reason) { heard.push_back(reason); });
        store.setBool("mac.showRulers", true);
        store.setString("gone", "x");
        disk.fill();
        // A value that needs pages the file may not take.
        const KvBytes state(200'000, std::uint8_t{'s'});
        EXPECT_NO_THROW(store.setBytes("state", state));
        ASSERT_FALSE(heard.empty());
        EXPECT_NE(heard.back().find("database or disk is full"), std::string::npos) << heard.back();
        for (int i = 0; i < 50; ++i) {
            EXPECT_NO_THROW(store.setBool("mac.showRulers", i % 2 == 0));
        }
        EXPECT_NO_THROW(store.remove("gone"));
        EXPECT_NO_THROW(store.renameKey("state", "state.kept"));
        EXPECT_EQ(store.getBool("mac.showRulers"), false);
        EXPECT_EQ(store.getBytes("state.kept"), state);
        EXPECT_THROW(store.flush(), Error);
        {
            KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
            EXPECT_EQ(reader.getBool("mac.showRulers"), true) << "nothing reached the file";
            EXPECT_FALSE(reader.has("state.kept"));
        }

        disk.makeRoom();
        const std::size_t told = heard.size();
        store.setInt("mac.next", 1);
        EXPECT_EQ(heard.size(), told) << "the write went through";
        EXPECT_NO_THROW(store.flush());
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.getBool("mac.showRulers"), false);
    EXPECT_FALSE(reopened.has("gone"));
    EXPECT_FALSE(reopened.has("state"));
    EXPECT_EQ(reopened.getBytes("state.kept"), KvBytes(200'000, std::uint8_t{'s'}));
    EXPECT_EQ(reopened.getInt("mac.next"), 1);
}

// Whole values written over and over by one thread while others change settings: every write
// reaches the file, each key's last one last.
TEST_F(KeyValueStoreTest, SettingsWrittenBesideLargeValuesAllReachTheFileInOrder) {
    constexpr int kLargeWrites = 6;
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    {
        KeyValueStore store(file);
        std::vector<std::jthread> threads;
        threads.emplace_back([&store] {
            for (int i = 0; i < kLargeWrites; ++i) {
                store.setBytes("state", KvBytes((2 << 20) + i, std::uint8_t('a' + i)));
            }
        });
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&store, t] {
                const std::string key = "setting." + std::to_string(t);
                for (int r = 0; r < kRounds; ++r) {
                    store.setInt(key, r);
                    if (r % 50 == 0) {
                        store.remove(key + ".gone");
                        store.setString(key + ".gone", "back");
                        store.renameKey(key + ".gone", key + ".kept");
                    }
                }
            });
        }
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.getBytes("state"),
              KvBytes((2 << 20) + kLargeWrites - 1, std::uint8_t('a' + kLargeWrites - 1)));
    for (int t = 0; t < kThreads; ++t) {
        const std::string key = "setting." + std::to_string(t);
        EXPECT_EQ(reopened.getInt(key), kRounds - 1);
        EXPECT_FALSE(reopened.has(key + ".gone"));
        EXPECT_EQ(reopened.getString(key + ".kept"), "back");
    }
}

}  // namespace
}  // namespace pelkor
