// store_persistence_test.cpp - Debounced and immediate saves, failures, the console log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "app/store/state_writer.h"
#include "app/store/stored_state.h"
#include "gcode/emit/precision_settings.h"
#include "i18n/i18n.h"
#include "store_fixture.h"

namespace pelkor {
namespace {

using test::projectNamed;

using namespace std::chrono_literals;
using test::StoreTest;

TEST_F(StoreTest, TenChangesTwentyMillisecondsApartGiveOneWriteAfterTheLast) {
    AppStore& s = open();
    const std::optional<std::string> welcome = storedText();
    const std::uint64_t before = s.persistGeneration();
    for (int i = 0; i < 10; ++i) {
        s.edit([i](AppState& st) { st.profile.name = "Maker " + std::to_string(i); });
        s.persist(false);
        executor.advance(20ms);
        EXPECT_EQ(storedText(), welcome) << "after change " << i;
    }
    EXPECT_EQ(s.persistGeneration(), before + 10);
    executor.advance(AppStore::kSaveDelay - 20ms - 1ms);  // 449 ms after the tenth change
    EXPECT_TRUE(s.savePending());
    EXPECT_EQ(storedText(), welcome);

    executor.advance(1ms);
    ASSERT_TRUE(executor.runUntil([&] { return !s.savePending(); }));
    EXPECT_EQ(storedState()->profile.name, "Maker 9");
    EXPECT_EQ(*storedState(), s.fullState());
}

TEST_F(StoreTest, AnImmediateSaveWritesAtOnceAndCancelsThePendingOne) {
    AppStore& s = open();
    s.edit([](AppState& st) { st.profile.name = "Debounced"; });
    s.persist(false);
    executor.advance(100ms);
    s.edit([](AppState& st) { st.profile.name = "Immediate"; });
    s.persist(true);
    EXPECT_EQ(storedState()->profile.name, "Immediate");
    EXPECT_FALSE(s.savePending());

    // Changed behind the store's back: a late debounced write would show up here.
    AppState other = *storedState();
    other.profile.name = "Untouched";
    storeState(other);
    executor.advance(2s);
    ASSERT_TRUE(executor.runUntil([&] { return !s.savePending(); }));
    EXPECT_EQ(storedState()->profile.name, "Untouched");
}

TEST_F(StoreTest, BackgroundSavesLeaveTheCallerAtOnceAndEndWithTheNewestState) {
    AppStore& s = open();
    const std::optional<std::string> welcome = storedText();
    s.edit([](AppState& st) { st.profile.name = "First"; });
    s.persistInBackground();
    // Taken now, but neither encoded nor written by the caller.
    EXPECT_EQ(storedText(), welcome);
    EXPECT_TRUE(s.savePending());
    const std::uint64_t first = s.persistGeneration();
    // Asked again while the first one is under way: merged into one more save.
    for (int i = 0; i < 5; ++i) {
        s.edit([i](AppState& st) { st.profile.name = "Later " + std::to_string(i); });
        s.persistInBackground();
    }
    EXPECT_EQ(s.persistGeneration(), first);
    ASSERT_TRUE(executor.runUntil([&] { return !s.savePending(); }));
    EXPECT_EQ(s.persistGeneration(), first + 1);
    EXPECT_EQ(storedState()->profile.name, "Later 4");
    EXPECT_EQ(*storedState(), s.fullState());

    // An immediate save while a background one runs: the older state never follows it.
    s.edit([](AppState& st) { st.profile.name = "Background"; });
    s.persistInBackground();
    s.edit([](AppState& st) { st.profile.name = "Immediate"; });
    s.persist(true);
    ASSERT_TRUE(executor.runUntil([&] { return !s.savePending(); }));
    EXPECT_EQ(storedState()->profile.name, "Immediate");
}

TEST_F(StoreTest, ABackgroundSaveAskedForIsWrittenWhenTheStoreGoes) {
    AppStore& s = open();
    s.edit([](AppState& st) { st.profile.name = "Running"; });
    s.persistInBackground();
    s.edit([](AppState& st) { st.profile.name = "Last"; });
    s.persistInBackground();  // merged: waits for the first to end
    store.reset();
    EXPECT_EQ(storedState()->profile.name, "Last");
}

TEST_F(StoreTest, ANumberThatIsNotFiniteCannotBeSavedAndSaysSo) {
    AppStore& s = open();
    const std::optional<std::string> welcome = storedText();
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "debounced");
        s.setFlash(std::nullopt);
        Project broken = *s.projects()[0];
        broken.elements[0].w = std::numeric_limits<double>::infinity();
        s.updateProject(broken);
        const std::size_t lines = s.state().consoleLog.size();
        if (immediate) {
            s.persist(true);
        } else {
            finishSaves();
        }
        ASSERT_EQ(s.state().consoleLog.size(), lines + 1);
        EXPECT_EQ(s.state().consoleLog[0],
                  "save failed: non-finite number at projects[0].elements[0].w");
        EXPECT_EQ(s.flash(), I18n::text("saveFailed", s.state().settings.language));
        EXPECT_EQ(storedText(), welcome);
    }

