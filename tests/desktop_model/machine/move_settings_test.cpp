// move_settings_test.cpp - Stored move settings, saved positions, macros and the user origin.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "desktop/model/machine/mac_move.h"
#include "desktop/model/prefs/stored_settings.h"
#include "desktop_model/workspace_fixture.h"
#include "model/text/unicode_text.h"

namespace pelkor {
namespace {

using test::WorkspaceTest;

// Checks how MacMove loads, corrects and saves the move settings held in a key-value store, along
// with the helpers for the user origin, range messages and stored numbers. A test usually writes
// raw values to kv, calls make(), then compares the getters with the bytes now in kv and with the
// store's flash and console line. Loading happens while MacMove is built and may itself write, so
// values have to be in kv before make(). Values that cannot be read are moved to a side key, and
// values that cannot be encoded leave the previous one in place.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A key without bytes gives nullopt, so a comparison with "[]" or "null" also fails when nothing
// was written.
std::optional<std::string> bytesText(const KeyValueStore& kv, std::string_view key) {
    std::optional<KvBytes> bytes = kv.getBytes(key);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(bytes->begin(), bytes->end());
}

// Stores the text as a bytes value. With setString the same text would count as another kind of
// value and be kept aside.
void putBytes(KeyValueStore& kv, std::string_view key, const std::string& text) {
    kv.setBytes(key, KvBytes(text.begin(), text.end()));
}

class MoveSettingsTest : public WorkspaceTest {
  protected:
    // Opens a workspace only if the test has not done so. Each call builds a new MacMove from what
    // kv holds now, so a second call acts like a restart; it also destroys the earlier object, and
    // references to that one must not be used afterwards.
    MacMove& make() {
        if (!ws) {
            openWithElements({});
        }
        move = std::make_unique<MacMove>(kv, *ws);
        return *move;
    }
    // Where the clock of the fixture puts a value kept aside.
    static std::string sideKey(std::string_view key) {
        return std::string(key) + ".unreadable-1700000000000";
    }
    // New lines go to the front of the log. The log must not be empty here.
    std::string newestConsoleLine() const { return store->state().consoleLog.front(); }

