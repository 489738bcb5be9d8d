// view_switches_store_test.cpp - The View menu's switches (Show Rulers, Show Tool Labels, Show
// Side Panels) over a data folder that cannot be written: read only, or on a full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/store_fixture.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/shell/launch_arguments.h"
#include "desktop/model/workspace/mac_ws.h"
#include "i18n/i18n.h"
#include "platform/page_limited_disk.h"

namespace pelkor {
namespace {

// Flips the View menu's switches over a key-value store that refuses writes, and checks that the
// new values hold in memory while the failure is reported once. A test opens `settings` first,
// because `showOverSettings` dereferences it to build the store, the workspace and the menu. The
// switches then go through the menu, project edits go through the store, and `finishSaves` runs
// the delayed save. What reached the file is read through a second, read-only `KeyValueStore`, so
// values held in the first one's memory cannot pass for stored ones.
class ViewSwitchesStoreTest : public test::StoreTest {
  protected:
    ~ViewSwitchesStoreTest() override {
        // The window's models and the store go before the key-value store they write to.
        menu.reset();
        // `ws` is still null when a test ends before `showOverSettings`, for example on a failed
        // assertion about the disk.
        if (ws) {
            ws->setStore(nullptr);
        }
        ws.reset();
        store.reset();
        // Runs work still queued while `settings` and `disk` exist: members are destroyed after
        // this body, in reverse order of declaration.
        executor.runReady();
    }

    // The store, the workspace and the menu's layout over `settings`, in English.
    void showOverSettings() {
        store = std::make_unique<AppStore>(executor, *settings, services());
        // The tests compare flashes with the English texts, so the language is fixed here.
        store->edit([](AppState& s) {
            s.onboardingDone = true;
            s.settings.language = "en";
        });
        arrange = std::make_unique<MacArrange>(*settings);
        ws = std::make_unique<MacWS>(*settings, LaunchArguments{}, *arrange);
        ws->setStore(store.get());
        menu = std::make_unique<MacMenu>(*settings, *ws, 1440);
    }
    // Each switch, as its key (Ctrl+Alt+R, Ctrl+Alt+L, Ctrl+\) sets it.
    void toggleTheSwitches() {
        // Each setter gets the negated current value, so a second call brings the switches back to
        // where they began.
        menu->setShowRulers(!menu->showRulers());
        menu->setShowToolLabels(!menu->showToolLabels());
        menu->setShowRight(!menu->showRight());
        executor.runReady();
    }
    // Counts the console lines that begin with the failure prefix. The log keeps what a later
    // flash would replace, so it shows how often the failure was told.
    std::size_t saveFailedLines() const {
        const std::vector<std::string>& log = store->state().consoleLog;
        return static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(), [](const auto& l) { return l.starts_with("save failed: "); }));
    }
    bool holdsProject(const std::string& name) const {
        return std::any_of(store->projects().begin(), store->projects().end(),
                           [&name](const SharedProject& p) { return p->name == name; });
    }
    // Moves the clock past the save delay so that a waiting save falls due, then runs the executor
    // until none is pending. A failed assertion here ends this helper, not the calling test.
    void finishSaves() {
        executor.advance(AppStore::kSaveDelay);
        ASSERT_TRUE(executor.runUntil([this] { return !store->savePending(); }));
    }

    std::unique_ptr<test::PageLimitedDisk> disk;  // made before the store that it catches
    // Declared before the models that hold a reference to it, so it outlives them.
    std::unique_ptr<KeyValueStore> settings;
    std::unique_ptr<MacArrange> arrange;
    std::unique_ptr<MacWS> ws;
    std::unique_ptr<MacMenu> menu;
};

TEST_F(ViewSwitchesStoreTest, OverAReadOnlyStoreTheSwitchesHoldForTheSessionAndAreToldOnce) {
    AppState stored;
    stored.onboardingDone = true;
    storeState(stored);
    settings = std::make_unique<KeyValueStore>(kv.file(), KeyValueStore::Access::ReadOnly);
    showOverSettings();
    // This project exists in memory alone; the check near the end shows that the failed writes did
    // not drop it.
    ASSERT_NE(store->createProject("Made after the start"), nullptr);

    toggleTheSwitches();
    EXPECT_FALSE(menu->showRulers());
    EXPECT_FALSE(menu->showToolLabels());
    EXPECT_FALSE(menu->showRight());
    EXPECT_EQ(settings->getBool("mac.showRulers"), false) << "in effect for the session";
    EXPECT_EQ(store->flash(), I18n::text("settingsSaveFailed", "en"));
    // Three switches were written and refused, yet one line is logged.
    EXPECT_EQ(saveFailedLines(), 1u);

    finishSaves();  // the project's own save fails the same way
    toggleTheSwitches();
    EXPECT_TRUE(menu->showRulers());
    EXPECT_EQ(saveFailedLines(), 1u) << "told once";
    EXPECT_TRUE(holdsProject("Made after the start")) << "nothing unsaved was lost";
    KeyValueStore reader(kv.file(), KeyValueStore::Access::ReadOnly);
    // `nullopt` means the key is absent, which differs from a stored `false`.
    EXPECT_EQ(reader.getBool("mac.showRulers"), std::nullopt) << "the file was not written";
}

TEST_F(ViewSwitchesStoreTest, OnAFullDiskTheSwitchesWaitWithTheUnsavedProjectForRoom) {
    disk = std::make_unique<test::PageLimitedDisk>();
    settings = std::make_unique<KeyValueStore>(temp.path() / "full" / "store.sqlite3");
    ASSERT_TRUE(disk->caught());
    showOverSettings();
    // Saves once while there is room, so the later `stateStored()` being false comes from the full
    // disk.
    store->persist(true);
    ASSERT_TRUE(store->stateStored());

    disk->fill();
    const SharedProject made = store->createProject("Made after the disk filled");
    ASSERT_NE(made, nullptr);
    store->editProject(made->id, [](Project& p) {
        // 200 lines of 200 characters add 40,000 characters to the state, too much for the room
        // left after `fill()`.
        p.importedGcode = std::vector<std::string>(200, std::string(200, 'G'));
    });
    store->persist(false);
    finishSaves();
    EXPECT_FALSE(store->stateStored());
    EXPECT_EQ(store->flash(), I18n::text("saveFailed", "en"));
    ASSERT_EQ(saveFailedLines(), 1u);

    // Clears the earlier message; otherwise the check below could not tell a repeated report from
    // the old one.
    store->setFlash(std::nullopt);
    toggleTheSwitches();
    EXPECT_FALSE(menu->showRulers());
    EXPECT_EQ(store->flash(), std::nullopt) << "told once";
    EXPECT_TRUE(holdsProject("Made after the disk filled"));

    disk->makeRoom();
    // The switches are not touched again: this save must also carry the values that were set while
    // the disk was full.
    store->persist(false);
    finishSaves();
    EXPECT_TRUE(store->stateStored());
    KeyValueStore reader(settings->file(), KeyValueStore::Access::ReadOnly);
    EXPECT_EQ(reader.getBool("mac.showRulers"), false);
    EXPECT_EQ(reader.getBool("macToolLabels"), false);
    EXPECT_EQ(reader.getBool("mac.showRight"), false);
    const std::optional<KvBytes> state = reader.getBytes(kAppStateKey);
    ASSERT_TRUE(state);
    const std::string text(state->begin(), state->end());
    EXPECT_NE(text.find("Made after the disk filled"), std::string::npos);
}

}  // namespace
}  // namespace pelkor
