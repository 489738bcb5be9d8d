// opt_sheet_test.cpp - The cut-order options sheet's draft, enable rules and OK.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/job/opt_sheet.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// Exercises the options sheet as a draft: it is filled from the stored options, edited freely and
// written back only by apply. The tests share this list of ten store keys to tell an untouched
// store from one written in full. Greyed switches are also followed through apply, since being
// disabled must not change what they hold.
const std::vector<std::string> kKeys = {
    "mac.opt.layer", "mac.opt.inner", "mac.opt.travel", "mac.opt.dir",   "mac.opt.bi",
    "mac.opt.group", "mac.opt.start", "mac.opt.corner", "mac.opt.turns", "mac.opt.overlap"};

class OptSheetTest : public ::testing::Test {
  protected:
    test::TempDir temp;
    KeyValueStore kv{temp.path() / "store.sqlite3"};
};

TEST_F(OptSheetTest, AStoredDirectionOutOfRangeShowsClampedAndOkStoresIt) {
    // 9 is past the last direction. The sheet shows it as 4, "Top to bottom", and apply then
    // replaces the stored 9 with that 4.
    kv.setInt("mac.opt.dir", 9);
    MacOptimize options(kv);
    OptSheetModel sheet(options);
    EXPECT_EQ(sheet.directionTitle(), "Top to bottom");
    sheet.apply(options);
    EXPECT_EQ(kv.getInt("mac.opt.dir"), 4);
}

TEST_F(OptSheetTest, NothingIsWrittenBeforeOkAndOkWritesAllTen) {
    MacOptimize options(kv);
    {
        // This sheet goes out of scope without apply, which is how a cancel looks. Its edits must
        // reach neither the store nor the options object.
        OptSheetModel cancelled(options);
        cancelled.draft().innerFirst = true;
        cancelled.draft().direction = 2;
    }
    for (const std::string& key : kKeys) {
        EXPECT_FALSE(kv.get(key).has_value()) << key;
    }
    EXPECT_FALSE(options.innerFirst());

    OptSheetModel sheet(options);
    sheet.draft().innerFirst = true;
    // Only one switch was edited, yet all ten keys are written, so the store afterwards holds the
    // complete draft and not just the difference.
    sheet.apply(options);
    for (const std::string& key : kKeys) {
        EXPECT_TRUE(kv.get(key).has_value()) << key;
    }
    EXPECT_TRUE(options.innerFirst());
    EXPECT_EQ(MacOptimize(kv).options(), sheet.draft());
}

TEST_F(OptSheetTest, GreyedSwitchesKeepTheirValues) {
    MacOptimize options(kv);
    OptSheetModel sheet(options);
    sheet.draft().reduceTravel = true;
    sheet.draft().bestStart = true;
    sheet.draft().chooseCorners = true;
    EXPECT_TRUE(sheet.reduceEnabled());
    EXPECT_FALSE(sheet.showDirectionNote());

    // Any fixed direction, here 1, disables the travel switch and shows the note. Corners depend
    // on the best-start switch in the same way.
    sheet.draft().direction = 1;
    EXPECT_FALSE(sheet.reduceEnabled());
    EXPECT_TRUE(sheet.showDirectionNote());
    EXPECT_EQ(sheet.directionTitle(), "Left to right");
    sheet.draft().bestStart = false;
    EXPECT_FALSE(sheet.cornersEnabled());

    // Both switches are greyed at this point but still true in the draft, and apply stores them as
    // true. Going back to direction 0 therefore brings the travel switch back as it was set.
    sheet.apply(options);
    EXPECT_TRUE(options.reduceTravel());
    EXPECT_TRUE(options.chooseCorners());
    sheet.draft().direction = 0;
    EXPECT_TRUE(sheet.reduceEnabled());
}

}  // namespace
}  // namespace pelkor
