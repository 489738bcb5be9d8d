// mac_prefs_test.cpp - The preferences record's coding, and its owner: load, save, apply, the
// desk switches kept with projects, attach.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/files/project_file.h"
#include "desktop/model/files/autosave_loop.h"
#include "desktop/model/job/job_log.h"
#include "desktop/model/prefs/mac_prefs.h"
#include "desktop/model/prefs/project_switch_watch.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/program_writer.h"
#include "job/counting_sound.h"
#include "model/record_samples.h"
#include "model/text/json_record.h"
#include "platform/files.h"

namespace pelkor {
namespace {

using test::WorkspaceTest;

// Returns the raw stored bytes, so tests can tell an untouched record from one rewritten with
// equal values. The marker for an absent record makes a removal show up as a difference too.
std::string storedPrefsText(const KeyValueStore& kv) {
    std::optional<KvBytes> bytes = kv.getBytes(MacPrefs::kStorageKey);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// Stores the text as bytes, the kind of value under which the record is read. The same text stored
// with setString is not accepted by load.
void storeText(KeyValueStore& kv, const std::string& text) {
    kv.setBytes(MacPrefs::kStorageKey, KvBytes(text.begin(), text.end()));
}

// ---- The record

struct DecodeCase {
    const char* name;
    const char* json;
    std::function<void(MacPrefsData&)> expected;  // applied to the defaults
};

// Each member is decoded on its own: a value of the wrong type leaves that member at its default
// and does not disturb its neighbours. In the second case the quoted 5 is ignored while
// gridSpacing still becomes 12.
TEST(MacPrefsData, DecodesMemberByMemberAndKeepsTheDefaultOfABadValue) {
    const std::vector<DecodeCase> cases = {
        {"empty object", "{}", [](MacPrefsData&) {}},
        {"string for an Int", R"({"autosaveMin": "5", "gridSpacing": 12})",
         [](MacPrefsData& d) { d.gridSpacing = 12.0; }},
        {"fraction for an Int", R"({"iconSize": 2.5})", [](MacPrefsData&) {}},
        {"integer for a Double", R"({"gridSnap": 2})", [](MacPrefsData& d) { d.gridSnap = 2.0; }},
        {"number for a Bool", R"({"snapGrid": 0})", [](MacPrefsData&) {}},
        {"null and string for a Bool", R"({"antialias": null, "filled": "true"})",
         [](MacPrefsData&) {}},
        {"number for the String", R"({"dxfUnit": 5})", [](MacPrefsData&) {}},
        {"values of their types", R"({"dxfUnit": "in", "svgDpi": 72, "darkBg": true})",
         [](MacPrefsData& d) {
             d.dxfUnit = "in";
             d.svgDpi = 72;
             d.darkBg = true;
         }},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<MacPrefsData> decoded = decodeJsonText<MacPrefsData>(c.json);
        ASSERT_TRUE(decoded);
        // Each case only states how it departs from the defaults, so a changed default does not
        // need to be repeated in the table.
        MacPrefsData expected;
        c.expected(expected);
        EXPECT_EQ(*decoded, expected);
        EXPECT_EQ(decoded->autosaveMin, expected.autosaveMin);
    }
    // Here the decoding fails as a whole. That differs from a bad member, which still yields a
    // record, and lets the caller tell an unusable text from an incomplete one.
    for (const char* notAnObject : {"[]", "3", "\"prefs\"", "not json"}) {
        SCOPED_TRACE(notAnObject);
        EXPECT_FALSE(decodeJsonText<MacPrefsData>(notAnObject));
    }
}

TEST(MacPrefsData, AFurtherKeyIsDroppedAndTheRoundTripIsExact) {
    MacPrefsData changed;
    changed.autosaveMin = 7;
    changed.rtl = true;
    changed.clickTol = 4.5;
    changed.dxfUnit = "cm";
    changed.camFps = 30;
    std::optional<JsonValue> json = encodeJson(changed);
    ASSERT_TRUE(json);
    // Members at their default are written too, so the count is the same for any record. It has to
    // be raised when a member is added to the encoding.
    EXPECT_EQ(json->size(), 64u);
    (*json)["further"] = 1;

    // The unknown key does not make the decoding fail, but it is not carried along either:
    // encoding the result again gives only the record's own 64 keys.
    std::optional<MacPrefsData> decoded = decodeJson<MacPrefsData>(*json);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, changed);
    std::optional<JsonValue> again = encodeJson(*decoded);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), 64u);
    EXPECT_FALSE(again->contains("further"));

