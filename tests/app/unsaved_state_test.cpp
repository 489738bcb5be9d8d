// unsaved_state_test.cpp - Where a state that could not be saved is kept when folders refuse
// it, and what a later start finds of it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/store/stored_state.h"
#include "app/store/unsaved_state.h"
#include "model/text/json_record.h"
#include "platform/as_other_user.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;

class UnsavedStateTest : public ::testing::Test {
  protected:
    UnsavedStateTest() { setProcessClock(&clock); }
    ~UnsavedStateTest() override { setProcessClock(nullptr); }

    KeepFolders folders() const {
        return {temp.path() / "data",
                {temp.path() / "state", temp.path() / "cache", temp.path() / "tmp"}};
    }
    // A folder that cannot be written, whoever runs the test (root included): a file in its
    // place.
    void refuse(const fs::path& folder) const {
        fs::create_directories(folder.parent_path());
        std::ofstream(folder) << "not a folder";
    }
    static StateSnapshot snapshotWith(const std::string& name) {
        StateSnapshot snapshot;
        Project p;
        p.name = name;
        snapshot.projects.push_back(std::make_shared<const Project>(p));
        return snapshot;
    }
    static std::string projectIn(const fs::path& file) {
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::optional<AppState> state = decodeJsonText<AppState>(text);
        return state && !state->projects.empty() ? state->projects.front().name : "";
    }

    ManualClock clock{1'700'000'000'000};
    test::TempDir temp;
};

// The place the question names and a signal writes to is the first folder that takes a file,
// in one order: the data folder, the state folder, the cache folder, the temporary folder.
TEST_F(UnsavedStateTest, ThePlaceIsTheFirstFolderThatCanBeWritten) {
    struct Case {
        const char* name;
        std::vector<const char*> refused;
        const char* expected;
    };
    const Case cases[] = {
        {"all writable", {}, "data"},
        {"data refused", {"data"}, "state"},
        {"data and state refused", {"data", "state"}, "cache"},
        {"only the temporary folder", {"data", "state", "cache"}, "tmp"},
        {"none: the data folder still named", {"data", "state", "cache", "tmp"}, "data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp.path() / "x");
        KeepFolders where = folders();
        const fs::path root = temp.path() / "x";
        where.data = root / "data";
        for (fs::path& folder : where.fallbacks) {
            folder = root / folder.filename();
        }
        fs::create_directories(where.data);
        for (const char* refused : c.refused) {
            fs::remove_all(root / refused);
            refuse(root / refused);
        }
        const fs::path place = placeForUnsavedState(where, 1000);
        EXPECT_EQ(place.parent_path(), root / c.expected);
        EXPECT_TRUE(place.filename().string().starts_with(kUnsavedStateStem));
        EXPECT_FALSE(fs::exists(place)) << "only named";
    }
}

// A fallback folder that is not this user's own alone (others may write it, or it is a link to
// somewhere else) is never written into: a shared temporary folder could hand over another's.
TEST_F(UnsavedStateTest, AFallbackFolderOthersCanWriteIsPassedOver) {
    const KeepFolders where = folders();
    refuse(where.data);
    fs::create_directories(where.fallbacks[0]);
    ::chmod(where.fallbacks[0].c_str(), 0777);
    fs::create_directories(temp.path() / "elsewhere");
    fs::create_symlink(temp.path() / "elsewhere", where.fallbacks[1]);
    const fs::path place = placeForUnsavedState(where, 1000);
    EXPECT_EQ(place.parent_path(), where.fallbacks[2]);
    const UnsavedStateKept kept = keepUnsavedState(snapshotWith("Mine"), place, where);
    ASSERT_TRUE(kept.file);
    EXPECT_EQ(kept.file->parent_path(), where.fallbacks[2]);
    EXPECT_TRUE(fs::is_empty(temp.path() / "elsewhere"));
    EXPECT_TRUE(fs::is_empty(where.fallbacks[0]));
}

// The named folder refuses when the state is written (it filled since the question): the state
// goes to the next folder that takes it; when none does, every place is named in the error,
// and a note left where one can be written lets the next start say the changes were lost.
TEST_F(UnsavedStateTest, AStateTheNamedFolderRefusesGoesToTheNextAndElseIsNotedAsLost) {
    const KeepFolders where = folders();
    fs::create_directories(where.data);
    const fs::path named = placeForUnsavedState(where, 1000);
    ASSERT_EQ(named.parent_path(), where.data);
    fs::remove_all(where.data);
    refuse(where.data);
    refuse(where.fallbacks[0]);
    const UnsavedStateKept kept = keepUnsavedState(snapshotWith("Mine"), named, where);
    ASSERT_TRUE(kept.file);
    EXPECT_EQ(kept.file->parent_path(), where.fallbacks[1]);
    EXPECT_EQ(projectIn(*kept.file), "Mine");

    for (const fs::path& folder : where.fallbacks) {
        fs::remove_all(folder);
        refuse(folder);
    }
    const UnsavedStateKept nowhere = keepUnsavedState(snapshotWith("Mine"), named, where);
    EXPECT_FALSE(nowhere.file);
    for (const fs::path& folder : where.fallbacks) {
        EXPECT_NE(nowhere.error.find(folder.string()), std::string::npos) << nowhere.error;
    }
    EXPECT_FALSE(noteUnsavedStateLost(where, nowhere.error)) << "no folder takes even a note";
    fs::remove(where.fallbacks[2]);
    const std::optional<fs::path> note = noteUnsavedStateLost(where, nowhere.error);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->parent_path(), where.fallbacks[2]);
    const KeptStates found = findKeptStates(where);
    EXPECT_TRUE(found.kept.empty());
    EXPECT_EQ(found.lost, std::vector<fs::path>{*note});
}