    // The next good save writes the whole state again, the failure lines included.
    Project repaired = *s.projects()[0];
    repaired.elements[0].w = 40;
    s.updateProject(repaired);
    finishSaves();
    EXPECT_EQ(*storedState(), s.fullState());
}

// Every save passes the writer: a state that grew larger than start-up reads (here through
// members other than the projects, which the store measures before it takes them) is not
// written, whichever way it is saved, and the stored state stays the one that loads.
TEST_F(StoreTest, AStateLargerThanStartUpReadsIsNeverWrittenAndSaysSo) {
    AppState state;
    state.settings.language = "en";
    state.projects.push_back(projectNamed("mine"));
    storeState(state);
    maxStateBytes = storedText()->size() + 4000;
    AppStore& s = open();
    s.persist(true);
    const std::optional<std::string> before = storedText();
    EXPECT_TRUE(s.stateStored());

    s.edit([](AppState& st) { st.profile.email = std::string(6000, 'm'); });
    s.persist(false);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        s.setFlash(std::nullopt);
        if (way == 0) {
            finishSaves();
        } else if (way == 1) {
            s.persist(true);
        } else {
            s.persistInBackground();
            ASSERT_TRUE(executor.runUntil([&s] { return !s.savePending(); }));
        }
        EXPECT_EQ(storedText(), before) << "the stored state stays the one that loads";
        EXPECT_TRUE(s.state().consoleLog[0].starts_with("save failed: the state would take "));
        ASSERT_TRUE(s.flash());
        EXPECT_TRUE(s.flash()->starts_with("Not saved: your projects would take 1 MB"))
            << *s.flash();
    }

    EXPECT_FALSE(s.stateStored());

    // Made smaller again, it saves; and it loads.
    s.edit([](AppState& st) { st.profile.email.clear(); });
    s.persist(false);
    finishSaves();
    EXPECT_TRUE(s.stateStored());
    EXPECT_EQ(*storedState(), s.fullState());
    EXPECT_FALSE(open().stateKeptAside());
}