    EXPECT_EQ(decodeJsonText<MacPrefsData>(*encodeJsonText(MacPrefsData{})), MacPrefsData{});
}

TEST(MacPrefsData, RecordsDifferingOnlyInTheUnitAreNotEqual) {
    MacPrefsData a;
    MacPrefsData b;
    b.dxfUnit = "inch";
    EXPECT_NE(a, b);
    EXPECT_NE(b, a);
}

// JSON has no notation for infinity, so the encoding gives no text at all instead of one with a
// wrong or missing number. Saving relies on this to recognise a record it must not store.
TEST(MacPrefsData, ANonFiniteNumberCannotBeEncoded) {
    MacPrefsData d;
    d.camFps = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(encodeJsonText(d));
}

// ---- The owner

class MacPrefsTest : public WorkspaceTest {
  protected:
    // Ends the old owner before building the next one. A plain assignment would construct the new
    // owner first, and the old one's end, which puts the workspace back on default preferences,
    // would then come after the new one's start. An existing workspace is reused, so it survives
    // such a restart.
    MacPrefs& makePrefs() {
        prefs.reset();
        prefs = std::make_unique<MacPrefs>(kv, ws ? *ws : makeWorkspace());
        return *prefs;
    }
    // The owner works on the workspace and, once attached, on the store, so it has to end while
    // the fixture still has both.
    void TearDown() override { prefs.reset(); }

    // Declared before prefs, so it outlives the owner that is given a reference to it when
    // attaching.
    test::CountingSound sound;
    std::unique_ptr<MacPrefs> prefs;
};

TEST_F(MacPrefsTest, AFirstStartAppliesTheDefaultsAndMirrorsIgnoreOutOfBounds) {
    MacPrefs& p = makePrefs();
    EXPECT_EQ(p.d(), MacPrefsData{});
    EXPECT_EQ(p.iconScale(), 1.0);
    EXPECT_EQ(p.fontScale(), 1.0);
    EXPECT_EQ(p.cursorScale(), 1.0);
    EXPECT_EQ(p.clickTolerance(), 3.0);
    EXPECT_EQ(p.uiRev(), 0);
    EXPECT_EQ(p.settingsTab(), "editor");
    EXPECT_EQ(p.deviceTab(), "dims");
    EXPECT_EQ(p.textDialogId(), std::nullopt);
    EXPECT_EQ(p.textDialogDraft(), "");
    // The G-code side reads this switch under a key of its own, so the owner writes it there at
    // the start, without waiting for a save. The value has to be a bool, or std::get would throw.
    std::optional<KvValue> mirrored = kv.get(Gcode::kIgnoreOutOfBoundsKey);
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(std::get<bool>(*mirrored), true);
    // Nothing is written under the record's key until a save.
    EXPECT_FALSE(kv.has(MacPrefs::kStorageKey));
}

