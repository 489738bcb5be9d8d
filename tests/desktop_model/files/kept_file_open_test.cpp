// kept_file_open_test.cpp - Opening the files start-up kept aside: what fits comes back, newest
// first, and the rest stay kept in a file that opens the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/files/backup_file.h"
#include "app/files/kept_file.h"
#include "app/import/import_blob.h"
#include "app/large_state.h"
#include "app/store/state_size.h"
#include "app/store/state_snapshot.h"
#include "app/store/stored_state.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/files/mac_file_texts.h"
#include "desktop_model/workspace_fixture.h"
#include "model/text/json_record.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pelkor {
namespace {

namespace fs = std::filesystem;

// Project "p<i>", updated at 1000 + i: the higher the number, the newer.
Project numbered(int i) {
    Project p = test::projectNamed("p" + std::to_string(i), 1000 + i);
    p.id = "proj_P" + std::to_string(i);
    return p;
}

// The text of a stored state of the projects p0..p<count-1>, each about `bytesEach` bytes (a
// program of 1000-character lines), written straight as text: a state of hundreds of megabytes
// in about a second.
std::string bigStateText(int count, std::size_t bytesEach) {
    const std::string empty = *encodeJsonText(AppState());
    const std::size_t at = empty.find("\"projects\":[]");
    EXPECT_NE(at, std::string::npos);
    std::string text = empty.substr(0, at) + "\"projects\":[";
    text.reserve(static_cast<std::size_t>(count) * (bytesEach + 1000));
    // One project encoded, its id, name and update time filled in per copy.
    Project p = numbered(0);
    p.id = "@ID@";
    p.name = "@NAME@";
    p.updatedAt = 123456789;
    p.importedGcode = std::vector<std::string>(bytesEach / 1003, std::string(1000, 'X'));
    const std::string one = *encodeJsonText(p);
    for (int i = 0; i < count; ++i) {
        const Project named = numbered(i);
        std::string copy = one;
        copy.replace(copy.find("@ID@"), 4, named.id);
        copy.replace(copy.find("@NAME@"), 6, named.name);
        copy.replace(copy.find("123456789"), 9, std::to_string(1000 + i));
        text += (i > 0 ? "," : "") + copy;
    }
    return text + "]" + empty.substr(at + 13);
}

class KeptFileOpenTest : public test::WorkspaceTest {
  protected:
    ~KeptFileOpenTest() override { file.reset(); }

    void openStore() {
        // The store in use goes first; nothing may refer to it then.
        file.reset();
        if (ws) {
            ws->setStore(nullptr);
        }
        open();
        makeWorkspace().setStore(store.get());
        file = std::make_unique<MacFile>(executor, kv, dataDir() / "imports");
        file->setWorkspace(ws.get());
        file->setTestMode(true);
    }
    // A start over a stored state of the projects p0..p<count-1>.
    void startWith(int count) {
        AppState state;
        state.settings.language = "en";
        for (int i = 0; i < count; ++i) {
            state.projects.push_back(numbered(i));
        }
        storeState(state);
        openStore();
    }
    // Opens `kept` as File › Open does and lets every step end; the file the alert names when
    // some are still kept.
    std::optional<fs::path> openKept(const fs::path& kept) {
        file->clearProblem();
        file->openFile(kept, true);
        // A guard against a hang, not a bound: 300 MB take minutes on a loaded machine.
        EXPECT_TRUE(executor.runUntil(
            [this] {
                executor.runReady();
                return !file->busy();
            },
            std::chrono::minutes(10)));
        executor.runReady();
        if (!file->problem()) {
            return std::nullopt;
        }
        // The line after "… still kept unchanged in:".
        const std::string& message = file->problem()->message;
        const std::size_t start = message.find(":\n") + 2;
        return fs::path(message.substr(start, message.find('\n', start) - start));
    }
    void deleteOldest(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            store->deleteProject(store->projects().back()->id);
        }
    }
    std::set<std::string> names() const {
        std::set<std::string> found;
        for (const SharedProject& p : store->projects()) {
            found.insert(p->name);
        }
        return found;
    }
    static std::set<std::string> range(int from, int to) {
        std::set<std::string> out;
        for (int i = from; i < to; ++i) {
            out.insert("p" + std::to_string(i));
        }
        return out;
    }
    static bool includes(const std::set<std::string>& all, const std::set<std::string>& part) {
        return std::includes(all.begin(), all.end(), part.begin(), part.end());
    }