// Each way a change reaches the projects is measured before it is taken: one that would take
// the saved state past the limit is refused with a message, the projects stay as they were,
// and so does the stored state; smaller changes and removals still go.
TEST_F(StoreTest, ChangesThatWouldPassTheStateLimitAreRefusedAndTheStoredStateStays) {
    AppState state;
    state.settings.language = "en";
    Project mine = projectNamed("mine");
    mine.id = "proj_mine";
    state.projects.push_back(mine);
    storeState(state);
    maxStateBytes = storedText()->size() + 4000;
    AppStore& s = open();
    s.persist(true);
    const SharedProject kept = s.projects()[0];
    const std::vector<Project> storedBefore = storedState()->projects;

    Project grown = *kept;
    grown.importedGcode = std::vector<std::string>(500, "G1 X10 Y10");  // about 6500 bytes
    std::string program;
    for (int i = 0; i < 500; ++i) {
        program += "G1 X" + std::to_string(i) + " Y10\n";
    }
    struct Case {
        const char* what;
        std::function<bool()> change;
        const char* flash;
    };
    const std::vector<Case> cases = {
        {"an edit", [&] { return s.updateProject(grown); }, "Not changed: "},
        {"an edit in place",
         [&] { return s.editProject("proj_mine", [&](Project& p) { p = grown; }); },
         "Not changed: "},
        {"a duplicate",
         [&] {
             return s.editProjects([&](ProjectList& list) {
                 auto copy = std::make_shared<Project>(grown);
                 copy->id = "proj_copy";
                 list.insert(list.begin(), std::move(copy));
             });
         },
         "Not added: "},
        {"a merge",
         [&] {
             Project other = grown;
             other.id = "proj_other";
             return s.mergeProjects({other}).has_value();
         },
         "Not added: "},
        {"an import", [&] { return s.importGcode(program, "big.nc"); }, "Not added: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.setFlash(std::nullopt);
        EXPECT_FALSE(c.change());
        ASSERT_EQ(s.projects().size(), 1u);
        EXPECT_EQ(s.projects()[0], kept) << "the project stays the very same";
        ASSERT_TRUE(s.flash());
        EXPECT_TRUE(s.flash()->starts_with(c.flash)) << *s.flash();
        EXPECT_TRUE(s.state().consoleLog[0].starts_with("! not ")) << s.state().consoleLog[0];
        finishSaves();
        EXPECT_EQ(storedState()->projects, storedBefore);
        EXPECT_TRUE(s.stateStored()) << "everything else still saves";
        EXPECT_LE(storedText()->size(), maxStateBytes);
    }

    // What fits goes; and a removal always does.
    Project renamed = *kept;
    renamed.name = "mine, renamed";
    EXPECT_TRUE(s.updateProject(renamed));
    finishSaves();
    EXPECT_EQ(storedState()->projects.at(0).name, "mine, renamed");
    s.deleteProject("proj_mine");
    EXPECT_TRUE(s.projects().empty());
}

// The save every way out of the program makes: only a state other than the stored one is
// written. A status report's device state is not kept past a start, so it alone writes nothing.
TEST_F(StoreTest, ASaveOfWhatIsUnsavedWritesOnlyAStateThatIsNotStored) {
    struct Case {
        const char* name;
        std::function<void(AppStore&)> before;
        bool writes;
    };
    const auto rename = [](AppStore& s, const std::string& name) {
        Project p = *s.projects()[0];
        p.name = name;
        ASSERT_TRUE(s.updateProject(std::move(p)));
    };
    const std::vector<Case> cases = {
        {"read at start, nothing changed", [](AppStore&) {}, false},
        {"a status report", [](AppStore& s) { s.editDevice([](DeviceState& d) { d.mposX = 12; }); },
         false},
        {"a change whose save was written",
         [&](AppStore& s) {
             rename(s, "Saved");
             finishSaves();
         },
         false},
        {"a change whose save waits", [&](AppStore& s) { rename(s, "Waiting"); }, true},
        {"a console line about the run alone",
         [](AppStore& s) { s.noteRunInConsole("! the data folder cannot be written"); }, false},
        {"a console line about the run after a change",
         [](AppStore& s) {
             s.edit([](AppState& st) { st.profile.name = "Unasked"; });
             s.noteRunInConsole("! the data folder cannot be written");
         },
         true},
        {"a change no save was asked for",
         [](AppStore& s) { s.edit([](AppState& st) { st.profile.name = "Unasked"; }); }, true},
        {"a job's checkpoint moved on",
         [](AppStore& s) {
             s.editJobProgress([](std::optional<JobState>&, std::optional<JobCheckpoint>& c) {
                 c = JobCheckpoint();
                 c->projectName = "Tray";
                 c->sent = 120;
             });
         },
         true},
        {"a change whose save failed",
         [](AppStore& s) {
             Project broken = *s.projects()[0];
             broken.elements[0].w = std::numeric_limits<double>::infinity();
             ASSERT_TRUE(s.updateProject(std::move(broken)));
             s.persist(true);
             ASSERT_FALSE(s.stateStored());
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        open();  // reads what the first start stored
        c.before(*store);
        const std::uint64_t saves = store->persistGeneration();
        const int mainWrites = heldWrites.onTestThread();
        const TaskHandle<bool> save = spawn(executor, store->persistUnsavedAndConfirm());
        ASSERT_TRUE(executor.runUntil([&save] { return save.done(); }));
        EXPECT_EQ(save.result(), store->stateStored());
        EXPECT_EQ(store->persistGeneration(), saves + (c.writes ? 1 : 0));
        EXPECT_FALSE(store->savePending());
        EXPECT_EQ(heldWrites.onTestThread(), mainWrites) << "written on a worker";
        if (c.writes && store->stateStored()) {
            EXPECT_EQ(*storedState(), [&] {
                AppState whole = store->fullState();
                whole.device = DeviceState();  // start-up's, as the stored one is read
                return whole;
            }());
        }
    }
}

// A way out while the debounced save is on its worker: that save holds every change, so the
// way out waits for it rather than encoding the whole state again (a 53 MB state takes most of
// a second) and dropping the worker's. A change made meanwhile is saved after it.
TEST_F(StoreTest, AWayOutDuringASaveThatHoldsEveryChangeWaitsForIt) {
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile ? "changed meanwhile" : "nothing changed meanwhile");
        AppStore& s = open();
        ASSERT_TRUE(s.createProject("Tray"));
        finishSaves();
        const int writesBefore = heldWrites.onWorkers();
        const int mainWrites = heldWrites.onTestThread();
        heldWrites.hold();
        Project renamed = *s.projects()[0];
        renamed.name = "Renamed before the quit";
        ASSERT_TRUE(s.updateProject(std::move(renamed)));
        executor.advance(AppStore::kSaveDelay);
        ASSERT_TRUE(executor.runUntil([&] { return heldWrites.onWorkers() > writesBefore; }));
        if (changedMeanwhile) {
            s.edit([](AppState& st) { st.profile.name = "Changed while it was written"; });
        }
        const std::uint64_t saves = s.persistGeneration();

        const TaskHandle<bool> quit = spawn(executor, s.persistUnsavedAndConfirm());
        executor.runReady();
        EXPECT_FALSE(quit.done()) << "nothing is stored before the write under way ends";
        heldWrites.release();
        ASSERT_TRUE(executor.runUntil([&quit] { return quit.done(); }));
        EXPECT_TRUE(quit.result());
        EXPECT_TRUE(s.stateStored());
        EXPECT_EQ(s.persistGeneration(), saves + (changedMeanwhile ? 1 : 0));
        EXPECT_EQ(heldWrites.onWorkers(), writesBefore + (changedMeanwhile ? 2 : 1));
        EXPECT_EQ(heldWrites.onTestThread(), mainWrites);
        const std::optional<AppState> stored = storedState();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->projects.at(0).name, "Renamed before the quit");
        EXPECT_EQ(stored->profile.name == "Changed while it was written", changedMeanwhile);
    }
}