// Goes through the ways a stored value can be unusable: no value, a value of the wrong kind, an
// array and a text that breaks off. None of them may keep the program from starting with defaults.
TEST_F(MacPrefsTest, LoadFallsBackToTheDefaultsForAnythingButAnObject) {
    EXPECT_EQ(MacPrefs::load(kv), MacPrefsData{});
    kv.setString(MacPrefs::kStorageKey, R"({"rtl": true})");
    EXPECT_EQ(MacPrefs::load(kv), MacPrefsData{}) << "a text is not data";
    storeText(kv, "[1, 2]");
    EXPECT_EQ(MacPrefs::load(kv), MacPrefsData{});
    storeText(kv, "{\"rtl\": tru");
    EXPECT_EQ(MacPrefs::load(kv), MacPrefsData{});
    storeText(kv, R"({"rtl": true, "clickTol": 7})");
    MacPrefsData expected;
    expected.rtl = true;
    expected.clickTol = 7;
    EXPECT_EQ(MacPrefs::load(kv), expected);
    // The constructor loads the stored record and applies it as well, so the tolerance is in force
    // without a save.
    EXPECT_EQ(makePrefs().clickTolerance(), 7);
}

// One setting to change and the value to read back after the save. The getters all return double,
// which lets one table cover the scales, the tolerance and the grid's alpha.
struct ApplyCase {
    const char* name;
    std::function<void(MacPrefsData&)> change;
    std::function<double(const MacPrefs&)> read;
    double expected;
};

// The sizes and the contrast are steps that select a factor, while the click tolerance is used
// directly. Steps beyond the ends take the nearest end: icon size 9 gives 1.3 and -1 gives 0.8.
// The tolerance is held between 0.5 and 20.
TEST_F(MacPrefsTest, SaveAppliesTheClampedScalesToleranceAndGridAlpha) {
    auto tolerance = [](const MacPrefs& p) { return p.clickTolerance(); };
    auto icon = [](const MacPrefs& p) { return p.iconScale(); };
    const std::vector<ApplyCase> cases = {
        {"tolerance below", [](MacPrefsData& d) { d.clickTol = 0.1; }, tolerance, 0.5},
        {"tolerance above", [](MacPrefsData& d) { d.clickTol = 25; }, tolerance, 20},
        {"tolerance inside", [](MacPrefsData& d) { d.clickTol = 7; }, tolerance, 7},
        {"icon size above", [](MacPrefsData& d) { d.iconSize = 9; }, icon, 1.3},
        {"icon size below", [](MacPrefsData& d) { d.iconSize = -1; }, icon, 0.8},
        {"icon size large", [](MacPrefsData& d) { d.iconSize = 2; }, icon, 1.15},
        {"font size larger", [](MacPrefsData& d) { d.fontSize = 2; },
         [](const MacPrefs& p) { return p.fontScale(); }, 1.25},
        {"cursor size large", [](MacPrefsData& d) { d.cursorSize = 1; },
         [](const MacPrefs& p) { return p.cursorScale(); }, 1.35},
        {"grid contrast above", [](MacPrefsData& d) { d.gridContrast = 5; },
         [](const MacPrefs& p) { return p.gridAlpha(); }, 0.5},
        {"grid contrast below", [](MacPrefsData& d) { d.gridContrast = -4; },
         [](const MacPrefs& p) { return p.gridAlpha(); }, 0.16},
        {"grid contrast medium", [](MacPrefsData& d) { d.gridContrast = 1; },
         [](const MacPrefs& p) { return p.gridAlpha(); }, 0.3},
    };
    MacPrefs& p = makePrefs();
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the defaults each time, so one case's change is gone when the next is saved.
        MacPrefsData next;
        c.change(next);
        p.save(next);
        EXPECT_DOUBLE_EQ(c.read(p), c.expected);
        EXPECT_EQ(p.d(), next) << "the record itself is never clamped";
        // The workspace has its own copy of the tolerance for hit testing, and a save has to bring
        // it up to the same clamped value.
        EXPECT_EQ(ws->clickTolerance(), p.clickTolerance());
    }
}

