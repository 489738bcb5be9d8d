// store_loading_test.cpp - Start-up: the first-run state, unreadable states kept aside, cleaning.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <system_error>

#include "app/files/project_file.h"
#include "app/store/stored_state.h"
#include "app/store/welcome_state.h"
#include "i18n/i18n.h"
#include "platform/files.h"
#include "platform/no_room_to_open.h"
#include "platform/page_limited_disk.h"
#include "platform/paths.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

using test::projectNamed;
using test::StoreTest;

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        files.push_back(entry.path());
    }
    return files;
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes a row as another program (or a damaged write) might have left it: any kind tag, any
// value, past the store's typed writes.
void writeRawRow(const std::filesystem::path& file, std::string_view key, int kind,
                 std::string_view value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?1, ?2, ?3)",
                           -1, &stmt, nullptr),
        SQLITE_OK);
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, 2, kind);
    sqlite3_bind_text(stmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(StoreTest, FirstLaunchSavesTheWelcomeStateBeforeTheStoreIsReady) {
    AppStore& s = open();
    std::optional<AppState> stored = storedState();  // no executor step has run
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, s.fullState());
    ASSERT_EQ(s.projects().size(), 2u);
    EXPECT_EQ(s.projects()[0]->name, "Welcome PELKOR");
    EXPECT_EQ(s.activeProject()->id, s.projects()[0]->id);
    EXPECT_TRUE(s.state().projects.empty());  // the projects live apart
    EXPECT_EQ(runner().prunes, 1);
    EXPECT_EQ(sessionsMade, 0);  // made on first use only
    s.device().reconnectLast();
    s.device().reconnectLast();
    EXPECT_EQ(sessionsMade, 1);
}

TEST_F(StoreTest, AnUnreadableStoredStateIsKeptAsideBeforeTheWelcomeStateReplacesIt) {
    const std::string broken = "{\"onboardingDone\": \"yes\", \"projects\": [";
    kv.setBytes(kAppStateKey, KvBytes(broken.begin(), broken.end()));
    AppStore& s = open();

    std::vector<std::filesystem::path> kept = filesIn(dataDir());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename(), "state-unreadable-1700000000000.json");
    EXPECT_EQ(fileText(kept[0]), broken);
    ASSERT_FALSE(s.state().consoleLog.empty());
    EXPECT_TRUE(s.state().consoleLog[0].starts_with("! stored state unreadable ("));
    EXPECT_NE(s.state().consoleLog[0].find(kept[0].string()), std::string::npos);
    EXPECT_EQ(s.projects()[0]->name, "Welcome PELKOR");
    EXPECT_EQ(*storedState(), s.fullState());  // the console line is saved with it

    // A second unreadable state in the same millisecond does not replace the first copy.
    kv.setString(kAppStateKey, "not json");
    open();
    EXPECT_EQ(filesIn(dataDir()).size(), 2u);
}

TEST_F(StoreTest, AValidStateOfTheWrongShapeIsKeptAsideToo) {
    AppState state;
    state.profile.name = "Ada";
    std::string json = *encodeJsonText(state);
    json.replace(json.find("\"settings\":{"), 12, "\"settings\":{\"x\":1,");
    json.replace(json.find("\"homeProjectsView\""), 18, "\"homeView\"");  // a required key lost
    kv.setBytes(kAppStateKey, KvBytes(json.begin(), json.end()));
    AppStore& s = open();
    ASSERT_EQ(filesIn(dataDir()).size(), 1u);
    EXPECT_EQ(fileText(filesIn(dataDir())[0]), json);
    EXPECT_NE(s.state().consoleLog[0].find("missing value at settings.homeProjectsView"),
              std::string::npos);
    EXPECT_EQ(s.state().profile.name, "Maker");
}

TEST_F(StoreTest, AStateRowOfAnotherKindIsKeptAsideWholeAndTheProgramStarts) {
    AppState state;
    state.profile.name = "Ada";
    state.projects.push_back(projectNamed("mine"));
    const std::string json = *encodeJsonText(state);
    const struct {
        const char* name;
        int kind;
    } cases[] = {{"the integer kind", 3}, {"the bool kind", 1}, {"an unknown kind", 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dataDir());
        writeRawRow(kv.file(), kAppStateKey, c.kind, json);
        // The row is in the file as the program finds it when it opens the store.
        KeyValueStore found(kv.file());
        AppStore s(executor, found, services());
        ASSERT_TRUE(s.stateKeptAside());
        EXPECT_EQ(fileText(s.stateKeptAside()->keptIn), json) << "the row's bytes, whole";
        EXPECT_EQ(s.projects()[0]->name, "Welcome PELKOR");
        const std::optional<KvBytes> saved = found.getBytes(kAppStateKey);
        EXPECT_TRUE(saved && decodeJsonText<AppState>(std::string(saved->begin(), saved->end())))
            << "the first-run state was saved in its place";
    }
}