    // A library of p0..p4, p0 in "Coasters", replaced by an older backup of itself: the same
    // ids under the names "old p0".."old p4", and no Coasters. The copy of the library the
    // Replace kept, whose projects' ids the library now holds.
    fs::path replacedByItsOlderBackup() {
        AppState library;
        library.settings.language = "en";
        ProjectCategory coasters;
        coasters.id = "cat_coasters";
        coasters.name = "Coasters";
        coasters.color = "#AA5500";
        coasters.sortOrder = 1;
        library.categories = {ProjectCategory::builtInDefault(), coasters};
        for (int i = 0; i < 5; ++i) {
            library.projects.push_back(numbered(i));
        }
        library.projects[0].categoryId = coasters.id;
        storeState(library);
        openStore();
        AppState backup;
        backup.settings.language = "en";
        for (int i = 0; i < 5; ++i) {
            Project older = numbered(i);
            older.name = "old p" + std::to_string(i);
            older.updatedAt = i;
            backup.projects.push_back(std::move(older));
        }
        EXPECT_FALSE(store->importFile(
            ImportBlob{.name = "b.json", .ext = "json", .data = *encodeJsonText(backup)}, false));
        store->answerBackupToReplace(true);
        EXPECT_TRUE(executor.runUntil([this] { return names().contains("old p0"); }));
        return dataDir() / "library-replaced-1700000000000.json";
    }
    // Each project of the replaced library is back once beside the backup's, p0 in Coasters,
    // which came back with it (when the file still holds its categories).
    void expectEachBackOnceInItsCategory(bool categoriesKept = true) {
        EXPECT_EQ(store->projects().size(), 10u);
        std::set<std::string> all = range(0, 5);
        for (int i = 0; i < 5; ++i) {
            all.insert("old p" + std::to_string(i));
        }
        EXPECT_EQ(names(), all);
        std::vector<std::string> coasters;
        for (const ProjectCategory& c : store->state().categories) {
            if (c.name == "Coasters") {
                coasters.push_back(c.id);
            }
        }
        ASSERT_EQ(coasters.size(), categoriesKept ? 1u : 0u);
        for (const SharedProject& p : store->projects()) {
            EXPECT_EQ(p->categoryId != kDefaultCategoryId, categoriesKept && p->name == "p0")
                << p->name;
        }
    }

    // Opens `kept` and then starts again as a kill between the library's save and the file's
    // rewrite leaves it: the library that took the projects, and the file as it was.
    void openKilledBeforeTheRewrite(const fs::path& kept) {
        const std::string asItWas = readFileLimited(kept, std::uint64_t{1} << 24);
        openKept(kept);
        // Virtual time has stood still: what is stored is the library's save of the opening.
        const std::optional<KvBytes> savedAtTheKill = kv.getBytes(kAppStateKey);
        ASSERT_TRUE(savedAtTheKill);
        file.reset();
        ws->setStore(nullptr);
        store.reset();  // a store that goes writes what it has: the kill wrote nothing more
        executor.runReady();
        kv.setBytes(kAppStateKey, *savedAtTheKill);
        writeFileAtomically(kept, asItWas);
        openStore();
    }

    std::unique_ptr<MacFile> file;
};

// 250 projects at start: the library keeps the newest 200, the 50 oldest go to a kept file.
TEST_F(KeptFileOpenTest, ProjectsPastTheLimitComeBackAsRoomIsMade) {
    startWith(250);
    ASSERT_TRUE(store->projectsSetAside());
    const fs::path first = store->projectsSetAside()->file;
    ASSERT_EQ(store->projects().size(), 200u);

    // The library is full: nothing comes back, the file itself still keeps all 50.
    EXPECT_EQ(openKept(first), first);
    EXPECT_EQ(store->projects().size(), 200u);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 50.");
    EXPECT_EQ(file->problem()->message,
              "The rest are still kept unchanged in:\n" + first.string() +
                  "\nMake room in the library by deleting projects under Window › Mobile UI › "
                  "Home (a project's menu), then open that file with File › Open.");

    // The user deletes 10: the 10 newest of the kept come back, 40 stay kept in a new file.
    deleteOldest(10);
    const std::optional<fs::path> rest = openKept(first);
    ASSERT_TRUE(rest);
    EXPECT_NE(*rest, first);
    EXPECT_TRUE(isKeptFile(*rest, dataDir()));
    EXPECT_EQ(store->projects().size(), 200u);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 10. Still kept: 40.");
    EXPECT_TRUE(includes(names(), range(40, 50)));
    EXPECT_FALSE(names().contains("p39"));
    EXPECT_EQ(store->activeProject()->name, "p49") << "the newest brought back is opened";
    finishSaves();
    EXPECT_EQ(storedState()->projects.size(), 200u);

    // The first file went once the library and the new file held what it kept: opened again,
    // it cannot bring back a second copy of a project edited since.
    EXPECT_FALSE(fs::exists(first));
    ASSERT_TRUE(store->updateProject(*store->project("proj_P45")));
    deleteOldest(5);
    openKept(first);
    ASSERT_TRUE(file->problem());
    EXPECT_EQ(file->problem()->message, notFoundText());
    EXPECT_EQ(store->projects().size(), 195u);

    // The new file opens the same way later, and goes too once all are back.
    deleteOldest(35);
    EXPECT_EQ(openKept(*rest), std::nullopt);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 40. Still kept: 0.");
    EXPECT_TRUE(includes(names(), range(0, 50)));
    EXPECT_EQ(store->projects().size(), 200u);
    EXPECT_FALSE(fs::exists(*rest));
    finishSaves();
    EXPECT_EQ(storedState()->projects.size(), 200u);
}