// A start finds the kept states of every folder, newest first, and nothing else: not a write
// cut short, not another kind of kept file, not a folder that is not this user's own.
TEST_F(UnsavedStateTest, AStartFindsTheKeptStatesOfEveryFolderNewestFirst) {
    const KeepFolders where = folders();
    fs::create_directories(where.data);
    const fs::path older = freshKeepFile(where.data, kUnsavedStateStem);
    ASSERT_TRUE(keepUnsavedState(snapshotWith("Older"), older, where).file);
    clock.advance(60'000);
    fs::create_directories(where.fallbacks[1]);
    const UnsavedStateKept newer = keepUnsavedState(
        snapshotWith("Newer"), freshKeepFile(where.fallbacks[1], kUnsavedStateStem), where);
    ASSERT_TRUE(newer.file);
    fs::last_write_time(older, fs::last_write_time(*newer.file) - std::chrono::minutes(1));
    std::ofstream(where.data / "state-unsaved-5.json.pelkor-tmp-Qx81aZ") << "{";
    std::ofstream(where.data / "projects-set-aside-5.json") << "{}";
    fs::create_directories(where.fallbacks[2]);
    ::chmod(where.fallbacks[2].c_str(), 0777);
    std::ofstream(where.fallbacks[2] / "state-unsaved-9.json") << "{}";

    const KeptStates found = findKeptStates(where);
    EXPECT_EQ(found.kept, (std::vector<fs::path>{*newer.file, older}));
    EXPECT_TRUE(found.lost.empty());
    EXPECT_TRUE(isKeptStateInFallback(*newer.file, where));
    EXPECT_FALSE(isKeptStateInFallback(where.fallbacks[2] / "state-unsaved-9.json", where));
    EXPECT_FALSE(isKeptStateInFallback(temp.path() / "state-unsaved-1.json", where));
}

std::uint32_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Every file that keeps a state aside is written for its user alone, and a fallback folder an
// earlier version made readable by all is closed when a state goes into it or a start reads it:
// another user of the computer reads none of them.
TEST_F(UnsavedStateTest, KeptStatesAreReadableByTheirUserAlone) {
    ::chmod(temp.path().c_str(), 0755);  // others pass through, as through /var/tmp
    const KeepFolders where = folders();
    fs::create_directories(where.data);
    ::chmod(where.data.c_str(), 0755);
    // As an earlier version left them: folders all may enter, one holding a state all may read.
    for (const fs::path& folder : where.fallbacks) {
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0755);
    }
    const fs::path old = where.fallbacks[1] / "state-unsaved-1.json";
    std::ofstream(old) << "{}";
    ::chmod(old.c_str(), 0644);

    struct Case {
        const char* name;
        std::function<std::optional<fs::path>()> keep;
        std::uint32_t fileMode;
    };
    const Case cases[] = {
        {"a state in the data folder",
         [&] {
             return keepUnsavedState(snapshotWith("Mine"),
                                     freshKeepFile(where.data, kUnsavedStateStem), where)
                 .file;
         },
         0600},
        {"a state in a fallback folder",
         [&] {
             return keepUnsavedState(snapshotWith("Mine"),
                                     freshKeepFile(where.fallbacks[0], kUnsavedStateStem), where)
                 .file;
         },
         0600},
        {"a note of a state lost", [&] { return noteUnsavedStateLost(where, "no room"); }, 0600},
        {"projects set aside",
         [&]() -> std::optional<fs::path> {
             return writeKeptFile(where.data, "projects-set-aside-",
                                  [](const FilePieceWriter& write) { write("{\"projects\":[]}"); });
         },
         0600},
        {"an earlier version's state, found at start",
         [&]() -> std::optional<fs::path> {
             const KeptStates found = findKeptStates(where);
             EXPECT_NE(std::find(found.kept.begin(), found.kept.end(), old), found.kept.end());
             return old;
         },
         0644},
    };
    std::vector<fs::path> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<fs::path> file = c.keep();
        ASSERT_TRUE(file);
        EXPECT_EQ(modeOf(*file), c.fileMode);
        if (file->parent_path() != where.data) {
            EXPECT_EQ(modeOf(file->parent_path()), 0700u) << "the folder is closed to others";
        }
        kept.push_back(*file);
    }
    // Under root the check runs as the user "nobody"; run as anyone else it would be this user.
    if (::geteuid() != 0) {
        return;
    }
    const std::string read = test::checkAsOtherUser([&kept] {
        std::string problems;
        for (const fs::path& file : kept) {
            if (std::ifstream(file).is_open()) {
                problems += "read " + file.string() + "; ";
            }
        }
        return problems;
    });
    EXPECT_EQ(read, "");
}

}  // namespace
}  // namespace pelkor