TEST_F(MacPrefsTest, SaveStoresTheRecordAndMirrorsIgnoreOutOfBounds) {
    MacPrefs& p = makePrefs();
    MacPrefsData next;
    next.ignoreOOB = false;
    next.gridSpacing = 2.5;
    p.save(next);
    EXPECT_EQ(kv.getBool(Gcode::kIgnoreOutOfBoundsKey), false);
    // makePrefs ends the first owner, so p must not be used after this line. The comparison with
    // next holds only if the record went through the store.
    EXPECT_EQ(makePrefs().d(), next) << "the next start reads it back";
}

// The revision counts the changes of icon and font size. A change of any other member, even the
// cursor size, is signalled as a record change but leaves the count alone.
TEST_F(MacPrefsTest, UiRevCountsOnlyIconAndFontSizeChanges) {
    MacPrefs& p = makePrefs();
    std::vector<PrefsChange> seen;
    Connection c = p.changed().connect([&](PrefsChange change) { seen.push_back(change); });
    const std::vector<std::pair<std::function<void(MacPrefsData&)>, std::int64_t>> steps = {
        {[](MacPrefsData& d) { d.nudge = 2; }, 0},
        {[](MacPrefsData& d) { d.fontSize = 1; }, 1},
        {[](MacPrefsData& d) { d.iconSize = 3; }, 2},
        {[](MacPrefsData& d) { d.cursorSize = 2; }, 2},
    };
    // Kept across the steps, so each save differs from the one before in exactly one member.
    // Starting from the defaults each time would also take back the previous change and be counted
    // for it.
    MacPrefsData next = p.d();
    for (const auto& [change, rev] : steps) {
        change(next);
        p.save(next);
        EXPECT_EQ(p.uiRev(), rev);
    }
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], PrefsChange::Record);
    // The change value is a set of flags: a save that also raises the revision reports both in one
    // signal, which is why four saves give four entries.
    EXPECT_EQ(seen[1], PrefsChange::Record | PrefsChange::UiRev);
    EXPECT_EQ(seen[3], PrefsChange::Record);
}

// Regression: an unencodable record removed the stored one, losing every preference.
TEST_F(MacPrefsTest, ANonFiniteSaveKeepsTheStoredBytesWhileMemoryFollows) {
    MacPrefs& p = makePrefs();
    MacPrefsData good;
    good.gridSpacing = 4;
    p.save(good);
    const std::string before = storedPrefsText(kv);

    MacPrefsData bad = good;
    // This one member makes the whole record impossible to encode. The other two changes are valid
    // and show that applying and mirroring do not depend on the record being stored.
    bad.camFps = std::nan("");
    bad.clickTol = 7;
    bad.ignoreOOB = false;
    p.save(bad);
    EXPECT_EQ(storedPrefsText(kv), before);
    // NaN is unequal to itself, so comparing the record with bad would fail even though memory
    // holds exactly that value.
    EXPECT_TRUE(std::isnan(p.d().camFps));
    EXPECT_EQ(p.clickTolerance(), 7);
    EXPECT_EQ(kv.getBool(Gcode::kIgnoreOutOfBoundsKey), false);
    EXPECT_EQ(MacPrefs::load(kv), good);
}

TEST_F(MacPrefsTest, AReadOnlyStoreIsLeftAsItIs) {
    // Written through the writable store first, so there is a value whose survival can be checked
    // at the end.
    kv.setString("macTopTab", "sim");
    // Opens the same file as kv, without the right to write. The workspace and its arrange object
    // are built on this store as well, so nothing made here has a way around it.
    KeyValueStore readOnly(kv.file(), KeyValueStore::Access::ReadOnly);
    MacArrange readOnlyArrange(readOnly);
    MacWS w(readOnly, LaunchArguments{}, readOnlyArrange);
    MacPrefs p(readOnly, w);
    MacPrefsData next;
    next.clickTol = 9;
    // The save takes effect in memory but reaches neither the record's key nor the mirrored
    // switch.
    p.save(next);
    EXPECT_EQ(p.clickTolerance(), 9);
    EXPECT_FALSE(kv.has(MacPrefs::kStorageKey));
    EXPECT_FALSE(kv.has(Gcode::kIgnoreOutOfBoundsKey));
    EXPECT_TRUE(kv.has("macTopTab"));
}