// The store going while the debounced save is on its worker waits for that save instead of
// writing the state again.
TEST_F(StoreTest, AStoreThatGoesDuringASaveThatHoldsEveryChangeWaitsForIt) {
    AppStore& s = open();
    const int mainWrites = heldWrites.onTestThread();
    s.edit([](AppState& st) { st.profile.name = "Last words"; });
    s.persist(false);
    heldWrites.hold();
    executor.advance(AppStore::kSaveDelay);
    ASSERT_TRUE(executor.runUntil([&] { return heldWrites.onWorkers() == 1; }));
    // The store's end waits for the write this thread lets go.
    std::thread release([this] { heldWrites.release(); });
    store.reset();
    release.join();
    EXPECT_EQ(heldWrites.onTestThread(), mainWrites) << "not written again as the store went";
    EXPECT_EQ(storedState()->profile.name, "Last words");
}

TEST_F(StoreTest, APendingSaveIsWrittenWhenTheStoreGoes) {
    AppStore& s = open();
    s.edit([](AppState& st) { st.profile.name = "Last words"; });
    s.persist(false);
    store.reset();
    EXPECT_EQ(storedState()->profile.name, "Last words");
}

TEST_F(StoreTest, TheConsoleKeepsTheNewest200Lines) {
    AppStore& s = open();
    for (int i = 0; i < 205; ++i) {
        s.appendConsole("> line " + std::to_string(i));
    }
    ASSERT_EQ(s.state().consoleLog.size(), 200u);
    EXPECT_EQ(s.state().consoleLog.front(), "> line 204");
    EXPECT_EQ(s.state().consoleLog.back(), "> line 5");
    EXPECT_FALSE(s.savePending());  // the log is written with the next save
}