TEST_F(StoreTest, WithoutAWritableFolderTheUnreadableValueStaysInTheStoreUnderItsOwnKey) {
    std::ofstream(dataDir()) << "a file where the folder should be";
    kv.setString(kAppStateKey, "{broken");
    AppStore& s = open();
    const std::string asideKey = std::string(kAppStateKey) + ".unreadable-1700000000000";
    EXPECT_EQ(kv.getBytes(asideKey), KvBytes({'{', 'b', 'r', 'o', 'k', 'e', 'n'}));
    EXPECT_NE(s.state().consoleLog[0].find(asideKey), std::string::npos);
    EXPECT_TRUE(storedState());
}

TEST_F(StoreTest, AnUnreadableStateIsReportedForTheNoticeWithWhereItWasKept) {
    kv.setString(kAppStateKey, "{broken");
    AppStore& s = open();
    ASSERT_TRUE(s.stateKeptAside());
    EXPECT_EQ(s.stateKeptAside()->keptIn,
              (dataDir() / "state-unreadable-1700000000000.json").string());
    EXPECT_EQ(s.stateKeptAside()->tooLargeBytes, 0u);

    storeState(AppState());
    EXPECT_FALSE(open().stateKeptAside()) << "a readable state is nothing to tell";
}

TEST_F(StoreTest, AStateOverTheSizeLimitIsKeptAsideUnreadAndTold) {
    AppState state;
    state.onboardingDone = true;
    state.profile.name = "Ada";
    Project big = projectNamed("big");
    big.importedGcode = std::vector<std::string>(20000, "G1 X1 Y1");  // larger than the welcome
    state.projects.push_back(big);
    storeState(state);
    const std::string stored = *storedText();
    maxStateBytes = stored.size() - 1;
    AppStore& s = open();

    ASSERT_TRUE(s.stateKeptAside());
    EXPECT_EQ(s.stateKeptAside()->tooLargeBytes, stored.size());
    const std::filesystem::path kept = dataDir() / "state-too-large-1700000000000.json";
    EXPECT_EQ(s.stateKeptAside()->keptIn, kept.string());
    EXPECT_EQ(fileText(kept), stored) << "kept whole, byte for byte";
    EXPECT_FALSE(s.state().onboardingDone) << "the first-run state took its place";
    EXPECT_TRUE(s.state().consoleLog[0].starts_with("! stored state unreadable (too large: "));
    EXPECT_EQ(*storedState(), s.fullState());

    maxStateBytes = stored.size();
    storeState(state);
    EXPECT_EQ(open().state().profile.name, "Ada") << "at the limit it still loads";
}

// Once the value is kept in its file and replaced, the store gives its room back: the data
// folder does not hold it twice.
TEST_F(StoreTest, TheStoreFileShrinksOnceAnOversizedStateIsKeptAside) {
    const auto onDisk = [this] {
        std::uintmax_t bytes = 0;
        for (const char* suffix : {"", "-wal"}) {
            std::error_code ec;
            const std::uintmax_t size = std::filesystem::file_size(
                temp.path() / ("store.sqlite3" + std::string(suffix)), ec);
            bytes += ec ? 0 : size;
        }
        return bytes;
    };
    kv.setString(kAppStateKey, std::string(6 << 20, 'x'));
    ASSERT_GT(onDisk(), std::uintmax_t{6} << 20);
    maxStateBytes = 1 << 20;
    AppStore& s = open();
    ASSERT_TRUE(s.stateKeptAside());
    EXPECT_EQ(std::filesystem::file_size(s.stateKeptAside()->keptIn), std::uintmax_t{6} << 20);
    EXPECT_LT(onDisk(), std::uintmax_t{1} << 20);
    EXPECT_EQ(*storedState(), s.fullState()) << "the store works on";
}

TEST_F(StoreTest, WithoutAWritableFolderAnOversizedStateMovesToAKeyOfItsOwn) {
    std::ofstream(dataDir()) << "a file where the folder should be";
    kv.setString(kAppStateKey, std::string(200000, 'x'));
    maxStateBytes = 100000;
    AppStore& s = open();
    const std::string asideKey = std::string(kAppStateKey) + ".too-large-1700000000000";
    EXPECT_EQ(kv.getString(asideKey), std::string(200000, 'x'));
    EXPECT_EQ(s.stateKeptAside()->keptIn, asideKey);
    EXPECT_TRUE(storedState());
}

TEST_F(StoreTest, LongConsoleLinesFromStorageAreCutOnACharacterBoundary) {
    AppState state;
    std::string longLine;
    while (longLine.size() < 5 * kMaxLoadedConsoleLineBytes) {
        longLine += "é€";  // two- and three-byte characters
    }
    state.consoleLog = {longLine, "short"};
    storeState(state);
    AppStore& s = open();
    const std::string& cut = s.state().consoleLog[0];
    EXPECT_LE(cut.size(), kMaxLoadedConsoleLineBytes);
    EXPECT_GT(cut.size(), kMaxLoadedConsoleLineBytes - 4);
    EXPECT_TRUE(longLine.starts_with(cut));
    EXPECT_TRUE(cut.ends_with("é") || cut.ends_with("€"));
    EXPECT_EQ(s.state().consoleLog[1], "short");
}