TEST_F(MacPrefsTest, DialogFieldsNotifyOnlyOnAChange) {
    MacPrefs& p = makePrefs();
    int changes = 0;
    Connection c = p.changed().connect([&](PrefsChange change) {
        EXPECT_EQ(change, PrefsChange::Dialog);
        ++changes;
    });
    p.setSettingsTab("display");
    // Setting the same tab again is not a change, so the five calls give four notifications.
    p.setSettingsTab("display");
    p.setDeviceTab("gcode");
    p.setTextDialogId("el_1");
    p.setTextDialogDraft("Hello");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(p.settingsTab(), "display");
    EXPECT_EQ(p.deviceTab(), "gcode");
    EXPECT_EQ(p.textDialogId(), "el_1");
    EXPECT_EQ(p.textDialogDraft(), "Hello");
}

// The workspace exists before any owner and then answers with defaults. While an owner lives, its
// record is seen at once after a save; when it ends, the workspace must stop using the record and
// return to the defaults.
TEST_F(MacPrefsTest, TheWorkspaceReadsTheOwnersRecordUntilTheOwnerGoes) {
    MacWS& w = makeWorkspace();
    EXPECT_EQ(w.prefs(), MacPrefsData{});
    MacPrefs& p = makePrefs();
    MacPrefsData next;
    next.groupImported = true;
    p.save(next);
    EXPECT_TRUE(w.prefs().groupImported);
    prefs.reset();
    EXPECT_FALSE(w.prefs().groupImported);
}

// ---- The switches kept with projects

class DeskSwitches : public MacPrefsTest {
  protected:
    // Project "a" stores every switch but allowRotate; "b" stores a desk state without a job
    // origin.
    void SetUp() override {
        Project a;
        a.id = "a";
        a.desk = test::sampleDesk();
        // Leaves one permission unset in an otherwise full state, to tell a switch stored as false
        // from one not stored at all.
        a.desk->allowRotate.reset();
        Project b;
        b.id = "b";
        b.desk = DeskState{};
        b.desk->cutSelected = false;
        // A start point without a job origin. Restoring has to ignore it, because the two are only
        // taken together.
        b.desk->startFrom = "current";
        openWith({a, b});
    }
    void withPrefs(const std::function<void(MacPrefsData&)>& change) {
        MacPrefsData d;
        change(d);
        // The preferences are saved before attaching because attach already restores the active
        // project's switches, and which ones it restores depends on them.
        makePrefs().save(d);
        prefs->attach(*store, sound);
    }
    // Changes the active project and then restores by hand. No watch is set up in the tests that
    // use this, so changing the project alone would not touch the switches.
    void activate(const std::string& id) {
        store->edit([&](AppState& s) { s.activeProjectId = id; });
        prefs->restoreStateFromProject();
    }
};

TEST_F(DeskSwitches, TheWindowsWatchKeepsChangedSwitchesAndRestoresAnotherProjects) {
    withPrefs([](MacPrefsData& d) { d.saveCutSel = true; });
    // From here on the watch does what the other tests do by hand: a changed switch is written
    // into the active project, and a change of project restores the switches of the new one.
    ProjectSwitchWatch watch(*store, *ws, *prefs);
    ws->setCutSelected(true);
    EXPECT_EQ(store->activeProject()->desk->cutSelected, true);
    // The restore has to come before any saving. If the switch still set from a were written
    // first, b's stored false would be lost and the next check would see true.
    store->edit([](AppState& s) { s.activeProjectId = "b"; });
    EXPECT_FALSE(ws->cutSelected()) << "b stored false";
    ws->setCutSelected(true);
    EXPECT_EQ(store->activeProject()->desk->cutSelected, true);
    store->edit([](AppState& s) { s.activeProjectId = "a"; });
    EXPECT_TRUE(ws->cutSelected());
}

