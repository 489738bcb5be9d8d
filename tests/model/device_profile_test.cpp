// device_profile_test.cpp - Device profiles in the key-value store, the scan table and its CSV.
#include "model/device/device_profile.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/text/json_record.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"
#include "record_samples.h"

namespace pelkor {
namespace {

// Checks how a device profile is saved to and loaded from a key-value store, how its scan table
// turns a feed into a line shift, how that table passes through CSV, and how motion limits for the
// simulation are bounded. The storage tests write through save, or plant raw text under the same
// key to reach the decoder's fallbacks. There are two levels of these: unreadable text gives the
// model's defaults, while a readable record replaces just the members it can't use. The scan and
// limit tests need no store and work on profiles built in memory.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class DeviceProfileStorage : public ::testing::Test {
  protected:
    // Goes around the profile's own encoder, so a test can plant text that save would not write.
    // It stores bytes because a value stored as a string counts as absent.
    void storeText(std::string_view model, std::string_view text) {
        store.setBytes(DeviceProfile::storageKey(model), KvBytes(text.begin(), text.end()));
    }

    // Must be declared before the store: members are built in this order and destroyed in reverse,
    // so the store's path exists when it opens and the store is gone before the directory object
    // is.
    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

TEST_F(DeviceProfileStorage, NothingStoredGivesTheModelsDefaults) {
    DeviceProfile v9 = DeviceProfile::load(store, "v9");
    EXPECT_EQ(v9.width, 160);
    EXPECT_EQ(v9.height, 160);
    EXPECT_EQ(v9.sMax, 1000);
    EXPECT_EQ(v9.baud, 115200);
    EXPECT_EQ(v9.origin, 2);
    EXPECT_EQ(v9.air, "M8");
    EXPECT_EQ(v9.transfer, "buffered");
    EXPECT_TRUE(v9.retFinish);
    EXPECT_TRUE(v9.sEvery);
    DeviceProfile expected;
    expected.width = 160;
    expected.height = 160;
    // Comparing whole profiles also covers the members not checked one by one: the V9 differs from
    // the general defaults in width and height alone.
    EXPECT_EQ(v9, expected);

    // A model without defaults of its own gets the plain record. The name isn't trimmed, so "v9 "
    // with a trailing blank is not the V9.
    for (std::string_view model : {"V75", "k40", "", "v9 "}) {
        SCOPED_TRACE(model);
        EXPECT_EQ(DeviceProfile::load(store, model), DeviceProfile());
        EXPECT_FALSE(DeviceProfile::hasStored(store, model));
    }
}

TEST_F(DeviceProfileStorage, SavedUnderTheLowerCasedModel) {
    DeviceProfile profile = test::sampleDeviceProfile();
    ASSERT_TRUE(profile.save(store, "V9"));
    EXPECT_EQ(DeviceProfile::storageKey("V9"), "pk.device.profile.v9");
    EXPECT_TRUE(store.has("pk.device.profile.v9"));
    EXPECT_TRUE(DeviceProfile::hasStored(store, "V9"));
    EXPECT_TRUE(DeviceProfile::hasStored(store, "v9"));
    EXPECT_EQ(DeviceProfile::load(store, "v9"), profile);
    EXPECT_EQ(DeviceProfile::load(store, "v75"), DeviceProfile());
    // Lower-casing goes beyond ASCII: the capital A with diaeresis is folded as well.
    EXPECT_EQ(DeviceProfile::storageKey("\u00C4X"), "pk.device.profile.\u00E4x");
}

TEST_F(DeviceProfileStorage, AStoredProfileKeepsWhatItCanRead) {
    // The stored defaults are the record's, not the product's: width 400 even for the V9.
    storeText("v9", R"({"origin": 0, "width": "160"})");
    DeviceProfile expected;
    expected.origin = 0;
    EXPECT_EQ(DeviceProfile::load(store, "v9"), expected);

    DeviceProfile withTable = test::sampleDeviceProfile();
    nlohmann::json j = *encodeJson(withTable);
    // One incomplete row costs the whole scan table, not just that row; the rest of the profile is
    // kept.
    j["scan"][0].erase("initial");
    storeText("v75", j.dump());
    withTable.scan.clear();
    EXPECT_EQ(DeviceProfile::load(store, "v75"), withTable);
}

TEST_F(DeviceProfileStorage, UnreadableDataGivesTheModelsDefaults) {
    for (std::string_view text :
         {"not json", "[1,2]", "null", "\"text\"", "", "{\"origin\": 1e999}"}) {
        SCOPED_TRACE(text);
        storeText("v9", text);
        // The 1e999 case is valid JSON syntax but overflows a double, and this discards the whole
        // record instead of the one member. hasStored stays true throughout, as it reports that
        // data is present, not that it can be read.
        EXPECT_EQ(DeviceProfile::load(store, "v9"), DeviceProfile::defaultsFor("v9"));
        EXPECT_TRUE(DeviceProfile::hasStored(store, "v9"));
    }
    // A value stored as another kind than data counts as nothing stored.
    store.setString(DeviceProfile::storageKey("v9"), "{}");
    EXPECT_FALSE(DeviceProfile::hasStored(store, "v9"));
    EXPECT_EQ(DeviceProfile::load(store, "v9"), DeviceProfile::defaultsFor("v9"));
}

// Regression: a profile that could not be encoded used to remove the stored one.
TEST_F(DeviceProfileStorage, AProfileThatCannotBeEncodedKeepsTheStoredOne) {
    DeviceProfile good = test::sampleDeviceProfile();
    ASSERT_TRUE(good.save(store, "v75"));
    DeviceProfile bad = good;
    // JSON has no form for NaN or infinity, so encoding must fail, and it has to do so before the
    // store is touched.
    bad.finX = kNaN;
    std::string error;
    EXPECT_FALSE(bad.save(store, "v75", &error));
    EXPECT_EQ(error, "Device profile not saved: non-finite number at finX");
    EXPECT_TRUE(DeviceProfile::hasStored(store, "v75"));
    EXPECT_EQ(DeviceProfile::load(store, "v75"), good);

    // Starting again from the good profile leaves the scan row as the only fault, so the message
    // must name its path, index included.
    bad = good;
    bad.scan[1].shift = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(bad.save(store, "v75", &error));
    EXPECT_EQ(error, "Device profile not saved: non-finite number at scan[1].shift");
    EXPECT_EQ(DeviceProfile::load(store, "v75"), good);
    // The error argument may be left out, and a failed first save must not create an entry.
    EXPECT_FALSE(bad.save(store, "v9"));
    EXPECT_FALSE(DeviceProfile::hasStored(store, "v9"));
}

ScanOffsetRow row(double speed, double shift, double initial = 0) {
    ScanOffsetRow r;
    r.speed = speed;
    r.shift = shift;
    r.initial = initial;
    return r;
}

// Leaves scanLaser at its default, for which the shift applies; the test below sets it to 2 to
// show that it then doesn't.
DeviceProfile scanning(std::vector<ScanOffsetRow> rows) {
    DeviceProfile p;
    p.scanOn = true;
    p.scan = std::move(rows);
    return p;
}

// Feeds are per minute and row speeds per second, so 12000 becomes 200, halfway between rows 100
// and 300, and gives 0.4. Likewise 9000 becomes 150, a quarter of the way, and gives 0.3. Outside
// the table the nearest row's shift holds, without extrapolation.
TEST(DeviceProfileScan, ShiftInterpolatedByFeed) {
    DeviceProfile two = scanning({row(300, 0.6), row(100, 0.2)});  // sorted before use
    struct Case {
        std::string name;
        double feed;
        double shift;
    };
    const std::vector<Case> cases = {
        {"between the rows", 12000, 0.4},         {"at the first row", 6000, 0.2},
        {"below the first row", 60, 0.2},         {"above the last row", 60000, 0.6},
        {"at the last row", 18000, 0.6},          {"a quarter of the way", 9000, 0.3},
        {"a feed that is not a number", kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(two.scanShift(c.feed), c.shift, 1e-12);
    }

    DeviceProfile off = two;
    off.scanOn = false;
    EXPECT_EQ(off.scanShift(12000), 0);
    DeviceProfile second = two;
    second.scanLaser = 2;
    EXPECT_EQ(second.scanShift(12000), 0);
    EXPECT_EQ(scanning({}).scanShift(12000), 0);
    DeviceProfile one = scanning({row(100, 0.25)});
    EXPECT_EQ(one.scanShift(60), 0.25);
    EXPECT_EQ(one.scanShift(60000), 0.25);
    // Two rows share speed 100. Speed 150 is interpolated from the later one, (0.4 + 0.6) / 2 =
    // 0.5; starting from the earlier one would give 0.4. Sorting must therefore keep the order of
    // equal speeds.
    DeviceProfile same = scanning({row(100, 0.2), row(100, 0.4), row(200, 0.6)});
    EXPECT_NEAR(same.scanShift(9000), 0.5, 1e-12);
}

TEST(DeviceProfileScan, CsvInAndOut) {
    std::vector<ScanOffsetRow> rows =
        ScanOffsetRow::parseCsv("speed,lineShift,initialOffset\n100,0.2,0\nx,1\n300, 0.6");
    // An ASSERT, since the lines below index both rows. The header and "x,1" were skipped because
    // their first field isn't a number.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].speed, 100);
    EXPECT_EQ(rows[0].shift, 0.2);
    EXPECT_EQ(rows[1].speed, 300);
    EXPECT_EQ(rows[1].shift, 0.6);
    EXPECT_EQ(rows[1].initial, 0);
    EXPECT_NE(rows[0].id, rows[1].id);
    EXPECT_EQ(rows[0].id.size(), 36u);

    DeviceProfile profile;
    profile.scan = rows;
    EXPECT_EQ(profile.scanOffsetsCsv(), "speed,lineShift,initialOffset\n100,0.2,0\n300,0.6,0\n");
    EXPECT_EQ(DeviceProfile().scanOffsetsCsv(), "speed,lineShift,initialOffset\n");

    // Written as "%g": six significant digits, so a round trip keeps values of that precision.
    profile.scan = {row(1234567, 0.0001, -2.5), row(0.5, 1e-7, 120)};
    EXPECT_EQ(profile.scanOffsetsCsv(),
              "speed,lineShift,initialOffset\n1.23457e+06,0.0001,-2.5\n0.5,1e-07,120\n");
    std::vector<ScanOffsetRow> back = ScanOffsetRow::parseCsv(profile.scanOffsetsCsv());
    ASSERT_EQ(back.size(), 2u);
    // 1234567 was written with six significant digits, as 1.23457e+06, so it returns as 1234570.
    EXPECT_EQ(back[0].speed, 1234570);
    EXPECT_EQ(back[0].shift, 0.0001);
    EXPECT_EQ(back[0].initial, -2.5);
    EXPECT_EQ(back[1].shift, 1e-7);
    EXPECT_EQ(back[1].initial, 120);
}

TEST(DeviceProfileScan, CsvLines) {
    struct Case {
        std::string line;
        std::optional<std::vector<double>> row;  // speed, shift, initial
    };
    // Empty fields are removed before positions are counted, so "1,,2" reads as speed 1 and shift
    // 2. A field holding a blank is not empty: in "1, ,2" it takes the shift's place, fails to
    // parse and rejects the line. Speed and shift are required, whereas a bad or missing initial
    // becomes 0 and a fourth field is ignored. A number must fill its whole field, so "2mm" fails.
    const std::vector<Case> cases = {
        {"100,0.2,0.05", std::vector<double>{100, 0.2, 0.05}},
        {"1,,2", std::vector<double>{1, 2, 0}},
        {",1,2,", std::vector<double>{1, 2, 0}},
        {" 1 ,\t2\t", std::vector<double>{1, 2, 0}},
        {"1,2,x", std::vector<double>{1, 2, 0}},
        {"1,2,3,4", std::vector<double>{1, 2, 3}},
        {"1e2,2.5E-1,+3", std::vector<double>{100, 0.25, 3}},
        {"-5,.5", std::vector<double>{-5, 0.5, 0}},
        {"1", std::nullopt},
        {"", std::nullopt},
        {"1;2", std::nullopt},
        {"1, ,2", std::nullopt},
        {"x,1", std::nullopt},
        {"1,2mm", std::nullopt},
        {"nan,1", std::nullopt},
        {"inf,1", std::nullopt},
        {"1e999,1", std::nullopt},
        {"0x10,1", std::nullopt},
        {"speed,lineShift,initialOffset", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<ScanOffsetRow> r = ScanOffsetRow::fromCsvLine(c.line);
        // Stops here on a mismatch, because the comparison below dereferences c.row whenever r
        // holds a row.
        ASSERT_EQ(r.has_value(), c.row.has_value());
        if (r) {
            EXPECT_EQ((std::vector<double>{r->speed, r->shift, r->initial}), *c.row);
        }
    }
    EXPECT_EQ(ScanOffsetRow::parseCsv("1,2\r\n\r\n3,4\u20285,6\r7,8").size(), 4u);
}

TEST(DeviceProfileLimits, SimulationMembersRaisedToTheirBounds) {
    SimMotionLimits defaults = DeviceProfile().simMotionLimits();
    // SimMotionLimits is filled by position, so reordering its members would silently change what
    // this list means.
    EXPECT_EQ(defaults, (SimMotionLimits{500, 400, 3000, 3000, 3000, 3000, 400, 1, 1, 1}));

    // Each value lies below its bound: 1 for speeds and accelerations, 0 for minCorner and 0.01
    // for the scales, which keeps a scale of 0 from reaching the simulation.
    DeviceProfile low;
    low.rapid = 0.5;
    low.minCorner = -1;
    low.cutScale = 0;
    low.maxX = -3;
    low.engAccY = 0.2;
    SimMotionLimits limits = low.simMotionLimits();
    EXPECT_EQ(limits.rapid, 1);
    EXPECT_EQ(limits.minCorner, 0);
    EXPECT_EQ(limits.cutScale, 0.01);
    EXPECT_EQ(limits.maxX, 1);
    EXPECT_EQ(limits.engAccY, 1);

    // std::max(NaN, bound) would keep the NaN.
    DeviceProfile unknown;
    unknown.maxX = kNaN;
    unknown.maxY = kNaN;
    unknown.cutAccX = kNaN;
    unknown.cutAccY = kNaN;
    unknown.engAccX = kNaN;
    unknown.engAccY = kNaN;
    unknown.rapid = kNaN;
    unknown.minCorner = kNaN;
    unknown.cutScale = kNaN;
    unknown.globalScale = kNaN;
    // NaN ends at the lower bound, not at the member's default: rapid gives 1 here, not 400.
    EXPECT_EQ(unknown.simMotionLimits(), (SimMotionLimits{1, 1, 1, 1, 1, 1, 1, 0, 0.01, 0.01}));
}

}  // namespace
}  // namespace pelkor