TEST_F(StoreTest, OverAReadOnlyStoreTheStateLoadsAndEverySaveFailsWithTheBanner) {
    AppState state;
    state.onboardingDone = true;
    state.profile.name = "Ada";
    state.settings.language = "en";
    storeState(state);
    const std::optional<std::string> before = storedText();
    KeyValueStore readOnly(kv.file(), KeyValueStore::Access::ReadOnly);
    AppStore s(executor, readOnly, services());
    EXPECT_EQ(s.state().profile.name, "Ada");
    EXPECT_FALSE(s.stateKeptAside());

    s.updateProfile("Grace", "", std::nullopt);
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_EQ(s.flash(), I18n::text("saveFailed", "en"));
    EXPECT_TRUE(s.state().consoleLog[0].starts_with("save failed: "));
    EXPECT_EQ(storedText(), before) << "nothing was written";
}

std::size_t saveFailedLines(const AppStore& s) {
    const std::vector<std::string>& log = s.state().consoleLog;
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const auto& line) {
        return line.starts_with("save failed: ");
    }));
}

// A setting changed over a read-only store (the View menu's switches write so) holds for the
// session: the program goes on, says once that changes cannot be saved, and keeps the state's
// unsaved changes.
TEST_F(StoreTest, ASettingChangedOverAReadOnlyStoreHoldsAndIsToldOnce) {
    AppState state;
    state.onboardingDone = true;
    state.settings.language = "en";
    storeState(state);
    KeyValueStore readOnly(kv.file(), KeyValueStore::Access::ReadOnly);
    AppStore s(executor, readOnly, services());
    ASSERT_NE(s.createProject("Made after the start"), nullptr);

    EXPECT_NO_THROW(readOnly.setBool("mac.showRulers", false));
    executor.runReady();
    EXPECT_EQ(readOnly.getBool("mac.showRulers"), false);
    EXPECT_EQ(s.flash(), I18n::text("settingsSaveFailed", "en")) << "what was refused";
    ASSERT_EQ(saveFailedLines(s), 1u);
    EXPECT_NE(s.state().consoleLog.front().find("read only"), std::string::npos);

    s.setFlash(std::nullopt);
    EXPECT_NO_THROW(readOnly.setBool("macToolLabels", false));
    EXPECT_NO_THROW(readOnly.remove("mac.showRight"));
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_EQ(s.flash(), std::nullopt) << "told once";
    EXPECT_EQ(saveFailedLines(s), 1u);
    EXPECT_EQ(s.projects().front()->name, "Made after the start");
    EXPECT_EQ(KeyValueStore(kv.file(), KeyValueStore::Access::ReadOnly).getBool("mac.showRulers"),
              std::nullopt);
}

// A store whose key-value store lies on a disk that can be filled (made first, gone last), its
// first state saved in English.
struct FullDiskStore {
    FullDiskStore(Executor& executor, const std::filesystem::path& file, AppStoreServices services)
        : settings(file), store(executor, settings, std::move(services)) {
        store.edit([](AppState& st) { st.settings.language = "en"; });
        store.persist(true);
    }
    test::PageLimitedDisk disk;
    KeyValueStore settings;
    AppStore store;
};

// The name of the first project of the state stored in `reader`; empty when there is none.
std::string firstStoredProject(const KeyValueStore& reader) {
    const std::optional<KvBytes> stored = reader.getBytes(kAppStateKey);
    const std::optional<AppState> read =
        stored ? decodeJsonText<AppState>(std::string(stored->begin(), stored->end()))
               : std::nullopt;
    return read && !read->projects.empty() ? read->projects.front().name : std::string();
}

// Once the disk holding `s`'s store is filled, a project that needs new pages is made and its
// save is refused.
void makeProjectOnAFullDisk(AppStore& s, test::PageLimitedDisk& disk, VirtualExecutor& executor,
                            const std::string& name) {
    disk.fill();
    const SharedProject made = s.createProject(name);
    ASSERT_NE(made, nullptr);
    s.editProject(made->id, [](Project& p) {
        p.importedGcode = std::vector<std::string>(200, std::string(200, 'G'));
    });
    s.persist(false);
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_FALSE(s.stateStored());
    EXPECT_EQ(s.flash(), I18n::text("saveFailed", "en"));
}