// Projects come back into a library near the limit the start reads, from a kept file or a file
// of projects opened by File › Open: the worker that read them measured them, and the store takes
// those sizes with the insert. It measures none of them, though their counts bound them past the
// limit, and knows the state's size exactly, for a project whose category is gone and one given a
// new id as well.
TEST_F(KeptFileOpenTest, ProjectsOpenedNearTheLimitComeWithTheSizesTheirReaderMeasured) {
    AppState incoming = test::largeState({.projects = 8, .polylines = 60, .points = 40});
    for (Project& p : incoming.projects) {
        p.id = "proj_K" + p.id;
    }
    incoming.projects[2].categoryId = "cat_gone";
    incoming.projects[5].id = "proj_P3";  // the library's p3, updated at another time
    const std::string list = "{\"projects\":" + *encodeJsonText(incoming.projects) + "}";
    ProjectList shared;
    for (const Project& p : incoming.projects) {
        shared.push_back(std::make_shared<const Project>(p));
    }
    const std::uint64_t counted = StateSizes().bound(shared);
    constexpr std::uint64_t kSlack = 64 << 10;
    constexpr std::uint64_t kKeptMargin = 1 << 20;  // what a kept file's opening leaves free
    ASSERT_GT(counted, list.size() + kKeptMargin + kSlack) << "the counts alone pass the limit";

    const std::vector<fs::path> files = {dataDir() / "projects-set-aside-9.json",
                                         temp.path() / "projects to open.json"};
    for (const fs::path& opened : files) {
        SCOPED_TRACE(opened.filename().string());
        if (store) {
            finishSaves();  // else the store going would save its library over the next one
        }
        maxStateBytes = 0;
        startWith(20);
        fs::create_directories(opened.parent_path());
        writeFileAtomically(opened, list);
        maxStateBytes = store->stateBytes() + kKeptMargin + list.size() + kSlack;
        openStore();
        const std::uint64_t measured = store->projectsMeasuredHere();

        openKept(opened);
        EXPECT_EQ(store->projects().size(), 28u);
        EXPECT_TRUE(names().contains("Project 2"));
        EXPECT_EQ(store->projectsMeasuredHere(), measured) << "the store measured what came in";
        EXPECT_EQ(store->stateBytes(), encodeSnapshot(store->snapshot())->size());
    }
}

