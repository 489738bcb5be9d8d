// mac_optimize_test.cpp - The cut-order options: defaults, stored values and the clamped direction.
#include <gtest/gtest.h>

#include <string>

#include "desktop/model/job/mac_optimize.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

using test::TempDir;

// Checks the cut-order options against a real key-value store in a temporary folder, new for each
// test. The tests put raw values in the store and then build the options on it, or change the
// options and look in the store. Building a second object on the same store shows what a later
// start would read.
class OptimizeTest : public ::testing::Test {
  protected:
    // Declared before the store, so the folder exists when the database opens and is removed only
    // after it has closed.
    TempDir temp;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
};

TEST_F(OptimizeTest, AFreshStoreGivesTheDefaults) {
    Gcode::CutOptimize expected;
    expected.orderByLayer = true;
    expected.innerFirst = false;
    expected.reduceTravel = false;
    expected.direction = 0;
    expected.bidirectional = true;
    expected.orderByGroup = true;
    expected.bestStart = true;
    expected.chooseCorners = true;
    expected.reduceTurns = false;
    expected.removeOverlaps = false;
    EXPECT_EQ(MacOptimize(kv).options(), expected);
}

TEST_F(OptimizeTest, TheDirectionIsHeldAsStoredAndClampedWhenUsed) {
    struct Case {
        const char* name;
        KvValue stored;
        std::int64_t held;
        std::int64_t used;
    };
    // The stored number is held as it is and limited to 0 to 4 only in the options handed out: 7
    // is used as 4, -2 as 0. Text is not parsed, so "3" counts as 0, while the double 2.0 is
    // accepted as 2.
    const std::vector<Case> cases = {
        {"above", std::int64_t{7}, 7, 4},
        {"below", std::int64_t{-2}, -2, 0},
        {"text", std::string("3"), 0, 0},
        {"whole double", 2.0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv.set("mac.opt.dir", c.stored);
        MacOptimize optimize(kv);
        EXPECT_EQ(optimize.direction(), c.held);
        EXPECT_EQ(optimize.options().direction, c.used);
    }
}

TEST_F(OptimizeTest, StoredSwitchesOfAnotherKindTakeTheirDefaults) {
    kv.setBool("mac.opt.layer", false);
    kv.setBool("mac.opt.inner", true);
    // A string does not count as a switch, whatever it says: "no" leaves this one on and "yes"
    // leaves the next one off, which are their defaults.
    kv.setString("mac.opt.bi", "no");
    kv.setString("mac.opt.travel", "yes");
    MacOptimize optimize(kv);
    EXPECT_FALSE(optimize.orderByLayer());
    EXPECT_TRUE(optimize.innerFirst());
    EXPECT_TRUE(optimize.bidirectional());
    EXPECT_FALSE(optimize.reduceTravel());
}

TEST_F(OptimizeTest, ASettingIsStoredAtOnceAndTheHookFollowsIt) {
    MacOptimize optimize(kv);
    // Taken before any change and called after all of them, so it has to read the current values
    // and not a copy from this moment.
    const auto hook = optimize.optionsHook();
    int changes = 0;
    Connection c = optimize.changed().connect([&] { ++changes; });
    optimize.setChooseCorners(false);
    EXPECT_EQ(kv.get("mac.opt.corner"), KvValue(false));
    optimize.setDirection(3);
    EXPECT_EQ(kv.get("mac.opt.dir"), KvValue(std::int64_t{3}));
    optimize.setRemoveOverlaps(true);
    optimize.setReduceTurns(true);
    optimize.setReduceTravel(true);
    optimize.setInnerFirst(true);
    optimize.setOrderByLayer(false);
    optimize.setOrderByGroup(false);
    optimize.setBestStart(false);
    optimize.setBidirectional(false);
    // Ten setters, each given a value other than its default, and one signal for each.
    EXPECT_EQ(changes, 10);

    const Gcode::CutOptimize now = hook();
    EXPECT_EQ(now, optimize.options());
    EXPECT_EQ(now.direction, 3);
    EXPECT_FALSE(now.chooseCorners);
    EXPECT_EQ(MacOptimize(kv).options(), now) << "the next start reads the same";
}

}  // namespace
}  // namespace pelkor
