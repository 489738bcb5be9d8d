// precision_settings_test.cpp - Engraving precision settings over a real key-value store.
#include "gcode/emit/precision_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gcode/emit/precision_live.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

// Checks the engraving precision settings against a real store file in a temporary directory.
// gtest builds the fixture anew for each test, so nothing one test stores reaches the next.
// Settings live under keys built from a scope, either the device type or "all", and the tests
// write through the setters or straight into the store, then read back through getters that clamp
// or fall back. The values come together in precisionSignature: quality, line interval, curve
// tolerance and the automatic-material flag. The tests at the end cover arc segment counts, the
// device type of a model name and a live mirror that signals changes.
class PrecisionSettings : public ::testing::Test {
  protected:
    // Members are built in order and destroyed in reverse, so the directory exists before the
    // store opens its file and outlives the store.
    test::TempDir dir;
    KeyValueStore store{dir.path() / "store.sqlite3"};
};

TEST_F(PrecisionSettings, NothingStoredGivesTheDefaults) {
    EXPECT_FALSE(precisionApplyAllStored(store));
    EXPECT_EQ(precisionDeviceType(store), "v75");
    EXPECT_EQ(precisionKey(store, "quality"), "pelkor.precision.v75.quality");
    EXPECT_EQ(precisionQuality(store), "standard");
    EXPECT_DOUBLE_EQ(lineIntervalForQuality(store, precisionQuality(store)), 0.1);
    EXPECT_DOUBLE_EQ(precisionCustomInterval(store), 0.1);
    EXPECT_TRUE(precisionAutoMaterial(store));
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.02);
    EXPECT_FALSE(precisionJobOverride(store).has_value());
    // Interval and tolerance carry three decimals, so 0.1 and 0.02 read 0.100 and 0.020.
    EXPECT_EQ(precisionSignature(store), "standard|0.100|0.020|1");
}

TEST_F(PrecisionSettings, DeviceTypeIsReadLowerCased) {
    // Written past setPrecisionDeviceType, so the lower-casing seen here happens on reading.
    // Without it V9 and v9 would lead to different keys.
    store.setString(kPrecisionDeviceTypeKey, "V9");
    EXPECT_EQ(precisionDeviceType(store), "v9");
    EXPECT_EQ(precisionKey(store, "quality"), "pelkor.precision.v9.quality");
}

TEST_F(PrecisionSettings, ScopesAreIndependentAndSwitchBack) {
    store.setString(kPrecisionDeviceTypeKey, "v9");
    ASSERT_TRUE(setPrecisionQuality(store, "fine"));
    setPrecisionCustomInterval(store, 0.2);
    setPrecisionAutoMaterial(store, false);
    EXPECT_TRUE(store.has("pelkor.precision.v9.quality"));

    setPrecisionApplyAll(store, true);
    EXPECT_EQ(precisionKey(store, "curve"), "pelkor.precision.all.curve");
    // The shared scope does not fall back to the v9 values: fine, 0.2 and false stay unseen and
    // the defaults come back.
    EXPECT_EQ(precisionQuality(store), "standard");
    EXPECT_DOUBLE_EQ(precisionCustomInterval(store), 0.1);
    EXPECT_TRUE(precisionAutoMaterial(store));
    ASSERT_TRUE(setPrecisionQuality(store, "draft"));
    EXPECT_EQ(precisionSignature(store), "draft|0.250|0.020|1");

    // Switching back only changes which keys are read. The draft level went under the shared key,
    // so the v9 set is as it was left.
    setPrecisionApplyAll(store, false);
    EXPECT_EQ(precisionQuality(store), "fine");
    EXPECT_DOUBLE_EQ(precisionCustomInterval(store), 0.2);
    EXPECT_FALSE(precisionAutoMaterial(store));
    // The custom interval of 0.2 stays out of the signature, because the fine level brings its own
    // 0.06.
    EXPECT_EQ(precisionSignature(store), "fine|0.060|0.020|0");

    // Another machine has its own set.
    setPrecisionDeviceType(store, "V75");
    // The setter lowers the case before it stores, so here the raw value is already v75.
    EXPECT_EQ(store.getString(kPrecisionDeviceTypeKey), "v75");
    EXPECT_EQ(precisionQuality(store), "standard");
}