// A kept list whose projects fit the room by their text but not once decoded (every member a
// text leaves out comes back with its default): the library refuses them, they are told as
// still kept, with the store's reason, and stay in the file, which brings them back once there
// is room.
TEST_F(KeptFileOpenTest, ProjectsTheLibraryRefusesStayKept) {
    startWith(2);
    std::string list = "{\"projects\":[";
    for (int p = 0; p < 2; ++p) {
        list += std::string(p > 0 ? "," : "") + "{\"id\":\"proj_K" + std::to_string(p) +
                "\",\"name\":\"k" + std::to_string(p) +
                "\",\"updatedAt\":" + std::to_string(5 + p) + ",\"elements\":[";
        for (int e = 0; e < 4000; ++e) {
            list += std::string(e > 0 ? "," : "") + "{\"type\":\"rect\"}";
        }
        list += "]}";
    }
    list += "]}";
    const fs::path kept = dataDir() / "projects-set-aside-1.json";
    fs::create_directories(dataDir());
    writeFileAtomically(kept, list);
    // Room for the text with the margin a kept open keeps, not for the projects decoded.
    maxStateBytes = store->stateBytes() + (std::uint64_t{1} << 20) + list.size() * 2;
    openStore();
    const std::string active = store->activeProject()->id;

    EXPECT_EQ(openKept(kept), kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 2.");
    ASSERT_TRUE(file->problem());
    EXPECT_TRUE(file->problem()->message.starts_with("Not added: your projects would take "))
        << file->problem()->message;
    EXPECT_NE(file->problem()->message.find(kept.string()), std::string::npos);
    EXPECT_EQ(names(), (std::set<std::string>{"p0", "p1"}));
    EXPECT_EQ(store->activeProject()->id, active) << "nothing that was not placed is opened";
    EXPECT_TRUE(fs::exists(kept));

    maxStateBytes = 0;
    openStore();
    EXPECT_EQ(openKept(kept), std::nullopt);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 2. Still kept: 0.");
    EXPECT_EQ(names(), (std::set<std::string>{"p0", "p1", "k0", "k1"}));
    EXPECT_FALSE(fs::exists(kept));
}

// Pictures of kept projects that cannot come back are counted and told as File › Open tells
// them.
TEST_F(KeptFileOpenTest, PicturesLeftOutOfKeptProjectsAreCountedAndTold) {
    startWith(2);
    Project p = numbered(7);
    DesignElement unreadable;
    unreadable.type = "image";
    unreadable.src = "data:image/png;base64,AAAA";
    DesignElement outside;
    outside.type = "image";
    outside.src = (temp.path() / "elsewhere.png").string();
    p.elements = {unreadable, outside};
    const fs::path kept = dataDir() / "projects-set-aside-2.json";
    fs::create_directories(dataDir());
    writeFileAtomically(kept, "{\"projects\":" + *encodeJsonText(std::vector<Project>{p}) + "}");

    openKept(kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 1. Still kept: 0.");
    ASSERT_TRUE(file->problem());
    EXPECT_EQ(file->problem()->title,
              "Projects brought back from the kept file: 1. Still kept: 0.");
    EXPECT_EQ(file->problem()->message,
              "2 pictures were left out (too large: 0, unreadable: 1, outside the app's picture "
              "folder: 1).");
    EXPECT_TRUE(names().contains("p7"));
}

// A file the program kept of projects alone, opened twice at once (File › Open, then Open Recent
// before the first has ended): its projects come back once, and it goes.
TEST_F(KeptFileOpenTest, AFileOfProjectsOpenedTwiceAtOnceBringsThemBackOnceAndGoes) {
    startWith(2);
    const fs::path kept = dataDir() / "projects-set-aside-3.json";
    fs::create_directories(dataDir());
    writeFileAtomically(
        kept,
        "{\"projects\":" + *encodeJsonText(std::vector<Project>{numbered(7), numbered(8)}) + "}");
    file->openFile(kept, true);
    file->openFile(kept, true);
    ASSERT_TRUE(executor.runUntil([this] {
        executor.runReady();
        return !file->busy();
    }));
    EXPECT_EQ(store->projects().size(), 4u);
    EXPECT_EQ(names(), (std::set<std::string>{"p0", "p1", "p7", "p8"}));
    EXPECT_FALSE(fs::exists(kept));
    finishSaves();
    EXPECT_EQ(storedState()->projects.size(), 4u);
}

// The copy of the library a backup's Replace keeps is a whole state. Opened, its projects come
// back as far as the library has room, and the file stays with everything else it held (a
// category, a paired machine, a material preset, the settings), written again without the
// projects that came back; it still imports whole as a backup, and the notice says what that
// does to the library. Opened again, nothing comes back
// twice, not even a project edited since, and the file never goes.
TEST_F(KeptFileOpenTest, AWholeKeptLibraryBringsBackItsProjectsAndKeepsTheRest) {
    AppState library;
    library.settings.language = "en";
    library.settings.wifiHost = "10.0.0.7";
    ProjectCategory gifts;
    gifts.id = "cat_gifts";
    gifts.name = "Gifts";
    gifts.sortOrder = 1;
    library.categories = {ProjectCategory::builtInDefault(), gifts};
    BoundDevice machine;
    machine.id = "dev_bench";
    machine.name = "Bench laser";
    machine.mac = "AA:BB:CC:DD:EE:FF";
    library.boundDevices = {machine};
    library.activeDeviceId = machine.id;
    library.activePresetId = "slate-5mm";
    for (int i = 0; i < 3; ++i) {
        library.projects.push_back(numbered(i));
    }
    library.projects[0].categoryId = gifts.id;
    storeState(library);
    openStore();

    // A backup of 198 projects replaces it: the library has room for 2 more.
    AppState backup;
    backup.settings.language = "en";
    for (int i = 0; i < 198; ++i) {
        Project b = test::projectNamed("b" + std::to_string(i), i);
        b.id = "proj_B" + std::to_string(i);
        backup.projects.push_back(std::move(b));
    }
    EXPECT_FALSE(store->importFile(
        ImportBlob{.name = "b.json", .ext = "json", .data = *encodeJsonText(backup)}, false));
    store->answerBackupToReplace(true);
    ASSERT_TRUE(executor.runUntil([this] { return store->projects().size() == 198u; }));
    const fs::path kept = dataDir() / "library-replaced-1700000000000.json";
    const auto keptState = [&kept] {
        return decodeJsonText<AppState>(readFileLimited(kept, std::uint64_t{1} << 24));
    };
    const std::optional<AppState> before = keptState();
    ASSERT_TRUE(before);
    ASSERT_EQ(before->projects.size(), 3u);
    const auto expectTheRestAsItWas = [&](const std::vector<std::string>& stillIn) {
        const std::optional<AppState> now = keptState();
        ASSERT_TRUE(now);
        std::vector<std::string> names;
        for (const Project& p : now->projects) {
            names.push_back(p.name);
        }
        EXPECT_EQ(names, stillIn);
        AppState rest = *now;
        AppState was = *before;
        rest.projects.clear();
        was.projects.clear();
        EXPECT_EQ(rest, was) << "all else as it was";
    };
    const std::string restText =
        "Everything else it holds (settings, categories, machines, material preset, messages, "
        "job history) stays in:\n" +
        kept.string() +
        "\nImported whole as a backup (Window › Mobile UI › Home › Import), it replaces your "
        "library's projects and settings with those it holds; your library is first kept in a "
        "new file.";

    // The newest two come back; the oldest stays in the file itself, beside the rest.
    EXPECT_EQ(openKept(kept), kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 2. Still kept: 1.");
    EXPECT_EQ(file->problem()->message, keptFileRestText(kept.string()) + "\n" + restText);
    EXPECT_TRUE(includes(names(), {"p1", "p2"}));
    EXPECT_FALSE(names().contains("p0"));
    expectTheRestAsItWas({"p0"});
    for (const auto& entry : fs::directory_iterator(dataDir())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("projects-set-aside-"))
            << "the file itself keeps what did not fit";
    }

    // Edited since, and the library full: nothing comes back, nothing twice.
    ASSERT_TRUE(store->updateProject(*store->project("proj_P2")));
    EXPECT_EQ(openKept(kept), kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 1.");
    EXPECT_EQ(store->projects().size(), 200u);
    expectTheRestAsItWas({"p0"});

    // Room for the last: it comes back, and the file keeps all else; holding no project, it is
    // no longer offered as a library to replace the user's with.
    deleteOldest(1);
    EXPECT_EQ(openKept(kept), kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 1. Still kept: 0.");
    EXPECT_EQ(file->problem()->message, wholeKeptText(kept.string(), false));
    EXPECT_TRUE(includes(names(), {"p0", "p1", "p2"}));
    expectTheRestAsItWas({});
    const BackupContents asBackup = readBackup(readFileLimited(kept, kMaxBackupBytes));
    ASSERT_EQ(asBackup.kind, BackupContents::Kind::ReplaceState);
    EXPECT_EQ(asBackup.state.boundDevices, library.boundDevices);
    EXPECT_EQ(asBackup.state.categories, before->categories);
    EXPECT_EQ(asBackup.state.categories.size(), 2u);
    EXPECT_EQ(asBackup.state.activePresetId, "slate-5mm");
    EXPECT_EQ(asBackup.state.settings.wifiHost, "10.0.0.7");

    // Opened once more: nothing comes back twice, and the file stays.
    EXPECT_EQ(openKept(kept), kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 0.");
    EXPECT_EQ(store->projects().size(), 200u);
    EXPECT_TRUE(fs::exists(kept));
    finishSaves();
    EXPECT_EQ(storedState()->projects.size(), 200u);
}

// The alert after a whole kept state opens advises Import only where Import then takes the file
// whole, and asks before it replaces the library: told from what the opening read, for the file
// as it was written again. The library has room for one project: the newest comes back.
TEST_F(KeptFileOpenTest, TheAlertAdvisesImportOnlyWhereImportTakesTheFileWhole) {
    const auto project = [](int i, std::size_t programBytes = 0) {
        Project p = numbered(300 + i);  // none of the library's
        if (programBytes > 0) {
            p.importedGcode = std::vector<std::string>(programBytes >> 19,
                                                       std::string(std::size_t{1} << 19, 'G'));
        }
        return p;
    };
    const auto stateOf = [](std::vector<Project> projects) {
        AppState state;
        state.settings.language = "en";
        state.settings.wifiHost = "10.0.0.7";
        ProjectCategory gifts;
        gifts.id = "cat_gifts";
        gifts.name = "Gifts";
        gifts.sortOrder = 1;
        state.categories = {ProjectCategory::builtInDefault(), gifts};
        state.projects = std::move(projects);
        return state;
    };
    // A project an older version wrote: a project file's reader takes it, a state's does not.
    const std::string loose = R"({"id":"proj_LOOSE","name":"Loose","updatedAt":1})";
    struct Case {
        const char* name;
        std::string text;
        bool inStateFolder;
        int stillKept;
        bool imports;
    };
    const std::string reads = *encodeJsonText(stateOf({project(2), project(1)}));
    std::string looseStays = *encodeJsonText(stateOf({project(2)}));
    looseStays.insert(looseStays.find("\"projects\":[") + 12, loose + ",");
    std::string settingsUnread = reads;
    settingsUnread.replace(settingsUnread.find("\"unit\":\"mm\""), 11, "\"unit\":5");
    AppState noCategories = stateOf({project(2)});
    noCategories.categories.clear();
    const Case cases[] = {
        {"what stays reads", reads, false, 1, true},
        {"a project that stays reads only as a project file's", looseStays, false, 1, false},
        {"its settings do not read", settingsUnread, false, 1, false},
        {"all came back and it has no categories", *encodeJsonText(noCategories), false, 0, false},
        {"9.4 MB stay in the state folder",
         *encodeJsonText(stateOf({project(2), project(1, 9 << 19), project(0, 9 << 19)})), true, 2,
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(199);
        const fs::path folder = c.inStateFolder ? keepFolders().front() : dataDir();
        fs::create_directories(dataDir());
        ASSERT_TRUE(!c.inStateFolder || makeOwnFolder(folder));
        const fs::path kept = folder / ("state-unsaved-" + std::to_string(++n) + ".json");
        writeFileAtomically(kept, c.text);

        openKept(kept);
        EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 1. Still kept: " +
                                      std::to_string(c.stillKept) + ".");
        ASSERT_TRUE(file->problem());
        const std::string& message = file->problem()->message;
        EXPECT_TRUE(message.ends_with(wholeKeptText(kept.string(), c.imports))) << message;

        std::optional<bool> imported;
        store->importPickedFile(kept, false, [&imported](bool ok) { imported = ok; });
        ASSERT_TRUE(executor.runUntil([&] { return imported.has_value(); }));
        EXPECT_EQ(store->backupToReplace().has_value(), c.imports) << store->flash().value_or("");
        store->answerBackupToReplace(false);
        finishSaves();
    }
}

// A kept library whose projects' ids the library holds again comes back under new ids. Opened
// twice at once (File › Open, then Open Recent before the first has ended), each project comes
// back once, into its own category, and the second opening waits for the first.
TEST_F(KeptFileOpenTest, AKeptLibraryOpenedTwiceAtOnceBringsEachProjectBackOnceInItsCategory) {
    const fs::path kept = replacedByItsOlderBackup();
    std::vector<bool> outcomes;
    file->openFile(kept, true, [&outcomes](bool opened) { outcomes.push_back(opened); });
    file->openFile(kept, true, [&outcomes](bool opened) { outcomes.push_back(opened); });
    ASSERT_TRUE(executor.runUntil([this] {
        executor.runReady();
        return !file->busy();
    }));
    expectEachBackOnceInItsCategory();
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
    finishSaves();
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->projects.size(), 10u);
}

// A kill between the library's save and the file's rewrite: the next start finds the library
// that took the projects and the file as it was. Opened again, nothing comes back twice, not
// even a project edited since, and the file is written again without them.
TEST_F(KeptFileOpenTest, AKeptLibraryWhoseRewriteDidNotLandBringsNothingBackTwice) {
    const fs::path kept = replacedByItsOlderBackup();
    openKilledBeforeTheRewrite(kept);
    expectEachBackOnceInItsCategory();
    ASSERT_TRUE(store->updateProject(*store->projects().front()));

    openKept(kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 0.");
    expectEachBackOnceInItsCategory();
    const std::optional<AppState> rewritten =
        decodeJsonText<AppState>(readFileLimited(kept, std::uint64_t{1} << 24));
    ASSERT_TRUE(rewritten);
    EXPECT_TRUE(rewritten->projects.empty());
}

// After a rewrite that did not land, the user deletes a project that came back: its record no
// longer counts, so opening the file brings it back rather than writing the file again without
// its last copy. The records of projects the library let go are forgotten.
TEST_F(KeptFileOpenTest, AProjectDeletedAfterItCameBackComesBackAgain) {
    const fs::path kept = replacedByItsOlderBackup();
    openKilledBeforeTheRewrite(kept);
    expectEachBackOnceInItsCategory();
    const std::size_t records = store->state().keptBack.size();
    ASSERT_EQ(records, 5u);
    std::string deleted;
    for (const SharedProject& p : store->projects()) {
        if (p->name == "p3") {
            deleted = p->id;
        }
    }
    ASSERT_FALSE(deleted.empty());
    store->deleteProject(deleted);
    ASSERT_FALSE(names().contains("p3"));

    openKept(kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 1. Still kept: 0.");
    expectEachBackOnceInItsCategory();
    EXPECT_EQ(store->state().keptBack.size(), records) << "p3's old record went, a new one came";
    finishSaves();
    ASSERT_TRUE(storedState());
    EXPECT_EQ(storedState()->projects.size(), 10u);
}

// A kept file is known by what it holds: a copy of it, or the file renamed after a rewrite that
// did not land, brings back none of what came back already.
TEST_F(KeptFileOpenTest, ACopiedOrRenamedKeptFileBringsNothingBackTwice) {
    const auto nextCase = [this] {
        finishSaves();
        for (const auto& entry : fs::directory_iterator(dataDir())) {
            if (entry.path().extension() == ".json") {
                fs::remove(entry.path());
            }
        }
    };
    {
        SCOPED_TRACE("a whole library, copied before it was opened");
        const fs::path kept = replacedByItsOlderBackup();
        const fs::path copy = dataDir() / "library-replaced-copy.json";
        fs::copy_file(kept, copy);
        openKept(kept);
        expectEachBackOnceInItsCategory();
        openKept(copy);
        EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 0.");
        expectEachBackOnceInItsCategory();
    }
    {
        SCOPED_TRACE("a whole library, renamed after a rewrite that did not land");
        nextCase();
        const fs::path kept = replacedByItsOlderBackup();
        openKilledBeforeTheRewrite(kept);
        const fs::path renamed = dataDir() / "my old library.json";
        fs::rename(kept, renamed);
        openKept(renamed);
        EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 0.");
        expectEachBackOnceInItsCategory();
    }
    {
        SCOPED_TRACE("a file of projects, copied before it was opened, one edited since");
        nextCase();
        startWith(2);
        const fs::path kept = dataDir() / "projects-set-aside-4.json";
        writeFileAtomically(
            kept, "{\"projects\":" +
                      *encodeJsonText(std::vector<Project>{numbered(7), numbered(8)}) + "}");
        const fs::path copy = dataDir() / "projects-set-aside-4 (copy).json";
        fs::copy_file(kept, copy);
        openKept(kept);
        EXPECT_EQ(names(), (std::set<std::string>{"p0", "p1", "p7", "p8"}));
        EXPECT_FALSE(fs::exists(kept));
        ASSERT_TRUE(store->updateProject(*store->project("proj_P7")));
        openKept(copy);
        EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 0.");
        EXPECT_EQ(store->projects().size(), 4u);
    }
}

// A kept library that cannot be written again (its list cut short): the notice says that it
// still holds the projects that came back, and opening it again brings none back twice.
TEST_F(KeptFileOpenTest, AKeptLibraryThatCannotBeWrittenAgainSaysSoAndBringsNothingBackTwice) {
    const fs::path kept = replacedByItsOlderBackup();
    std::string text = readFileLimited(kept, std::uint64_t{1} << 24);
    const std::size_t listEnd = text.find("],\"categories\":");
    ASSERT_NE(listEnd, std::string::npos);
    text.resize(listEnd);  // every project whole, the list never closed, the categories lost
    writeFileAtomically(kept, text);

    openKept(kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 5. Still kept: 0.");
    expectEachBackOnceInItsCategory(false);
    ASSERT_TRUE(file->problem());
    EXPECT_EQ(file->problem()->message,
              "It still holds the projects that came back too: it could not be written again "
              "without them. Opening it again does not bring them back twice.\nits list of "
              "projects is cut short\n" +
                  wholeKeptText(kept.string(), false));
    finishSaves();

    openKept(kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 0.");
    expectEachBackOnceInItsCategory(false);
    EXPECT_EQ(readFileLimited(kept, std::uint64_t{1} << 24), text);
}

// A record the previous version wrote, which did not say which project the kept one became:
// after the project that came back under a new id is deleted, the file still brings it back,
// and the projects the records only likely name stay in the file.
TEST_F(KeptFileOpenTest, AnOlderRecordNeverTakesADeletedProjectOutOfTheFile) {
    const fs::path kept = replacedByItsOlderBackup();
    openKilledBeforeTheRewrite(kept);
    expectEachBackOnceInItsCategory();
    // The records as the previous version wrote them: no "libraryId".
    finishSaves();
    std::optional<JsonValue> stored = parseJsonText(*storedText());
    ASSERT_TRUE(stored);
    ASSERT_EQ((*stored)["keptBack"].size(), 5u);
    for (JsonValue& record : (*stored)["keptBack"]) {
        record.erase("libraryId");
    }
    const std::string olderText = stored->dump();
    kv.setBytes(kAppStateKey, KvBytes(olderText.begin(), olderText.end()));
    openStore();
    expectEachBackOnceInItsCategory();
    std::string deleted;
    for (const SharedProject& p : store->projects()) {
        if (p->name == "p3") {
            deleted = p->id;
        }
    }
    ASSERT_FALSE(deleted.empty());
    store->deleteProject(deleted);

    openKept(kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 1. Still kept: 0.");
    expectEachBackOnceInItsCategory();
    const std::optional<AppState> inFile =
        decodeJsonText<AppState>(readFileLimited(kept, std::uint64_t{1} << 24));
    ASSERT_TRUE(inFile);
    std::set<std::string> stillIn;
    for (const Project& p : inFile->projects) {
        stillIn.insert(p.name);
    }
    EXPECT_EQ(stillIn, (std::set<std::string>{"p0", "p1", "p2", "p4"}))
        << "p3 left once surely back; the others only likely are";

    openKept(kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 0. Still kept: 0.");
    expectEachBackOnceInItsCategory();
}

// The opening's save held, a project that is to leave the file deleted meanwhile, the save let
// go: the file still holds it (a whole state written again with it, a file of projects left as
// it was).
TEST_F(KeptFileOpenTest, AProjectDeletedWhileTheOpeningSavesStaysInTheFile) {
    struct Case {
        const char* name;
        bool whole;
    };
    for (const Case& c : {Case{"a whole library", true}, Case{"a file of projects", false}}) {
        SCOPED_TRACE(c.name);
        if (store) {
            finishSaves();
        }
        fs::path kept;
        if (c.whole) {
            kept = replacedByItsOlderBackup();
        } else {
            startWith(2);
            kept = dataDir() / "projects-set-aside-5.json";
            writeFileAtomically(
                kept, "{\"projects\":" +
                          *encodeJsonText(std::vector<Project>{numbered(7), numbered(8)}) + "}");
        }
        finishSaves();
        const std::string deletedName = c.whole ? "p3" : "p7";
        heldWrites.hold();
        const int writes = heldWrites.onWorkers();
        file->openFile(kept, true);
        ASSERT_TRUE(executor.runUntil([&] {
            executor.runReady();
            return heldWrites.onWorkers() > writes;
        }));
        std::string deleted;
        for (const SharedProject& p : store->projects()) {
            if (p->name == deletedName) {
                deleted = p->id;
            }
        }
        ASSERT_FALSE(deleted.empty()) << "it came back";
        store->deleteProject(deleted);
        heldWrites.release();
        ASSERT_TRUE(executor.runUntil([this] {
            executor.runReady();
            return !file->busy();
        }));
        EXPECT_FALSE(names().contains(deletedName));
        ASSERT_TRUE(fs::exists(kept));
        const std::optional<AppState> inFile =
            decodeJsonText<AppState>(readFileLimited(kept, std::uint64_t{1} << 24));
        ASSERT_TRUE(inFile);
        std::set<std::string> stillIn;
        for (const Project& p : inFile->projects) {
            stillIn.insert(p.name);
        }
        EXPECT_TRUE(stillIn.contains(deletedName));
        if (c.whole) {
            EXPECT_EQ(stillIn.size(), 1u) << "what is surely back left the file";
        }
    }
}

// A read-only data folder across starts: a kept state brought back a changed project under a
// new id, and the next end kept the whole state again, with that project and its record. Each
// kept state, or a copy of the second larger than a backup may be opened from outside the
// data folder, opened one after the other in either order, brings that version back once.
TEST_F(KeptFileOpenTest, TheSameVersionComesBackOnceFromEveryKeptStateThatHoldsIt) {
    startWith(2);
    finishSaves();
    const KvBytes libraryAtStart = *kv.getBytes(kAppStateKey);
    // The first end kept p1 changed: its id is the library's.
    AppState firstEnd;
    firstEnd.settings.language = "en";
    Project changed = numbered(1);
    changed.name = "p1 changed";
    changed.updatedAt = 2001;
    firstEnd.projects = {numbered(0), changed};
    const fs::path first = dataDir() / "state-unsaved-1.json";
    const std::string firstText = *encodeJsonText(firstEnd);
    fs::create_directories(dataDir());
    writeFileAtomically(first, firstText);
    openKept(first);
    ASSERT_TRUE(names().contains("p1 changed"));
    ASSERT_EQ(store->projects().size(), 3u);
    // The next end keeps the state it could not save: with the project under its new id.
    StateSnapshot secondEnd = store->snapshot();
    ASSERT_EQ(secondEnd.state.keptBack.size(), 1u);
    const std::string secondText = *encodeSnapshot(secondEnd);
    // The same, larger than a backup may be (a long console), copied outside the data folder.
    secondEnd.state.consoleLog.assign(9, std::string(1 << 20, 'c'));
    const std::string copyText = *encodeSnapshot(secondEnd);
    ASSERT_GT(copyText.size(), kMaxBackupBytes);

    struct Case {
        const char* name;
        bool copyOutside;
        bool secondFirst;
    };
    for (const Case& c : {Case{"in the data folder, first then second", false, false},
                          Case{"in the data folder, second then first", false, true},
                          Case{"a copy from outside, first then copy", true, false},
                          Case{"a copy from outside, copy then first", true, true}}) {
        SCOPED_TRACE(c.name);
        finishSaves();
        // A start over the library as it was, the first file as it was (never written again).
        kv.setBytes(kAppStateKey, libraryAtStart);
        writeFileAtomically(first, firstText);
        const fs::path second = c.copyOutside ? temp.path() / "outside" / "kept copy.json"
                                              : dataDir() / "state-unsaved-2.json";
        fs::create_directories(second.parent_path());
        writeFileAtomically(second, c.copyOutside ? copyText : secondText);
        openStore();
        ASSERT_EQ(store->projects().size(), 2u);

        for (const fs::path& opened : c.secondFirst ? std::vector<fs::path>{second, first}
                                                    : std::vector<fs::path>{first, second}) {
            file->clearProblem();
            file->openFile(opened, true);
            ASSERT_TRUE(executor.runUntil([this] {
                executor.runReady();
                return !file->busy();
            }));
        }
        EXPECT_EQ(names(), (std::set<std::string>{"p0", "p1", "p1 changed"}));
        EXPECT_EQ(store->projects().size(), 3u) << "the same version once";
    }
}

// A state start-up could not read, of 200 projects: the first-run library holds 2, so 198 come
// back at once and the last 2 once the first-run projects are gone.
TEST_F(KeptFileOpenTest, AnUnreadableStateOf200ProjectsComesBack) {
    AppState state;
    state.settings.language = "en";
    for (int i = 0; i < 200; ++i) {
        state.projects.push_back(numbered(i));
    }
    std::string json = *encodeJsonText(state);
    json.replace(json.find("\"homeProjectsView\""), 18, "\"homeView\"");  // a required key lost
    kv.setBytes(kAppStateKey, KvBytes(json.begin(), json.end()));
    openStore();
    ASSERT_TRUE(store->stateKeptAside());
    const fs::path kept = store->stateKeptAside()->keptIn;
    ASSERT_EQ(store->projects().size(), 2u);
    store->edit([](AppState& s) { s.settings.language = "en"; });

    const std::optional<fs::path> rest = openKept(kept);
    ASSERT_TRUE(rest);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 198. Still kept: 2.");
    EXPECT_TRUE(includes(names(), range(2, 200)));

    deleteOldest(2);  // the first-run projects, behind those that came back
    // The state's file keeps the rest of its library: the notice names it.
    EXPECT_EQ(openKept(*rest), kept);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: 2. Still kept: 0.");
    EXPECT_EQ(names(), range(0, 200));
    EXPECT_TRUE(fs::exists(kept));
}

// A state of 300 MB is set aside whole at start; opening it brings back the newest projects
// that fit the 256 MB the start reads, and keeps the rest.
TEST_F(KeptFileOpenTest, AStateTooLargeToStartWithComesBackAsFarAsItFits) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "300 MB take minutes under the thread sanitizer; the same workers open the "
                    "smaller kept files of the other tests";
#endif
    {
        const std::string text = bigStateText(150, 2 << 20);
        ASSERT_GT(text.size(), std::size_t{300'000'000});
        kv.setBytes(kAppStateKey, KvBytes(text.begin(), text.end()));
    }
    openStore();
    ASSERT_TRUE(store->stateKeptAside());
    ASSERT_GT(store->stateKeptAside()->tooLargeBytes, 0u);
    const fs::path kept = store->stateKeptAside()->keptIn;
    store->edit([](AppState& s) { s.settings.language = "en"; });

    const std::optional<fs::path> rest = openKept(kept);
    ASSERT_TRUE(rest);
    const std::size_t back = store->projects().size() - 2;
    EXPECT_GT(back, 100u);
    EXPECT_EQ(store->flash(), "Projects brought back from the kept file: " + std::to_string(back) +
                                  ". Still kept: " + std::to_string(150 - back) + ".");
    EXPECT_TRUE(includes(names(), range(150 - static_cast<int>(back), 150))) << "newest first";
    // A save of a quarter of a gigabyte takes minutes on a loaded machine; the bound guards
    // against a hang only.
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(
        executor.runUntil([this] { return !store->savePending(); }, std::chrono::minutes(10)));
    const std::uint64_t saved = kv.valueSize(kAppStateKey).value_or(0);
    EXPECT_GT(saved, std::uint64_t{200} << 20);
    EXPECT_LE(saved, kMaxStoredStateBytes) << "saved, and the next start reads it";
    EXPECT_GT(fs::file_size(*rest), (150 - back) * (std::uint64_t{2} << 20) * 99 / 100);
}

}  // namespace
}  // namespace pelkor