// With saveCutSel off, the two selection switches are set from the defaults at each restore and
// the project's values are not looked at. Start point and permissions belong to other settings and
// stay as they were.
TEST_F(DeskSwitches, WithoutSaveCutSelTheDefaultsWinWhateverTheProjectStored) {
    withPrefs([](MacPrefsData& d) {
        d.defCutSel = true;
        d.defSelOrigin = true;
    });
    activate("b");
    EXPECT_TRUE(ws->cutSelected()) << "b stored false";
    EXPECT_TRUE(ws->useSelOrigin());
    // Nothing else is restored.
    EXPECT_EQ(ws->startFrom(), "absolute");
    EXPECT_TRUE(ws->allowMove());
}

TEST_F(DeskSwitches, WithSaveCutSelAStoredValueWinsAndAMissingOneTakesTheDefault) {
    withPrefs([](MacPrefsData& d) {
        d.saveCutSel = true;
        d.defSelOrigin = true;
    });
    activate("a");
    EXPECT_TRUE(ws->cutSelected());
    EXPECT_FALSE(ws->useSelOrigin()) << "stored false";
    activate("b");
    EXPECT_FALSE(ws->cutSelected()) << "stored false";
    EXPECT_TRUE(ws->useSelOrigin()) << "not stored: the default";
}

// The origin and the start point are restored as a pair. Project b has no origin, so its start
// point "current" is passed over and both keep what a had set.
TEST_F(DeskSwitches, AnUnsetJobOriginLeavesOriginAndStartPointAsTheyAre) {
    withPrefs([](MacPrefsData& d) { d.saveJobOrigin = true; });
    activate("a");
    EXPECT_EQ(ws->jobOrigin(), 4);
    EXPECT_EQ(ws->startFrom(), "user");
    activate("b");
    EXPECT_EQ(ws->jobOrigin(), 4);
    EXPECT_EQ(ws->startFrom(), "user") << "b's start point goes with an origin only";
}

TEST_F(DeskSwitches, SaveSwitchesRestoresOnlyTheStoredPermissions) {
    withPrefs([](MacPrefsData& d) { d.saveSwitches = true; });
    // Both are turned off first, so that the two outcomes differ: the stored true of a turns
    // moving on again, while rotating, which a does not store, stays off.
    ws->setAllowMove(false);
    ws->setAllowRotate(false);
    activate("a");
    EXPECT_TRUE(ws->allowMove());
    EXPECT_FALSE(ws->allowSize());
    EXPECT_FALSE(ws->allowRotate()) << "not stored: kept";
}

TEST_F(DeskSwitches, TwoSavesWithoutAChangeUpdateTheProjectOnce) {
    withPrefs([](MacPrefsData& d) {
        d.saveCutSel = true;
        d.saveJobOrigin = true;
        d.saveSwitches = true;
    });
    activate("b");
    int updates = 0;
    // Connected only after the project has been activated, so the counter starts with the saves.
    // Changes of the store that do not concern the projects are left out.
    Connection c = store->changed().connect([&](StoreChange change) {
        if (touches(change, StoreChange::Projects)) {
            ++updates;
        }
    });
    // Without a watch these calls change only the workspace. The first save then writes both at
    // once, and the second finds the project already equal and leaves it alone.
    ws->setCutSelected(true);
    ws->setJobOrigin(8);
    prefs->saveStateToProject();
    prefs->saveStateToProject();
    EXPECT_EQ(updates, 1);
    const DeskState& saved = *store->activeProject()->desk;
    EXPECT_EQ(saved.cutSelected, true);
    EXPECT_EQ(saved.jobOrigin, 8);
    // As restored from "a" when attached.
    EXPECT_EQ(saved.startFrom, "user");
    EXPECT_EQ(saved.allowMove, true);
    EXPECT_EQ(saved.allowSize, false);
    EXPECT_EQ(saved.allowRotate, true);
}