TEST_F(PrecisionSettings, UnusableStoredValuesFallBack) {
    const std::string quality = precisionKey(store, "quality");
    // Level names are matched with their case, so "Fine" is as unusable as "ultra".
    for (const char* text : {"ultra", "", "Fine"}) {
        SCOPED_TRACE(text);
        store.setString(quality, text);
        EXPECT_EQ(precisionQuality(store), "standard");
        EXPECT_EQ(store.getString(quality), text);  // not corrected
    }
    // A number under a text key is not converted; a value of the wrong type reads like a missing
    // one.
    store.setDouble(quality, 3);
    EXPECT_EQ(precisionQuality(store), "standard");

    const std::string custom = precisionKey(store, "customInterval");
    struct Case {
        const char* name;
        KvValue stored;
        double expected;
    };
    // Numbers are clamped to 0.06 to 0.3 on reading, and a stored integer counts as a number: 1
    // becomes 0.3. Text is not parsed, so "0.2" gives the default 0.1.
    const std::vector<Case> cases = {
        {"below the range", 0.05, 0.06},
        {"above the range", 0.5, 0.3},
        {"within", 0.15, 0.15},
        {"whole number", std::int64_t{1}, 0.3},
        {"text", std::string("0.2"), 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.set(custom, c.stored);
        EXPECT_DOUBLE_EQ(precisionCustomInterval(store), c.expected);
        EXPECT_DOUBLE_EQ(lineIntervalForQuality(store, "custom"), c.expected);
    }

    // The text "no" and the number 0 are both ignored rather than taken as false; it takes a
    // stored boolean to turn the flag off.
    store.setString(precisionKey(store, "auto"), "no");
    EXPECT_TRUE(precisionAutoMaterial(store));
    store.setDouble(precisionKey(store, "auto"), 0);
    EXPECT_TRUE(precisionAutoMaterial(store));
    store.setBool(precisionKey(store, "auto"), false);
    EXPECT_FALSE(precisionAutoMaterial(store));

    EXPECT_DOUBLE_EQ(lineIntervalForQuality(store, "ultra"), 0.1);
    EXPECT_DOUBLE_EQ(lineIntervalForQuality(store, ""), 0.1);
    EXPECT_DOUBLE_EQ(lineIntervalForQuality(store, "draft"), 0.25);
    EXPECT_DOUBLE_EQ(lineIntervalForQuality(store, "fine"), 0.06);
}

TEST_F(PrecisionSettings, CurveTolerance) {
    const std::string curve = precisionKey(store, "curve");
    const std::string explicitKey = precisionKey(store, "curveTolMm");
    store.setString(curve, "low");
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.1);
    store.setString(curve, "normal");
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.05);
    store.setString(curve, "medium");
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.02);

    // With both keys set the explicit tolerance wins. The level stays stored as low, and its 0.1
    // shows again once the explicit value is unusable.
    store.setString(curve, "low");
    setCurveToleranceMm(store, 0.03);
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.03);
    for (double ignored : {0.0, -1.0}) {
        store.setDouble(explicitKey, ignored);
        EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.1);
    }
    setCurveToleranceMm(store, 0.03);
    setCurveToleranceMm(store, std::nullopt);
    EXPECT_FALSE(store.has(explicitKey));
    // Stored again first, so that a missing key afterwards proves the setter removed it for -2 and
    // did not merely decline to write.
    setCurveToleranceMm(store, 0.03);
    setCurveToleranceMm(store, -2);
    EXPECT_FALSE(store.has(explicitKey));
    setCurveToleranceMm(store, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(store.has(explicitKey));
}

TEST_F(PrecisionSettings, SettingsDialogStoresALevelOrAnExplicitTolerance) {
    const std::string curve = precisionKey(store, "curve");
    const std::string explicitKey = precisionKey(store, "curveTolMm");
    setCurveToleranceMm(store, 0.07);
    // A value this close to a level counts as the level: the name normal is stored, and the
    // explicit 0.07 is removed because it would otherwise win over it.
    applyCurveToleranceChoice(store, 0.05 + 1e-10);
    EXPECT_EQ(store.getString(curve), "normal");
    EXPECT_FALSE(store.has(explicitKey));

    // 0.033 matches no level, so it goes under the explicit key and the level beneath is kept.
    // That is why clearing it with 0 later leads back to 0.05.
    applyCurveToleranceChoice(store, 0.033);
    EXPECT_EQ(store.getString(curve), "normal");
    EXPECT_EQ(store.getDouble(explicitKey), 0.033);
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.033);

    applyCurveToleranceChoice(store, 0);
    EXPECT_FALSE(store.has(explicitKey));
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.05);

    // The page's curve picker writes only the level: an explicit tolerance still wins.
    setCurveToleranceMm(store, 0.04);
    ASSERT_TRUE(setPrecisionCurveLevel(store, "low"));
    EXPECT_DOUBLE_EQ(curveToleranceMm(store), 0.04);
    // This setter refuses "medium", although curveToleranceMm understands it when it is already
    // stored.
    EXPECT_FALSE(setPrecisionCurveLevel(store, "medium"));
    EXPECT_EQ(store.getString(curve), "low");
}