// A full disk: the state's save fails and says so; a setting changed then neither ends the
// program nor says it again, and once there is room the next save writes the project made
// meanwhile and the setting with it.
TEST_F(StoreTest, OnAFullDiskASettingWaitsWithTheUnsavedStateForRoom) {
    FullDiskStore full(executor, temp.path() / "full.sqlite3", services());
    ASSERT_TRUE(full.disk.caught() && full.store.stateStored());
    AppStore& s = full.store;

    makeProjectOnAFullDisk(s, full.disk, executor, "Made after the disk filled");
    ASSERT_EQ(saveFailedLines(s), 1u);
    EXPECT_NE(s.state().consoleLog.front().find("database or disk is full"), std::string::npos)
        << s.state().consoleLog.front();

    s.setFlash(std::nullopt);
    EXPECT_NO_THROW(full.settings.setBool("mac.showRulers", false));
    executor.runReady();
    EXPECT_EQ(full.settings.getBool("mac.showRulers"), false);
    EXPECT_EQ(s.flash(), std::nullopt) << "told once";
    EXPECT_EQ(saveFailedLines(s), 1u);

    full.disk.makeRoom();
    s.persist(false);
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_TRUE(s.stateStored());
    KeyValueStore reader(full.settings.file(), KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(reader.getBool("mac.showRulers"), false);
    EXPECT_EQ(firstStoredProject(reader), "Made after the disk filled");
}

// A save refused on a full disk is tried again while the disk stays full, without a word more;
// once room is made it lands by itself, no edit asking for it, and the user hears that saving
// works again in place of the failure's banner.
TEST_F(StoreTest, ASaveRefusedOnAFullDiskLandsByItselfOnceRoomIsMade) {
    FullDiskStore full(executor, temp.path() / "full.sqlite3", services());
    ASSERT_TRUE(full.disk.caught() && full.store.stateStored());
    AppStore& s = full.store;

    makeProjectOnAFullDisk(s, full.disk, executor, "Made while the disk was full");
    ASSERT_FALSE(s.stateStored());

    executor.advance(AppStore::kSaveRetryDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_FALSE(s.stateStored()) << "still full";
    EXPECT_EQ(saveFailedLines(s), 1u) << "told once";

    full.disk.makeRoom();
    executor.advance(AppStore::kSaveRetryDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_TRUE(s.stateStored());
    EXPECT_FALSE(s.lastSaveFailed());
    EXPECT_EQ(s.flash(), I18n::text("savedAgain", "en"));
    EXPECT_EQ(
        firstStoredProject(KeyValueStore(full.settings.file(), KeyValueStore::Access::ReadOnly)),
        "Made while the disk was full");

    // Saved: no further try writes the library again.
    const std::uint64_t generation = s.persistGeneration();
    executor.advance(AppStore::kSaveRetryDelay * 3);
    executor.runReady();
    EXPECT_EQ(s.persistGeneration(), generation);
}

// A store opened read only (no room to open it for writing) and a setting changed alone, the
// state untouched: the refusal starts the same retry as a refused save, so once room is made
// the setting is in the file within the retry's time, nothing else asking for it. The banners
// name the settings.
TEST_F(StoreTest, ASettingChangedAloneOnAStoreOpenedReadOnlyIsStoredOnceItCanWrite) {
    const std::filesystem::path file = temp.path() / "full.sqlite3";
    {
        KeyValueStore earlier(file);
        AppStore first(executor, earlier, services());
        first.edit([](AppState& st) { st.settings.language = "en"; });
        first.persist(true);
    }
    executor.runReady();
    test::NoRoomToOpen disk;
    const std::unique_ptr<KeyValueStore> settings = KeyValueStore::openOrSetAside(file);
    ASSERT_TRUE(settings->readOnly());
    AppStore s(executor, *settings, services());
    ASSERT_FALSE(s.userWorkAtRisk());

    const std::string macros = R"([{"id":"m1","name":"Corner","gcode":"G0 X0 Y0"}])";
    settings->setBytes("mac.macros", KvBytes(macros.begin(), macros.end()));
    executor.runReady();
    EXPECT_EQ(s.flash(), I18n::text("settingsSaveFailed", "en"));
    EXPECT_TRUE(s.userWorkAtRisk());

    disk.makeRoom();
    executor.advance(AppStore::kSaveRetryDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_FALSE(settings->readOnly());
    EXPECT_FALSE(s.userWorkAtRisk());
    EXPECT_EQ(s.flash(), I18n::text("settingsSavedAgain", "en"));
    const KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(reader.getBytes("mac.macros"), KvBytes(macros.begin(), macros.end()));
}

// A start on a disk too full to open the store for writing reads the library read only. Once
// room is made the store is opened for writing again by the same retry as a refused save: a
// change made then is stored within the retry's time, no restart, with the setting changed while
// the disk was full and the project made then, and the user hears that saving works again.
TEST_F(StoreTest, AStoreThatStartedOnAFullDiskStoresTheNextChangeOnceRoomIsMade) {
    const std::filesystem::path file = temp.path() / "full.sqlite3";
    {
        KeyValueStore earlier(file);
        AppStore first(executor, earlier, services());
        first.edit([](AppState& st) { st.settings.language = "en"; });
        first.persist(true);
    }
    executor.runReady();
    test::NoRoomToOpen disk;
    const std::unique_ptr<KeyValueStore> settings = KeyValueStore::openOrSetAside(file);
    ASSERT_TRUE(settings->readOnly());
    AppStore s(executor, *settings, services());

    ASSERT_NE(s.createProject("Made while the disk was full"), nullptr);
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_FALSE(s.stateStored());
    EXPECT_EQ(s.flash(), I18n::text("saveFailed", "en"));
    EXPECT_NO_THROW(settings->setBool("mac.showRulers", false));
    executor.advance(AppStore::kSaveRetryDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_TRUE(settings->readOnly()) << "still no room";
    EXPECT_FALSE(s.stateStored());
    EXPECT_EQ(saveFailedLines(s), 1u) << "told once";

    disk.makeRoom();
    executor.advance(std::chrono::seconds(5));
    ASSERT_NE(s.createProject("Made once there was room"), nullptr);
    executor.advance(AppStore::kSaveRetryDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    EXPECT_FALSE(settings->readOnly());
    EXPECT_TRUE(s.stateStored());
    EXPECT_FALSE(s.lastSaveFailed());
    EXPECT_EQ(s.flash(), I18n::text("savedAgain", "en"));
    const KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
    const std::optional<KvBytes> stored = reader.getBytes(kAppStateKey);
    ASSERT_TRUE(stored);
    const std::optional<AppState> read =
        decodeJsonText<AppState>(std::string(stored->begin(), stored->end()));
    ASSERT_TRUE(read);
    ASSERT_GE(read->projects.size(), 2u);
    EXPECT_EQ(read->projects[0].name, "Made once there was room");
    EXPECT_EQ(read->projects[1].name, "Made while the disk was full");
    EXPECT_EQ(reader.getBool("mac.showRulers"), false);
}

// A start that opened the store read only for a cause that passes (another program held it, a
// full disk) tries it again as a refused save does, whether or not the user changes anything.
// Once it can be written the state is stored, the user hears that saving works again, and the
// start's line that it could not be written leaves the console rather than going into the
// stored state, where a later run would read it as its own.
TEST_F(StoreTest, AStoreOpenedReadOnlyAtStartIsSavedOnceFreeAndSaysSo) {
    const std::filesystem::path file = temp.path() / "held.sqlite3";
    {
        KeyValueStore earlier(file);
        AppStore first(executor, earlier, services());
        first.edit([](AppState& st) { st.settings.language = "en"; });
        first.persist(true);
    }
    executor.runReady();
    test::NoRoomToOpen disk;
    const std::unique_ptr<KeyValueStore> settings = KeyValueStore::openOrSetAside(file);
    ASSERT_TRUE(settings->readOnly());
    AppStore s(executor, *settings, services());
    const std::string note = "! the data folder cannot be written; changes will not be saved";
    s.noteRunInConsole(note);

    disk.makeRoom();
    executor.advance(AppStore::kSaveRetryDelay);
    ASSERT_TRUE(executor.runUntil([&] { return !settings->readOnly() && !s.savePending(); }));
    EXPECT_TRUE(s.stateStored());
    EXPECT_EQ(s.flash(), I18n::text("savedAgain", "en"));
    const std::vector<std::string>& log = s.state().consoleLog;
    EXPECT_EQ(std::find(log.begin(), log.end(), note), log.end());
    const KeyValueStore reader(file, KeyValueStore::Access::ReadOnly);
    const std::optional<KvBytes> stored = reader.getBytes(kAppStateKey);
    ASSERT_TRUE(stored);
    const std::optional<AppState> read =
        decodeJsonText<AppState>(std::string(stored->begin(), stored->end()));
    ASSERT_TRUE(read);
    EXPECT_EQ(std::find(read->consoleLog.begin(), read->consoleLog.end(), note),
              read->consoleLog.end());
}

// What the program does on its own over a store that takes nothing: the start's console line,
// a reconnect that failed (the machine's state reset, its error and long replies in the console,
// a save asked for) and a status report. The save it asks for fails.
void doWhatAStartDoesByItself(AppStore& s, VirtualExecutor& executor) {
    s.noteRunInConsole("! the data folder cannot be written; changes will not be saved");
    {
        auto batch = s.batch();
        s.edit([](AppState& st) { st.device = DeviceState(); });
        s.appendConsole("! wifi error: Connection refused");
        for (int i = 0; i < 30; ++i) {
            s.appendConsole("< " + std::string(3000, 'r'));  // more than a full disk takes
        }
        s.persist(false);
    }
    s.editDevice([](DeviceState& d) { d.mposX = 3; });
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
    ASSERT_TRUE(s.lastSaveFailed());
}

// Over a read-only data folder or a full disk, only the user's own changes are unsaved work:
// with none, every way out finds nothing to save or keep and writes nothing, while a change of
// the user's is still saved, its failure reported for the way out to keep it.
TEST_F(StoreTest, OverAStoreThatTakesNothingOnlyTheUsersOwnChangesAreUnsaved) {
    AppState state;
    state.onboardingDone = true;
    state.settings.language = "en";
    state.projects.push_back(projectNamed("Tray"));
    state.messages.emplace_back();
    state.jobCheckpoint = JobCheckpoint();  // a finished job's: pruned at start
    state.jobCheckpoint->sent = 40;
    state.jobCheckpoint->total = 40;
    storeState(state);

    struct Case {
        const char* name;
        std::function<void(AppStore&)> change;
        bool unsaved;
    };
    const std::vector<Case> cases = {
        {"nothing of the user's", [](AppStore&) {}, false},
        {"a project made", [](AppStore& s) { ASSERT_NE(s.createProject("Mine"), nullptr); }, true},
        {"a project renamed",
         [](AppStore& s) {
             Project renamed = *s.projects()[0];
             renamed.name = "Renamed";
             ASSERT_TRUE(s.updateProject(std::move(renamed)));
         },
         true},
        {"a setting changed",
         [](AppStore& s) { s.edit([](AppState& st) { st.settings.unit = "inch"; }); }, true},
        {"the messages read", [](AppStore& s) { s.markAllMessagesRead(); }, true},
        {"a job's checkpoint moved on",
         [](AppStore& s) {
             s.editJobProgress([](std::optional<JobState>&, std::optional<JobCheckpoint>& c) {
                 c = JobCheckpoint();
                 c->projectName = "Tray";
                 c->sent = 120;
                 c->total = 900;
             });
         },
         true},
    };
    int files = 0;
    for (const bool fullDisk : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(fullDisk ? "a full disk, " : "a read-only folder, ") + c.name);
            std::optional<FullDiskStore> full;
            std::unique_ptr<KeyValueStore> readOnly;
            if (fullDisk) {
                full.emplace(executor, temp.path() / ("full-" + std::to_string(++files)),
                             services());
                full->disk.fill();
            } else {
                readOnly =
                    std::make_unique<KeyValueStore>(kv.file(), KeyValueStore::Access::ReadOnly);
                storeKv = readOnly.get();
                open();
            }
            AppStore& s = fullDisk ? full->store : *store;
            doWhatAStartDoesByItself(s, executor);
            c.change(s);
            const std::uint64_t saves = s.persistGeneration();
            const TaskHandle<bool> save = spawn(executor, s.persistUnsavedAndConfirm());
            ASSERT_TRUE(executor.runUntil([&save] { return save.done(); }));
            EXPECT_EQ(save.result(), !c.unsaved);
            EXPECT_EQ(s.persistGeneration(), saves + (c.unsaved ? 1 : 0))
                << "nothing of the user's, nothing tried";
            store.reset();
            executor.runReady();
        }
    }
}

TEST_F(StoreTest, AnUnreadableStateInAReadOnlyStoreStaysWhereItIs) {
    std::ofstream(dataDir()) << "a file where the folder should be";
    kv.setString(kAppStateKey, "{broken");
    KeyValueStore readOnly(kv.file(), KeyValueStore::Access::ReadOnly);
    AppStore s(executor, readOnly, services());
    ASSERT_TRUE(s.stateKeptAside());
    EXPECT_EQ(s.stateKeptAside()->keptIn, kv.file().string());
    EXPECT_EQ(kv.getString(kAppStateKey), "{broken");
    EXPECT_EQ(s.projects()[0]->name, "Welcome PELKOR");
}

TEST_F(StoreTest, TemporaryFilesOfInterruptedSavesGoAtStart) {
    namespace fs = std::filesystem;
    fs::create_directories(dataDir() / "imports");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const fs::path stale[] = {dataDir() / "state-unreadable-1.json.pelkor-tmp-Qx81aZ",
                              dataDir() / "imports" / "img_ABC.jpg.pelkor-tmp-09azAZ"};
    const fs::path outside = temp.path() / "mine.pelkor-tmp-Qx81aZ";
    const fs::path picture = dataDir() / "imports" / "img_ABC.jpg";
    for (const fs::path& file : {stale[0], stale[1], outside, picture}) {
        std::ofstream(file) << "bytes";
        fs::last_write_time(file, old);
    }
    open();
    EXPECT_FALSE(fs::exists(stale[0]));
    EXPECT_FALSE(fs::exists(stale[1]));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(picture));
}

// A killed end leaves a whole state's temporary file where it was keeping the state: the next
// start, minutes later, sweeps the data folder and the fallback folders that are this user's
// own, and passes by a keep another program (on another data folder) is writing meanwhile.
TEST_F(StoreTest, TemporaryFilesOfInterruptedKeepsGoAtStartFromEveryKeepFolder) {
    namespace fs = std::filesystem;
    const std::vector<fs::path> folders = keepFolders();
    for (const fs::path& folder : folders) {
        ASSERT_TRUE(makeOwnFolder(folder));
    }
    fs::create_directories(dataDir());
    ::chmod(folders[2].c_str(), 0777);  // anybody's: not swept
    const auto written = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    const fs::path stale[] = {dataDir() / "state-unsaved-1.json.pelkor-tmp-Qx81aZ",
                              folders[0] / "state-unsaved-2.json.pelkor-tmp-Ab12Cd",
                              folders[1] / "state-lost-3.txt.pelkor-tmp-09azAZ"};
    const fs::path stay[] = {folders[0] / "state-unsaved-4.json",
                             folders[1] / "state-unsaved-5.json.pelkor-tmp-Ab12C",
                             folders[2] / "state-unsaved-6.json.pelkor-tmp-Zz99Yy"};
    auto make = [&written](const fs::path& file) {
        std::ofstream(file) << "a state cut short";
        fs::last_write_time(file, written);
    };
    std::for_each(std::begin(stale), std::end(stale), make);
    std::for_each(std::begin(stay), std::end(stay), make);
    const fs::path other = folders[0] / "state-unsaved-7.json";
    writeFileAtomically(other, [&](const FilePieceWriter& write) {
        write("{\"projects\":");
        for (const fs::directory_entry& entry : fs::directory_iterator(folders[0])) {
            if (isAtomicWriteTempName(entry.path().filename().string())) {
                fs::last_write_time(entry.path(), written);
            }
        }
        open();
        write("[]}");
    });
    for (const fs::path& file : stale) {
        EXPECT_FALSE(fs::exists(file)) << file;
    }
    for (const fs::path& file : stay) {
        EXPECT_TRUE(fs::exists(file)) << file;
    }
    EXPECT_EQ(readFileLimited(other, 100), "{\"projects\":[]}");
}

TEST_F(StoreTest, AStateStoredAsTextLoadsLikeBytes) {
    AppState state;
    state.onboardingDone = true;
    state.profile.name = "Ada";
    kv.setString(kAppStateKey, *encodeJsonText(state));
    AppStore& s = open();
    EXPECT_EQ(s.state().profile.name, "Ada");
    EXPECT_TRUE(filesIn(dataDir()).empty());
}

TEST_F(StoreTest, ALoadedStateIsCleanedForAFreshRunAndNotSaved) {
    AppState state;
    state.onboardingDone = true;
    state.device.connected = true;
    state.device.state = "Run";
    state.device.mposX = 12;
    state.job = JobState();
    state.jobCheckpoint = JobCheckpoint();
    state.jobCheckpoint->sent = 10;
    state.jobCheckpoint->total = 100;
    state.categories.clear();
    for (int i = 0; i < 120; ++i) {
        state.consoleLog.push_back("line " + std::to_string(i));
    }
    for (int i = 0; i < 201; ++i) {
        AppMessage m;
        m.title = std::to_string(i);
        state.messages.push_back(m);
    }
    state.jobHistory.resize(151);
    for (int i = 0; i < 150; ++i) {
        state.projects.push_back(projectNamed("p" + std::to_string(i), 1000 - i % 7));
    }
    storeState(state);
    const std::optional<std::string> before = storedText();
    AppStore& s = open();

    EXPECT_EQ(s.state().device, DeviceState());
    EXPECT_FALSE(s.state().job);
    ASSERT_TRUE(s.state().jobCheckpoint);  // an interrupted job can still be resumed
    ASSERT_EQ(s.state().categories.size(), 1u);
    EXPECT_EQ(s.state().categories[0].id, "cat_default");
    ASSERT_EQ(s.state().consoleLog.size(), 80u);
    EXPECT_EQ(s.state().consoleLog.back(), "line 79");
    ASSERT_EQ(s.state().messages.size(), 200u);
    EXPECT_EQ(s.state().messages.back().title, "199");
    EXPECT_EQ(s.state().jobHistory.size(), 150u);
    ASSERT_EQ(s.projects().size(), 150u);  // 200 or fewer keep their stored order
    for (int i = 0; i < 150; ++i) {
        EXPECT_EQ(s.projects()[static_cast<std::size_t>(i)]->name, "p" + std::to_string(i));
    }
    executor.advance(std::chrono::seconds(5));
    EXPECT_EQ(storedText(), before);
}

TEST_F(StoreTest, MoreThan200ProjectsKeepTheNewest200AndTheRestGoToAFileOpenReads) {
    AppState state;
    for (int i = 0; i < 250; ++i) {
        state.projects.push_back(projectNamed("p" + std::to_string(i), i / 2));  // pairs tie
    }
    storeState(state);
    AppStore& s = open();
    ASSERT_EQ(s.projects().size(), 200u);
    EXPECT_EQ(s.projects()[0]->name, "p248");  // the earlier of a tied pair stays first
    EXPECT_EQ(s.projects()[1]->name, "p249");
    EXPECT_EQ(s.projects()[199]->name, "p51");

    ASSERT_TRUE(s.projectsSetAside());
    EXPECT_EQ(s.projectsSetAside()->count, 50u);
    const std::filesystem::path kept = s.projectsSetAside()->file;
    EXPECT_EQ(kept, dataDir() / "projects-set-aside-1700000000000.json");
    EXPECT_NE(s.state().consoleLog[0].find(kept.string()), std::string::npos);
    std::optional<PKProjectFile::Decoded> reopened =
        PKProjectFile::decode(fileText(kept), dataDir() / "imports");
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->projects.size(), 50u);
    std::set<std::string> names;
    for (const Project& p : reopened->projects) {
        names.insert(p.name);
    }
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(names.count("p" + std::to_string(i))) << "p" << i << " is in the file";
    }

    // The library of 200 was saved at once: the next start sets nothing aside again.
    EXPECT_EQ(storedState()->projects.size(), 200u);
    EXPECT_FALSE(open().projectsSetAside());
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "projects-set-aside-1700000000001.json"));
}