TEST_F(DeskSwitches, NothingIsSavedBeforeAttachOrWhenNoSwitchIsKept) {
    MacPrefsData keepCutSel;
    keepCutSel.saveCutSel = true;
    // The owner has its preferences but no store yet, so neither the restore inside activate nor
    // the save has a project to work on.
    makePrefs().save(keepCutSel);
    activate("b");
    ws->setCutSelected(true);
    prefs->saveStateToProject();
    EXPECT_EQ(store->activeProject()->desk->cutSelected, false) << "not attached";

    prefs->save(MacPrefsData{});
    prefs->attach(*store, sound);
    // Set once more because attaching restores the switches, and with saveCutSel off that puts
    // cutSelected back to its default.
    ws->setCutSelected(true);
    prefs->saveStateToProject();
    EXPECT_EQ(store->activeProject()->desk->cutSelected, false) << "no switch is kept";

    // The switch in the workspace is still true from before; turning the setting on is all that
    // was needed for the save to write it.
    prefs->save(keepCutSel);
    prefs->saveStateToProject();
    EXPECT_EQ(store->activeProject()->desk->cutSelected, true);
}

TEST_F(DeskSwitches, ASecondAttachBindsNothing) {
    withPrefs([](MacPrefsData& d) { d.defCutSel = false; });
    EXPECT_EQ(prefs->store(), store.get());
    // Differs from the default of false on purpose: if the second attach restored again, the
    // switch would fall back to false.
    ws->setCutSelected(true);
    AppStore& first = *store;
    prefs->attach(first, sound);
    EXPECT_TRUE(ws->cutSelected()) << "no second restore";
    EXPECT_EQ(prefs->store(), &first);
}

// Attaching starts the duties the owner hosts: the autosave writes the project file of the
// active project, a changed interval restarts its count, and a failed job sounds.
TEST_F(DeskSwitches, AttachStartsTheAutosaveAndTheJobFollowUp) {
    withPrefs([](MacPrefsData& d) { d.autosaveMin = 2; });
    AutosaveLoop* loop = prefs->autosaveLoop();
    ASSERT_NE(loop, nullptr);
    prefs->attach(*store, sound);
    EXPECT_EQ(prefs->autosaveLoop(), loop) << "a second attach starts no second loop";

    MacPrefsData every1 = prefs->d();
    every1.autosaveMin = 1;
    // 90 of the 120 seconds pass, so nothing is due yet. If the time already waited counted
    // towards the new interval of 60 seconds, the save would be overdue at once instead of a full
    // minute later.
    executor.advance(std::chrono::seconds(90));
    prefs->save(every1);  // the count starts again: the next save is due 60 s from now
    executor.advance(std::chrono::seconds(59));
    // Lets a save that may be running finish before looking, so the check that nothing was saved
    // cannot pass merely because the save was still under way.
    ASSERT_TRUE(executor.runUntil([&] { return !loop->saving(); }));
    EXPECT_FALSE(loop->lastAutosave());
    executor.advance(std::chrono::seconds(1));
    ASSERT_TRUE(executor.runUntil([&] { return !loop->saving(); }));
    ASSERT_TRUE(loop->lastAutosave());
    // Reads the written file back, with a limit of 1 MiB, and decodes it, which shows that the
    // autosave leaves a complete project file and that it holds the active project.
    const std::string bytes = readFileLimited(*loop->lastAutosave(), 1 << 20);
    std::optional<PKProjectFile::Decoded> decoded =
        PKProjectFile::decode(bytes, store->importsFolder());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->projects.front().id, "a");

    // The job goes straight to the error status with no run before it. The reaction is queued on
    // the executor, so runReady has to run before the sound is counted.
    store->edit([](AppState& s) {
        s.job = JobState{};
        s.job->status = "error";
    });
    executor.runReady();
    EXPECT_EQ(sound.plays, 1) << "playErrorSound is on by default";
}

}  // namespace
}  // namespace pelkor
