// save_memory_test.cpp - What a save of a large state holds and makes, counted by the program's
// own operator new (counted_heap.h) and by SQLite's count of its own memory.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "app/counted_heap.h"
#include "app/large_state.h"
#include "app/store/state_writer.h"
#include "app/store/stored_state.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// What one call takes: the most it holds at once beyond what was live before, SQLite's memory
// included, and all it allocates.
struct Cost {
    std::int64_t peak = 0;
    std::int64_t made = 0;
};

template <class Work>
Cost costOf(Work&& work) {
    const std::int64_t before = test::liveHeapBytes();
    test::restartPeakHeap();
    const std::int64_t madeBefore = test::madeHeapBytes();
    const sqlite3_int64 sqliteBefore = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    work();
    return {test::peakHeapBytes() - before + (sqlite3_memory_highwater(0) - sqliteBefore),
            test::madeHeapBytes() - madeBefore};
}

// A library of 40 projects, about 9 MB of text.
class SaveMemory : public ::testing::Test {
  protected:
    SaveMemory() {
        AppState state = test::largeState({.projects = 40, .polylines = 100, .points = 80});
        for (Project& project : state.projects) {
            snapshot.projects.push_back(std::make_shared<const Project>(std::move(project)));
        }
        textBytes = static_cast<std::int64_t>(encodeSnapshot(snapshot)->size());
    }

    std::string stored() const {
        const KvBytes bytes = *kv.getBytes("state");
        return std::string(bytes.begin(), bytes.end());
    }

    test::TempDir temp;
    KeyValueStore kv{temp.path() / "kv.sqlite3"};
    StateWriter writer{kv, "state", kMaxStoredStateBytes};
    StateSnapshot snapshot;
    std::int64_t textBytes = 0;
};

TEST_F(SaveMemory, AWholeSaveHoldsLessThanOneCopyOfItsText) {
    writer.setNewest(1);
    const Cost cost =
        costOf([&] { EXPECT_EQ(writer.save(snapshot, 1).kind, SaveOutcome::Kind::Written); });
    EXPECT_LT(cost.peak, textBytes) << "text " << textBytes;
    EXPECT_EQ(stored(), *encodeSnapshot(snapshot));
}

TEST_F(SaveMemory, ASaveAfterOneEditMakesOnlyThatProjectsTextAgain) {
    writer.setNewest(1);
    ASSERT_EQ(writer.save(snapshot, 1).kind, SaveOutcome::Kind::Written);
    Project edited = *snapshot.projects[7];
    edited.name = "edited";
    snapshot.projects[7] = std::make_shared<const Project>(std::move(edited));
    const std::uint64_t encoded = writer.projectsEncoded();
    writer.setNewest(2);
    const Cost cost =
        costOf([&] { EXPECT_EQ(writer.save(snapshot, 2).kind, SaveOutcome::Kind::Written); });
    // One project of forty is a fortieth of the text; its text, packed copy and the
    // writer's pieces stay far below a quarter of it.
    EXPECT_LT(cost.made, textBytes / 4) << "text " << textBytes;
    EXPECT_EQ(writer.projectsEncoded() - encoded, 1u);
    EXPECT_EQ(stored(), *encodeSnapshot(snapshot));
}

}  // namespace
}  // namespace pelkor