TEST_F(StoreTest, ExcessProjectsStayInTheLibraryWhenTheyCannotBeSetAside) {
    std::ofstream(dataDir()) << "a file where the folder should be";
    AppState state;
    for (int i = 0; i < 201; ++i) {
        state.projects.push_back(projectNamed("p" + std::to_string(i), i));
    }
    storeState(state);
    AppStore& s = open();
    EXPECT_EQ(s.projects().size(), 201u) << "none is dropped unkept";
    EXPECT_FALSE(s.projectsSetAside());
}

TEST_F(StoreTest, AStaleCheckpointIsPrunedByTheRunnerAtStart) {
    AppState state;
    state.jobCheckpoint = JobCheckpoint();
    state.jobCheckpoint->sent = 100;
    state.jobCheckpoint->total = 100;
    storeState(state);
    AppStore& s = open();
    EXPECT_FALSE(s.state().jobCheckpoint);
}

TEST_F(StoreTest, CategoriesAreNormalizedAtLoadAndTheRepairIsSaved) {
    auto category = [](std::string id, std::string name, std::int64_t order, bool isDefault) {
        ProjectCategory c;
        c.id = std::move(id);
        c.name = std::move(name);
        c.sortOrder = order;
        c.isDefault = isDefault;
        return c;
    };
    AppState state;
    state.categories = {category("b", "B", 2, false), category("x", "A", 5, true),
                        category("c", "C", 1, false), category("c", "C again", 0, false)};
    Project filed = projectNamed("filed");
    filed.categoryId = "x";
    Project lost = projectNamed("lost");
    lost.categoryId = "";
    Project kept = projectNamed("kept");
    kept.categoryId = "b";
    state.projects = {filed, lost, kept};
    storeState(state);
    AppStore& s = open();

    const auto& categories = s.state().categories;
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0].id, "cat_default");
    EXPECT_EQ(categories[0].name, "A");
    EXPECT_EQ(categories[1].name, "C");
    EXPECT_EQ(categories[2].name, "B");
    EXPECT_EQ(s.projects()[0]->categoryId, "cat_default");
    EXPECT_EQ(s.projects()[1]->categoryId, "cat_default");
    EXPECT_EQ(s.projects()[2]->categoryId, "b");
    finishSaves();
    EXPECT_EQ(storedState()->categories, categories);
}