TEST_F(StoreTest, SavingKeepsThePrecisionDeviceTypeWithTheActiveMachine) {
    AppStore& s = open();
    EXPECT_EQ(precisionDeviceType(kv), "v75");
    BoundDevice v9;
    v9.model = "Pelkor V9 Pro";
    BoundDevice unnamed;
    unnamed.model = "";
    s.edit([&](AppState& st) {
        st.boundDevices = {unnamed, v9};
        st.activeDeviceId = v9.id;
    });
    s.persist(false);
    EXPECT_EQ(kv.getString(kPrecisionDeviceTypeKey), "v9");

    s.edit([&](AppState& st) { st.activeDeviceId = unnamed.id; });
    s.persist(false);
    EXPECT_EQ(kv.getString(kPrecisionDeviceTypeKey), "v9");  // an empty model changes nothing
}

TEST_F(StoreTest, OneNotificationPerBatch) {
    AppStore& s = open();
    std::vector<StoreChange> seen;
    Connection watch = s.changed().connect([&](StoreChange c) { seen.push_back(c); });
    s.createCategory("Gifts", "#FF0000");  // normalizes, appends, flashes
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(touches(seen[0], StoreChange::State));
    EXPECT_TRUE(touches(seen[0], StoreChange::Flash));
    EXPECT_FALSE(touches(seen[0], StoreChange::Projects));

    seen.clear();
    {
        auto batch = s.batch();
        s.setJobStreaming(true);
        s.setFlash("one");
        s.createProject("Sign");
        EXPECT_TRUE(seen.empty());
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(touches(seen[0], StoreChange::Job | StoreChange::Projects));

    seen.clear();
    s.setJobStreaming(true);  // unchanged
    EXPECT_TRUE(seen.empty());
}

TEST_F(StoreTest, ASnapshotEncodesAsTheWholeStateAndSharesTheProjects) {
    AppStore& s = open();
    for (int i = 0; i < 3; ++i) {
        s.createProject("p" + std::to_string(i));
    }
    StateSnapshot snapshot = s.snapshot();
    EXPECT_TRUE(snapshot.state.projects.empty());
    EXPECT_EQ(snapshot.projects[0].get(), s.projects()[0].get());
    EXPECT_EQ(encodeSnapshot(snapshot), encodeJsonText(s.fullState()));

    // A later change replaces the store's project, never the snapshot's.
    Project renamed = *s.projects()[0];
    renamed.name = "changed";
    s.updateProject(renamed);
    EXPECT_EQ(snapshot.projects[0]->name, "p2");
}

// A project's text is made once and reused by the saves after it: whatever way the projects
// change, what is stored reads back as the store holds them, and a start on it finds them.
TEST_F(StoreTest, EveryWayOfChangingProjectsIsStoredAsTheStoreHoldsThem) {
    AppStore& s = open();
    for (int i = 0; i < 4; ++i) {
        s.createProject("p" + std::to_string(i));
    }
    finishSaves();
    const std::string category = s.createCategory("Signs", "#ff0000")->id;
    const auto idAt = [](AppStore& st, std::size_t i) { return st.projects()[i]->id; };
    struct Step {
        const char* name;
        std::function<void(AppStore&)> change;
    };
    const Step steps[] = {
        {"updateProject",
         [&](AppStore& st) {
             Project p = *st.projects()[1];
             p.name = "renamed";
             st.updateProject(std::move(p));
         }},
        {"editProject",
         [&](AppStore& st) {
             st.editProject(idAt(st, 2), [](Project& p) {
                 DesignElement added;
                 added.id = "el_added";
                 added.type = "rect";
                 added.w = 5;
                 p.elements.push_back(added);
             });
             st.persist(false);
         }},
        {"editProjects",
         [&](AppStore& st) {
             st.editProjects([](ProjectList& list) { std::reverse(list.begin(), list.end()); });
             st.persist(false);
         }},
        {"updateProjectInfo",
         [&](AppStore& st) { st.updateProjectInfo(idAt(st, 0), "info", category); }},
        {"moveProject", [&](AppStore& st) { st.moveProject(idAt(st, 3), category); }},
        {"archiveProject", [&](AppStore& st) { st.archiveProject(idAt(st, 1)); }},
        {"restoreProject", [&](AppStore& st) { st.restoreProject(idAt(st, 1)); }},
        {"deleteProject", [&](AppStore& st) { st.deleteProject(idAt(st, 2)); }},
        {"createProject", [&](AppStore& st) { st.createProject("new"); }},
        {"importGcode", [&](AppStore& st) { st.importGcode("G0 X1 Y1\nG1 X9 Y9 F600\n", "a.nc"); }},
        {"replaceState",
         [&](AppStore& st) {
             AppState whole = st.fullState();
             whole.projects[0].name = "replaced";  // the same ids, new projects
             st.replaceState(std::move(whole));
             st.persist(false);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(s);
        finishSaves();
        EXPECT_EQ(*storedState(), s.fullState());
    }
    const std::vector<Project> held = s.fullState().projects;
    EXPECT_EQ(open().fullState().projects, held);
}

TEST(StateWriter, OnlyTheNewestRequestIsWritten) {
    test::TempDir temp;
    KeyValueStore kv(temp.path() / "kv.sqlite3");
    StateWriter writer(kv, "state", kMaxStoredStateBytes);
    StateSnapshot older;
    older.state.profile.name = "older";
    StateSnapshot newer;
    newer.state.profile.name = "newer";

    writer.setNewest(2);
    EXPECT_EQ(writer.save(older, 1).kind, SaveOutcome::Kind::Dropped);
    EXPECT_FALSE(kv.has("state"));
    EXPECT_EQ(writer.save(newer, 2).kind, SaveOutcome::Kind::Written);
    EXPECT_TRUE(writer.wrote(2));
    writer.setNewest(3);
    EXPECT_EQ(writer.save(older, 2).kind, SaveOutcome::Kind::Dropped);  // finished too late
    writer.close();
    EXPECT_EQ(writer.save(older, 3).kind, SaveOutcome::Kind::Dropped);
    const KvBytes stored = *kv.getBytes("state");
    EXPECT_EQ(*encodeSnapshot(newer), std::string(stored.begin(), stored.end()));
}

// A whole new library is encoded on several threads: a fault is still told at the first
// project that has one, and nothing is written.
TEST(StateWriter, ALibraryThatCannotBeEncodedNamesItsFirstFaultyProject) {
    test::TempDir temp;
    KeyValueStore kv(temp.path() / "kv.sqlite3");
    StateWriter writer(kv, "state", kMaxStoredStateBytes);
    StateSnapshot snapshot;
    for (int i = 0; i < 40; ++i) {
        Project project = projectNamed("p" + std::to_string(i));
        project.elements.emplace_back();
        if (i == 9 || i == 33) {
            project.elements[0].w = std::numeric_limits<double>::quiet_NaN();
        }
        snapshot.projects.push_back(std::make_shared<const Project>(std::move(project)));
    }
    writer.setNewest(1);
    const SaveOutcome outcome = writer.save(snapshot, 1);
    EXPECT_EQ(outcome.kind, SaveOutcome::Kind::Failed);
    EXPECT_EQ(outcome.error, "non-finite number at projects[9].elements[0].w");
    EXPECT_FALSE(kv.has("state"));
}

}  // namespace
}  // namespace pelkor