TEST_F(PrecisionSettings, JobOverrideShapesTheSignatureOnly) {
    ASSERT_TRUE(setPrecisionQuality(store, "draft"));
    setJobQualityOverride(store, "fine");
    // The override replaces the level together with its interval, so draft's 0.25 gives way to
    // 0.060. Eleven characters cover these two fields and their bars.
    EXPECT_EQ(precisionSignature(store).substr(0, 11), "fine|0.060|");
    EXPECT_EQ(precisionQuality(store), "draft");

    setJobQualityOverride(store, "custom");
    // Set after the override and still used: the interval is looked up when the signature is
    // built, not when the override is stored.
    setPrecisionCustomInterval(store, 0.123);
    EXPECT_EQ(precisionSignature(store), "custom|0.123|0.020|1");

    // Stored unchecked; an unknown level has the default interval.
    setJobQualityOverride(store, "turbo");
    EXPECT_EQ(precisionSignature(store), "turbo|0.100|0.020|1");

    setJobQualityOverride(store, std::nullopt);
    EXPECT_FALSE(store.has(kPrecisionJobOverrideKey));
    EXPECT_EQ(precisionSignature(store), "draft|0.250|0.020|1");
}

TEST_F(PrecisionSettings, RejectedLevelsStoreNothing) {
    EXPECT_FALSE(setPrecisionQuality(store, "ultra"));
    EXPECT_FALSE(store.has(precisionKey(store, "quality")));
    EXPECT_EQ(precisionQualityChoices().size(), 4u);
    EXPECT_EQ(precisionQualityChoices()[3], "custom");
    EXPECT_EQ(precisionQualityLabelKey("fine"), "qFine");
    EXPECT_EQ(precisionQualityLabelKey("ultra"), "");
}

TEST(ArcSegmentCount, Examples) {
    struct Case {
        double radius;
        double tolerance;
        std::int64_t expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The counts fit a full turn divided by 2·acos(1 − tolerance/radius), rounded up and held
    // within 32 to 2000. Radius 10 at 0.02 gives 49.7, so 50; radius 1 gives 15.7, so 32; radius
    // 10000 at 0.001 gives about 7025, so 2000. A tolerance that is zero, negative or not below
    // the radius gives 32, as do an infinite radius and NaN.
    const std::vector<Case> cases = {
        {10, 0.02, 50},  {1, 0.02, 32},        {200, 0.02, 223}, {5, 5, 32},
        {10, 0, 32},     {10000, 0.001, 2000}, {10, -1, 32},     {inf, 0.02, 32},
        {nan, 0.02, 32}, {10, nan, 32},        {4, 5, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r=" << c.radius << " tol=" << c.tolerance);
        EXPECT_EQ(arcSegmentCount(c.radius, c.tolerance), c.expected);
    }
}

TEST(PrecisionDeviceType, FollowsTheModel) {
    // The type is found inside a longer model name, while a name without a known type, such as
    // k40, gets v75.
    EXPECT_EQ(deviceTypeOfModel("PELKOR V9 Pro"), "v9");
    EXPECT_EQ(deviceTypeOfModel("V75"), "v75");
    EXPECT_EQ(deviceTypeOfModel("k40"), "v75");
}

TEST_F(PrecisionSettings, LiveMirrorTellsOnlyRealChanges) {
    PrecisionLive live(store);
    int changes = 0;
    Connection connection = live.changed.connect([&] { ++changes; });
    EXPECT_EQ(live.quality(), "standard");
    EXPECT_DOUBLE_EQ(live.customMm(), 0.1);

    live.refresh();
    EXPECT_EQ(changes, 0);

    // The value is clamped before it is stored, so the store holds 0.3 as well and not the 0.5
    // asked for.
    live.setCustomMm(0.5);
    EXPECT_DOUBLE_EQ(live.customMm(), 0.3);
    EXPECT_EQ(store.getDouble(precisionKey(store, "customInterval")), 0.3);
    EXPECT_EQ(changes, 1);
    live.setCustomMm(0.4);  // clamps to the same value
    EXPECT_EQ(changes, 1);

    ASSERT_TRUE(live.pickQuality("fine"));
    EXPECT_EQ(live.quality(), "fine");
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(live.pickQuality("ultra"));
    EXPECT_EQ(live.quality(), "fine");
    EXPECT_EQ(changes, 2);

    // A change of device type alone waits for the next refresh.
    store.setString(kPrecisionDeviceTypeKey, "v9");
    EXPECT_EQ(live.quality(), "fine");
    // The refresh reads the v9 keys, where nothing is stored. Quality and interval both change,
    // yet the signal fires once, from 2 to 3.
    live.refresh();
    EXPECT_EQ(live.quality(), "standard");
    EXPECT_DOUBLE_EQ(live.customMm(), 0.1);
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace pelkor