    // Being a member of the derived class, it is destroyed before the kv and ws of the base that
    // it was built from.
    std::unique_ptr<MacMove> move;
};

TEST_F(MoveSettingsTest, AFreshStoreGivesTheDefaultsAndWritesTheListsBack) {
    MacMove& m = make();
    EXPECT_EQ(m.dist(), 10);
    EXPECT_EQ(m.speed(), 800);
    EXPECT_EQ(m.zDist(), 10);
    EXPECT_EQ(m.zSpeed(), 250);
    EXPECT_EQ(m.profile(), "V75");
    EXPECT_TRUE(m.positions().empty());
    EXPECT_TRUE(m.macros().empty());
    EXPECT_EQ(m.finishPos(), std::nullopt);
    EXPECT_EQ(m.lastJobPos(), std::nullopt);
    EXPECT_FALSE(m.showLast());
    // The load itself writes these: an empty list is stored as "[]" and no finish position as JSON
    // null, not as a missing key.
    EXPECT_EQ(bytesText(kv, MacMove::kPositionsKey), "[]");
    EXPECT_EQ(bytesText(kv, MacMove::kMacrosKey), "[]");
    EXPECT_EQ(bytesText(kv, MacMove::kFinishKey), "null");
    EXPECT_EQ(kv.get(MacMove::kShowLastKey), KvValue(false));
    EXPECT_EQ(store->flash(), std::nullopt) << "nothing to report";
}

TEST_F(MoveSettingsTest, OnlyStoredNumbersAreTaken) {
    kv.setString(MacMove::kDistKey, "5");
    kv.setInt(MacMove::kSpeedKey, 1200);
    kv.setDouble(MacMove::kZDistKey, 0.5);
    // A bool is not read as the number 1, so the Z speed stays at its default of 250.
    kv.setBool(MacMove::kZSpeedKey, true);
    kv.setString(MacMove::kProfileKey, "V9");
    MacMove& m = make();
    EXPECT_EQ(m.dist(), 10) << "a text counts as absent";
    EXPECT_EQ(m.speed(), 1200);
    EXPECT_EQ(m.zDist(), 0.5);
    EXPECT_EQ(m.zSpeed(), 250);
    EXPECT_EQ(m.profile(), "V9");
}

TEST_F(MoveSettingsTest, APositionWithoutAnIdLoadsWithAFreshOne) {
    // The first record lacks everything but a name, the second has no name and a null zOn. Missing
    // and null fields take defaults, and neither makes the list unreadable.
    putBytes(kv, MacMove::kPositionsKey, R"([{"name": "A"}, {"id": "K", "x": 1, "zOn": null}])");
    MacMove& m = make();
    ASSERT_EQ(m.positions().size(), 2u);
    const MacSavedPos& a = m.positions()[0];
    EXPECT_EQ(a.name, "A");
    // 36 characters is the length of a UUID written with its four hyphens.
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_EQ(a.id, toUpperCase(a.id));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.z, 0);
    EXPECT_FALSE(a.zOn);
    EXPECT_EQ(m.positions()[1], (MacSavedPos{"K", "", 1, 0, 0, false}));
    // The fresh id is written back, so it stays the same from now on.
    EXPECT_NE(bytesText(kv, MacMove::kPositionsKey)->find(a.id), std::string::npos);
}

// Regression: an undecodable stored list or position loaded as empty and was written back over
// the user's data. It is now kept aside first, and the user is told.
TEST_F(MoveSettingsTest, AStoredValueThatCannotBeReadIsKeptAsideAndReported) {
    struct Case {
        const char* name;
        std::string_view key;
        std::string stored;
        const char* installed;
    };
    const std::vector<Case> cases = {
        {"macro without id", MacMove::kMacrosKey, R"([{"name": "m", "gcode": "G0 X1"}])", "[]"},
        {"position of the wrong kind", MacMove::kPositionsKey, R"([{"x": "a"}])", "[]"},
        {"list that is no JSON", MacMove::kPositionsKey, "[{", "[]"},
        {"finish position of the wrong kind", MacMove::kFinishKey, R"({"zOn": 3})", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the side key of the case before. Two cases use the positions key under the
        // same clock time, so the second would otherwise be kept under a name ending in "-2".
        kv.clearAll();
        openWithElements({});
        putBytes(kv, c.key, c.stored);
        MacMove& m = make();
        EXPECT_TRUE(m.positions().empty());
        EXPECT_TRUE(m.macros().empty());
        EXPECT_EQ(m.finishPos(), std::nullopt);
        EXPECT_EQ(bytesText(kv, sideKey(c.key)), c.stored) << "the user's bytes are kept";
        EXPECT_EQ(bytesText(kv, c.key), c.installed);
        const std::string side = sideKey(c.key);
        EXPECT_EQ(store->flash(), "Could not read " + std::string(c.key) + "; kept it as " + side);
        // The console line goes on with a reason in parentheses, which the flash leaves out.
        EXPECT_TRUE(newestConsoleLine().starts_with("Could not read " + std::string(c.key) + " ("))
            << newestConsoleLine();
    }
}

TEST_F(MoveSettingsTest, AListStoredAsAnotherKindOfValueIsKeptAsideToo) {
    kv.setString(MacMove::kMacrosKey, "not bytes");
    MacMove& m = make();
    EXPECT_TRUE(m.macros().empty());
    // The value keeps its kind when moved: it is still a string under the side key, while the
    // original key now holds bytes.
    EXPECT_EQ(kv.getString(sideKey(MacMove::kMacrosKey)), "not bytes");
    EXPECT_EQ(bytesText(kv, MacMove::kMacrosKey), "[]");
}

TEST_F(MoveSettingsTest, AReportWaitsForTheWorkspacesStore) {
    putBytes(kv, MacMove::kMacrosKey, "[1]");
    open();
    store->edit([](AppState& s) { s.settings.language = "en"; });
    // The workspace is made without being given the store, so the failed load has nowhere to
    // report yet and the message has to wait for setStore().
    makeWorkspace();
    MacMove& m = make();
    EXPECT_TRUE(m.macros().empty());
    EXPECT_EQ(store->flash(), std::nullopt);
    ws->setStore(store.get());
    EXPECT_EQ(store->flash(), "Could not read mac.macros; kept it as " + sideKey("mac.macros"));
    // Cleared so that a second delivery of the same report would be seen below.
    store->setFlash(std::nullopt);
    ws->setStore(store.get());
    EXPECT_EQ(store->flash(), std::nullopt) << "told once";
}

TEST_F(MoveSettingsTest, TheReportSpeaksTheStoresLanguage) {
    putBytes(kv, MacMove::kMacrosKey, "[1]");
    openWithElements({});
    store->edit([](AppState& s) { s.settings.language = "ar"; });
    make();
    EXPECT_EQ(store->flash(), "تعذرت قراءة mac.macros؛ حُفظ باسم " + sideKey("mac.macros"));
    // The language is looked up when a message is raised: the same MacMove reports its load in
    // Arabic and its failed save in Chinese.
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    EXPECT_FALSE(move->savePositions({{"P", "p", 0, kInf, 0, false}}));
    EXPECT_EQ(store->flash(), "无法保存 mac.savedPositions，已保留原值");
}

TEST_F(MoveSettingsTest, AUserOriginThatIsNoNumberIsRefused) {
    MacMove& m = make();
    EXPECT_TRUE(m.setUserOrigin(Point{1, 2}));
    // One bad coordinate refuses the whole point, so both the published origin and the stored one
    // stay at 1, 2.
    EXPECT_FALSE(m.setUserOrigin(Point{std::nan(""), 2}));
    EXPECT_EQ(m.userOrigin(), (Point{1, 2}));
    EXPECT_EQ(loadUserOrigin(kv), (Point{1, 2}));
}

TEST_F(MoveSettingsTest, AStoredFinishPositionLoadsAndNullIsNone) {
    putBytes(kv, MacMove::kFinishKey, R"({"id": "F", "name": "finish", "x": 4, "y": 5})");
    EXPECT_EQ(make().finishPos(), (MacSavedPos{"F", "finish", 4, 5, 0, false}));
    // A stored null is a proper value meaning no finish position, so it is neither kept aside nor
    // reported.
    putBytes(kv, MacMove::kFinishKey, "null");
    EXPECT_EQ(make().finishPos(), std::nullopt);
    EXPECT_EQ(store->flash(), std::nullopt);
}

// Regression: a list that could not be encoded removed its key. The previous value now stays,
// stored and published, and the user is told.
TEST_F(MoveSettingsTest, AValueThatCannotBeStoredLeavesThePreviousOne) {
    MacMove& m = make();
    ASSERT_TRUE(m.savePositions({{"P", "one", 1, 2, 3, true}}));
    const std::optional<std::string> before = bytesText(kv, MacMove::kPositionsKey);
    // JSON has no way to write NaN or infinity, so encoding the list fails before the stored value
    // is touched.
    EXPECT_FALSE(m.savePositions({{"Q", "bad", std::nan(""), 0, 0, false}}));
    EXPECT_EQ(bytesText(kv, MacMove::kPositionsKey), before);
    EXPECT_EQ(m.positions(), (std::vector<MacSavedPos>{{"P", "one", 1, 2, 3, true}}));
    EXPECT_EQ(store->flash(), "Could not save mac.savedPositions; the previous value is kept");
    EXPECT_TRUE(newestConsoleLine().find("non-finite") != std::string::npos) << newestConsoleLine();

    ASSERT_TRUE(m.setFinishPosition(MacSavedPos{"F", "finish", 1, 1, 0, false}));
    EXPECT_FALSE(m.setFinishPosition(MacSavedPos{"F", "finish", kInf, 1, 0, false}));
    EXPECT_EQ(m.finishPos()->x, 1);
    // The fallbacks turn a missing or undecodable value into a default record, so the test reports
    // a mismatch and never reads an empty optional.
    EXPECT_EQ(decodeJsonText<MacSavedPos>(bytesText(kv, MacMove::kFinishKey).value_or(""))
                  .value_or(MacSavedPos{})
                  .x,
              1);

    EXPECT_FALSE(m.setSpeed(std::nan("")));
    EXPECT_FALSE(m.setDist(kInf));
    EXPECT_EQ(m.speed(), 800);
    EXPECT_EQ(m.dist(), 10);
    // Loading does not write the default speed, and the refused NaN did not either.
    EXPECT_FALSE(kv.has(MacMove::kSpeedKey));
}

TEST_F(MoveSettingsTest, EverySetterStoresAtOnce) {
    MacMove& m = make();
    int changes = 0;
    Connection c = m.changed().connect([&] { ++changes; });
    ASSERT_TRUE(m.setDist(0.01));
    EXPECT_EQ(kv.get(MacMove::kDistKey), KvValue(0.01));
    ASSERT_TRUE(m.setZSpeed(123.5));
    EXPECT_EQ(kv.get(MacMove::kZSpeedKey), KvValue(123.5));
    m.setProfile("V9");
    EXPECT_EQ(kv.get(MacMove::kProfileKey), KvValue(std::string("V9")));
    ASSERT_TRUE(m.saveMacros({{"M1", "Home", "$H"}}));
    EXPECT_EQ(bytesText(kv, MacMove::kMacrosKey), R"([{"id":"M1","name":"Home","gcode":"$H"}])");
    ASSERT_TRUE(m.setFinishPosition(std::nullopt));
    EXPECT_EQ(bytesText(kv, MacMove::kFinishKey), "null");
    // One signal for each of the five setters called since connecting. Clearing the finish
    // position counts although there was none before.
    EXPECT_EQ(changes, 5);

    // Showing the last position redraws the workspace, also when nothing changed.
    int redraws = 0;
    Connection w = ws->changed().connect([&](WsChange) { ++redraws; });
    m.setShowLast(false);
    EXPECT_EQ(kv.get(MacMove::kShowLastKey), KvValue(false));
    EXPECT_EQ(redraws, 1);
}

TEST_F(MoveSettingsTest, ShowLastNeedsALastJobPosition) {
    kv.setBool(MacMove::kShowLastKey, true);
    // Only X is stored, which makes no position. The flag is therefore turned off and written
    // back, while the lone X stays.
    kv.setDouble(MacMove::kLastJobXKey, 5);
    MacMove& m = make();
    EXPECT_FALSE(m.showLast());
    EXPECT_EQ(kv.get(MacMove::kShowLastKey), KvValue(false));
    EXPECT_EQ(kv.get(MacMove::kLastJobXKey), KvValue(5.0)) << "left as it was";

    // The first load stored false, so the flag must be set again before the second one.
    kv.setBool(MacMove::kShowLastKey, true);
    kv.setInt(MacMove::kLastJobYKey, 6);
    MacMove& again = make();
    EXPECT_TRUE(again.showLast());
    EXPECT_EQ(again.lastJobPos(), (Point{5, 6}));
}

TEST_F(MoveSettingsTest, AnInfiniteLastJobPositionRemovesBothKeys) {
    MacMove& m = make();
    int redraws = 0;
    Connection w = ws->changed().connect([&](WsChange) { ++redraws; });
    m.setLastJobPosition(Point{12, 34});
    EXPECT_EQ(kv.get(MacMove::kLastJobXKey), KvValue(12.0));
    EXPECT_EQ(kv.get(MacMove::kLastJobYKey), KvValue(34.0));
    // X alone is infinite, yet Y goes too, so no half position is left in the store.
    m.setLastJobPosition(Point{kInf, 34});
    EXPECT_FALSE(kv.has(MacMove::kLastJobXKey));
    EXPECT_FALSE(kv.has(MacMove::kLastJobYKey));
    EXPECT_EQ(redraws, 2) << "the canvas redraws its marker each time";
}

TEST_F(MoveSettingsTest, MoveRangeMessageClampsAndSaysSo) {
    openWithElements({});
    EXPECT_EQ(moveRangeMessage(*ws, 600, 0.01, 500), 500);
    EXPECT_EQ(store->flash(), "Allowed range 0.010–500.000; adjusted");
    store->setFlash(std::nullopt);
    EXPECT_EQ(moveRangeMessage(*ws, 250, 1, 30000), 250);
    EXPECT_EQ(store->flash(), std::nullopt);
    // NaN is neither below 0.01 nor above 500, so comparing with the limits alone would let it
    // through. It becomes the lower limit.
    EXPECT_EQ(moveRangeMessage(*ws, std::nan(""), 0.01, 500), 0.01);
    EXPECT_EQ(store->flash(), "Allowed range 0.010–500.000; adjusted");
    store->edit([](AppState& s) { s.settings.language = "zh"; });
    EXPECT_EQ(moveRangeMessage(*ws, -3, 1, 30000), 1);
    EXPECT_EQ(store->flash(), "超出范围 1.000–30000.000，已调整");
}

TEST_F(MoveSettingsTest, TheUserOriginIsAListOfExactlyTwoNumbers) {
    struct Case {
        const char* stored;
        std::optional<Point> origin;
    };
    const std::vector<Case> cases = {
        {"[10, 20]", Point{10, 20}},    {"[10]", std::nullopt}, {"[10, 20, 30]", std::nullopt},
        {R"([10, "a"])", std::nullopt}, {"{}", std::nullopt},   {"[1e999, 2]", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        putBytes(kv, MacMove::kUserOriginKey, c.stored);
        EXPECT_EQ(loadUserOrigin(kv), c.origin);
    }
    saveUserOrigin(kv, Point{12.5, 30});
    EXPECT_EQ(bytesText(kv, MacMove::kUserOriginKey), "[12.5,30]");
    // No origin removes the key, whereas no finish position is stored as null.
    saveUserOrigin(kv, std::nullopt);
    EXPECT_FALSE(kv.has(MacMove::kUserOriginKey));
}

TEST(MoveRecords, CoordTextShowsZOnlyWhenUsed) {
    MacSavedPos p{"id", "p", 12.345, 6, 3, true};
    EXPECT_EQ(p.coordText(), "X: 12.35, Y: 6.00, Z: 3.00");
    // Only the text drops Z; the record still holds 3.
    p.zOn = false;
    EXPECT_EQ(p.coordText(), "X: 12.35, Y: 6.00");
}

// All three fields must be present and be texts. A numeric id is not converted.
TEST(MoveRecords, MacrosDecodeStrictly) {
    EXPECT_TRUE(decodeJsonText<MacMacro>(R"({"id": "a", "name": "b", "gcode": "c"})"));
    EXPECT_FALSE(decodeJsonText<MacMacro>(R"({"id": "a", "name": "b"})"));
    EXPECT_FALSE(decodeJsonText<MacMacro>(R"({"id": 1, "name": "b", "gcode": "c"})"));
}

TEST(StoredSettings, NumbersAndSideKeys) {
    using test::TempDir;
    // Declared before kv, so the database is closed before its directory is removed.
    TempDir temp;
    KeyValueStore kv(temp.path() / "s.sqlite3");
    kv.setString("a", "1");
    kv.setInt("b", 2);
    kv.setDouble("c", 0.25);
    EXPECT_EQ(storedNumber(kv, "a"), std::nullopt);
    EXPECT_EQ(storedNumber(kv, "b"), 2);
    EXPECT_EQ(storedNumber(kv, "c"), 0.25);
    EXPECT_EQ(storedNumber(kv, "d"), std::nullopt);

    ManualClock clock{5};
    // The process clock is global and points at a local here. The checks up to the reset use
    // EXPECT, since an ASSERT would return early and leave the pointer dangling.
    setProcessClock(&clock);
    kv.setString("k", "one");
    EXPECT_EQ(keepStoredValueAside(kv, "k", "why").keptUnder, "k.unreadable-5");
    kv.setString("k", "two");
    // The clock still says 5, so the name k.unreadable-5 is taken and a counter is added.
    EXPECT_EQ(keepStoredValueAside(kv, "k", "why").keptUnder, "k.unreadable-5-2")
        << "an earlier value kept aside is never overwritten";
    setProcessClock(nullptr);
    EXPECT_EQ(kv.getString("k.unreadable-5"), "one");
    EXPECT_EQ(kv.getString("k.unreadable-5-2"), "two");
    // Keeping a value aside moves it: the original key is gone until someone writes it again.
    EXPECT_FALSE(kv.has("k"));
}

}  // namespace
}  // namespace pelkor
