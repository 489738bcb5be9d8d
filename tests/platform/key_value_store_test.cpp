// key_value_store_test.cpp - The SQLite key-value store: types, reopen, threads, damaged files.
#include "platform/key_value_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "platform/error.h"
#include "temp_dir.h"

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

}  // namespace
}  // namespace pelkor