TEST_F(StoreTest, NormalizingNamesABlankDefaultAndLeavesAGoodListAlone) {
    AppState state;
    state.categories[0].name = "  ";
    storeState(state);
    AppStore& s = open();
    EXPECT_EQ(s.state().categories[0].name, "Default");
    finishSaves();

    const std::uint64_t generation = s.persistGeneration();
    int notifications = 0;
    Connection watch = s.changed().connect([&](StoreChange) { ++notifications; });
    s.normalizeCategories();
    EXPECT_EQ(s.persistGeneration(), generation);
    EXPECT_EQ(notifications, 0);
}

TEST_F(StoreTest, KeepAwakeFollowsJobsAndUploads) {
    AppStore& s = open();
    EXPECT_EQ(keepAwake.calls, std::vector<bool>{false});
    struct Case {
        const char* name;
        std::optional<std::string> jobStatus;
        bool streaming;
        bool uploading;
        bool awake;
    };
    const Case cases[] = {
        {"running job", "running", false, false, true},
        {"paused job", "paused", false, false, true},
        {"finished job", "done", false, false, false},
        {"job in error", "error", false, false, false},
        {"streaming", std::nullopt, true, false, true},
        {"SD upload", std::nullopt, false, true, true},
        {"nothing", std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.edit([&](AppState& st) {
            st.job.reset();
            if (c.jobStatus) {
                st.job = JobState();
                st.job->status = *c.jobStatus;
            }
        });
        s.setJobStreaming(c.streaming);
        SdUploadState upload;
        upload.active = c.uploading;
        s.setSdUpload(upload);
        s.updateKeepAwake();
        EXPECT_EQ(s.jobKeepAwake(), c.awake);
        EXPECT_EQ(keepAwake.calls.back(), c.awake);
    }
}

TEST_F(StoreTest, MessagesAreMarkedReadAndSavedOnlyWhenSomethingChanged) {
    AppStore& s = open();
    ASSERT_EQ(s.unreadMessageCount(), 1);
    const std::string id = s.state().messages[0].id;
    s.markMessageRead("msg_unknown");
    EXPECT_FALSE(s.savePending());
    s.markMessageRead(id);
    EXPECT_EQ(s.unreadMessageCount(), 0);
    EXPECT_TRUE(s.savePending());
    finishSaves();
    s.markMessageRead(id);  // already read
    EXPECT_FALSE(s.savePending());

    s.edit([](AppState& st) { st.messages.clear(); });
    s.markAllMessagesRead();  // saves even with nothing to mark
    EXPECT_TRUE(s.savePending());
}

TEST_F(StoreTest, UpdateProjectStampsTheTimeAndIgnoresAnUnknownId) {
    AppStore& s = open();
    Project changed = *s.projects()[1];
    changed.name = "Renamed";
    changed.updatedAt = 5;
    clock.set(1'700'000'100'000);
    s.updateProject(changed);
    EXPECT_EQ(s.projects()[1]->name, "Renamed");
    EXPECT_EQ(s.projects()[1]->updatedAt, 1'700'000'100'000);
    finishSaves();

    Project gone = changed;
    gone.id = "proj_GONE";
    s.updateProject(gone);
    EXPECT_FALSE(s.savePending());
    EXPECT_EQ(s.projects().size(), 2u);
}

}  // namespace
}  // namespace pelkor
