// records_test.cpp - Every stored record against the same table: keys, round trip, disciplines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "model/text/json_record.h"
#include "platform/clock.h"
#include "record_samples.h"

namespace pelkor {
namespace {

using json = JsonValue;

// One stored record type, seen through JSON.
struct RecordCase {
    // Shown in failure traces, and also compared in one test to pick out the exception for
    // VarText.
    std::string name;
    // Decides which tests apply to the record and what result they expect.
    JsonDiscipline discipline = JsonDiscipline::Strict;
    std::vector<std::string> keys;          // every key, as the record's table lists them
    std::vector<std::string> optionalKeys;  // the keys of optional members
    json sample;                            // a sample with every member set
    json defaults;                          // the record made without arguments
    // The three functions hide the record's type, so that records of all types fit in one vector
    // and the tests can loop over them.
    std::function<bool()> sampleRoundTrips;
    // False both when decoding fails and when it gives a different record.
    std::function<bool(const json&)> equalsSample;
    std::function<std::optional<json>(const json&)> recode;  // decode, then encode
};

// Builds the type-free view of one record. T is taken from the sample and must have a default
// constructor, an equality operator and a JSON coding. Keys are handed in by hand and not read
// from the coding, so that a renamed or forgotten key becomes a visible difference.
template <class T>
RecordCase recordCase(std::string name, JsonDiscipline discipline, const T& sample,
                      std::vector<std::string> keys, std::vector<std::string> optionalKeys) {
    RecordCase c;
    c.name = std::move(name);
    c.discipline = discipline;
    c.keys = std::move(keys);
    c.optionalKeys = std::move(optionalKeys);
    // Taking the value without a check relies on the sample holding finite numbers, since encoding
    // gives nothing otherwise.
    c.sample = *encodeJson(sample);
    c.defaults = *encodeJson(T{});
    // Captures a copy: the parameter refers to a temporary of the table, which is gone by the time
    // a test calls the function.
    c.sampleRoundTrips = [sample] {
        // Goes through text, so number and string formatting are covered here, while equalsSample
        // works on the tree.
        std::optional<T> back = decodeJsonText<T>(*encodeJsonText(sample));
        return back && *back == sample;
    };
    c.equalsSample = [sample](const json& j) {
        std::optional<T> decoded = decodeJson<T>(j);
        return decoded && *decoded == sample;
    };
    // Needs no sample. Comparing its result with the input shows which keys reached a member and
    // came back; no value means the record was refused.
    c.recode = [](const json& j) -> std::optional<json> {
        std::optional<T> decoded = decodeJson<T>(j);
        return decoded ? encodeJson(*decoded) : std::nullopt;
    };
    return c;
}

// Goes by the list in the table. The strict tests use it to pass over keys that are allowed to be
// missing.
bool isOptional(const RecordCase& c, const std::string& key) {
    return std::find(c.optionalKeys.begin(), c.optionalKeys.end(), key) != c.optionalKeys.end();
}

// Each top-level leaf moved to another value of its kind, distinct per key, so that two keys
// coded through one member, or a key coded into the wrong member, cannot go unnoticed.
json mutateLeaves(json j) {
    // Grows with every key visited, whether or not its value changes, so equal numbers under
    // different keys move by different amounts. The tree is a copy, and the caller's sample stays
    // as it was.
    int salt = 0;
    for (auto& [key, value] : j.items()) {
        ++salt;
        if (value.is_boolean()) {
            value = !value.get<bool>();
        } else if (value.is_number_integer()) {
            // Integers are handled before floating numbers and stay integers, as their members
            // would refuse a fraction. A 5 under the third key becomes 8.
            value = value.get<std::int64_t>() + salt;
        } else if (value.is_number_float()) {
            // The extra quarter gives a whole double a fraction: 2.0 under the third key becomes
            // 5.25. If the key were coded as an integer, decoding would fail.
            value = value.get<double>() + salt + 0.25;
        } else if (value.is_string()) {
            // "usb" under transport becomes "usb~transport", so two text members with the same
            // value part ways. Objects, arrays and nulls are left alone.
            value = value.get<std::string>() + "~" + key;
        }
    }
    return j;
}

// A value of another JSON type than `value`.
json wrongTypeFor(const json& value) {
    // Each answer is chosen to tempt a lenient reader: a number for text, and below it the texts
    // "12" and "true" for a number and a flag. None may be converted.
    if (value.is_string()) {
        return 12;
    }
    if (value.is_number()) {
        return "12";
    }
    if (value.is_boolean()) {
        return "true";
    }
    if (value.is_array()) {
        return json::object();
    }
    // What remains here is an object (or null), and the answer is an array.
    return json::array();
}

// Fixture that puts a fixed clock in place for each test and supplies the table of records. The
// tests hold no knowledge of single records apart from one exception for VarText, so a type added
// to the table is checked by all of them.
class Records : public ::testing::Test {
  protected:
    // Defaults that read the clock come out the same each time.
    void SetUp() override { setProcessClock(&clock_); }
    // The clock is a member of the fixture and dies with it, so the process must let go of the
    // pointer first.
    void TearDown() override { setProcessClock(nullptr); }

    // Call it from inside a test, once SetUp has run: building the table creates default records,
    // and some defaults read the clock. Each call builds new cases, so nothing a test does carries
    // over.
    static std::vector<RecordCase> cases() {
        using D = JsonDiscipline;
        // An entry gives the name, the discipline, a full sample, all keys and then the optional
        // ones. A key of an optional member appears in both lists. The tests consult the optional
        // list for strict records; for the others, the encoded defaults show whether an absent key
        // is written.
        return {
            recordCase("Settings", D::Strict, test::sampleSettings(),
                       {"language",        "unit",       "speedUnit",     "theme",
                        "notifyJob",       "showGrid",   "baudRate",      "wifiHost",
                        "wifiPort",        "wifiPath",   "wifiMode",      "grblMaxS",
                        "laserMode",       "mainboard",  "autoReconnect", "lastTransport",
                        "lastBtAddress",   "lastBtName", "jogFeed",       "jogStepMm",
                        "recentWifi",      "sdFiles",    "preferSdJob",   "productModel",
                        "homeProjectsView"},
                       {}),
            recordCase("Profile", D::Strict, test::sampleProfile(),
                       {"name", "email", "cloudQuotaGB", "avatarPath"}, {"avatarPath"}),
            recordCase("DeviceState", D::Strict, test::sampleDeviceState(),
                       {"connected", "isVirtual", "connectionType", "name", "firmware", "airAssist",
                        "temperature", "state", "mposX", "mposY", "mposZ", "feedRate", "spindle",
                        "ovFeed", "ovSpindle", "lightOn", "lastStatusAt"},
                       {"connectionType", "name", "firmware"}),
            recordCase("BoundDevice", D::Strict, test::sampleBoundDevice(),
                       {"id", "name", "mac", "model", "firmware", "prefer", "ip", "wifiPort",
                        "wifiAvailable", "boundAt"},
                       {"ip"}),
            recordCase("Project", D::Strict, test::sampleProject(),
                       {"id", "name", "cloud", "archived", "categoryId", "bedW", "bedH", "elements",
                        "selectedId", "importedGcode", "createdAt", "updatedAt",
                        "sourceGeneratorId", "layers", "desk"},
                       {"selectedId", "importedGcode", "sourceGeneratorId", "layers", "desk"}),
            recordCase("ProjectCategory", D::Strict, test::sampleCategory(),
                       {"id", "name", "isDefault", "sortOrder", "color", "createdAt", "updatedAt"},
                       {}),
            recordCase("LayerParams", D::Strict, test::sampleLayer(7),
                       {"index", "mode", "speed", "power", "minPower", "passes", "interval",
                        "output", "show", "air", "tabsOn", "tabSkipInner"},
                       {"tabsOn", "tabSkipInner"}),
            recordCase("DeskState", D::Strict, test::sampleDesk(),
                       {"cutSelected", "useSelOrigin", "jobOrigin", "startFrom", "allowMove",
                        "allowSize", "allowRotate"},
                       {"cutSelected", "useSelOrigin", "jobOrigin", "startFrom", "allowMove",
                        "allowSize", "allowRotate"}),
            recordCase(
                "DesignElement", D::Strict, test::sampleElement(),
                {"id",        "type",     "x",          "y",        "w",       "h",
                 "text",      "fontSize", "fontFamily", "fontFace", "bold",    "italic",
                 "underline", "rotation", "mode",       "fill",     "visible", "locked",
                 "flipH",     "flipV",    "src",        "name",     "points",  "cropL",
                 "cropT",     "cropR",    "cropB",      "layer",    "groupId", "paths",
                 "adjust",    "vt",       "textScaleX", "bez",      "tabs",    "tabWidth",
                 "hSpace",    "vSpace",   "alignX",     "alignY",   "distort", "weld"},
                {"text",   "fontFace", "src",    "name",       "points",  "layer", "groupId",
                 "paths",  "adjust",   "vt",     "textScaleX", "bez",     "tabs",  "tabWidth",
                 "hSpace", "vSpace",   "alignX", "alignY",     "distort", "weld"}),
            recordCase("PointF", D::Strict, test::samplePoint(3),
                       {"x", "y", "ix", "iy", "ox", "oy"}, {"ix", "iy", "ox", "oy"}),
            recordCase("ImageAdjust", D::Tolerant, test::sampleImageAdjust(),
                       {"brightness", "contrast", "gamma", "invert", "negative", "dither",
                        "threshold", "dpi"},
                       {}),
            recordCase("VarText", D::Tolerant, test::sampleVarText(),
                       {"mode", "template", "start", "end", "increment", "digits", "current",
                        "csvName", "csvHeader", "csvRows", "csvRow", "autoAdvance"},
                       {}),
            recordCase("ProcessParams", D::Strict, test::sampleParams(),
                       {"power", "speed", "passes", "overscan", "constantPower", "mode"}, {}),
            recordCase(
                "JobState", D::Strict, test::sampleJob(),
                {"projectId", "projectName", "status",           "progress",     "sent",
                 "total",     "params",      "materialPresetId", "materialName", "transport",
                 "error",     "startedAtMs", "pausedTotalMs",    "pauseBeganMs", "remainMs",
                 "execMs",    "execTotalMs", "execLineFrac",     "execLenMm",    "totalLenMm",
                 "startLine"},
                {"transport", "error", "remainMs", "execMs", "execTotalMs", "execLineFrac",
                 "execLenMm", "totalLenMm", "startLine"}),
            recordCase(
                "JobCheckpoint", D::Strict, test::sampleCheckpoint(),
                {"projectId", "projectName", "gcodeFileName", "sent", "total", "params",
                 "materialPresetId", "materialName", "interruptedAtMs", "reason", "rejectedLines",
                 "firstRejectedLine", "firstRejectedText", "firstRejectedReply", "rejectedAhead"},
                {"rejectedLines", "firstRejectedLine", "firstRejectedText", "firstRejectedReply",
                 "rejectedAhead"}),
            recordCase("JobHistoryItem", D::Strict, test::sampleHistoryItem(),
                       {"id", "projectName", "status", "progress", "material", "transport",
                        "isVirtual", "finishedAt"},
                       {}),
            recordCase(
                "KeptBack", D::Tolerant,
                KeptBack{"projects-set-aside-3.json", "proj_0123456789", 1000.5, "proj_abcdef0123"},
                {"file", "id", "updatedAt", "libraryId"}, {}),
            recordCase("AppMessage", D::Strict, test::sampleMessage(),
                       {"id", "title", "body", "type", "read", "ts"}, {}),
            recordCase("ScanOffsetRow", D::Strict, test::sampleScanRow(120),
                       {"id", "speed", "shift", "initial"}, {}),
            recordCase(
                "DeviceProfile", D::PerMember, test::sampleDeviceProfile(),
                {"width",      "height",         "cnc",          "machineCoords", "ptrOn",
                 "ptrX",       "ptrY",           "origin",       "zEnable",       "zReverse",
                 "zRelative",  "zOptimize",      "imperial",     "ctrlPerSec",    "linkUnits",
                 "tabPulse",   "checklistOn",    "checklist",    "frameLoop",     "swapXY",
                 "rotarySave", "scanOn",         "scanLaser",    "scan",          "autoHome",
                 "fastWS",     "fastWSSpeed",    "jogJ",         "dtr",           "fireBtn",
                 "framePct",   "oobWarn",        "clustering",   "retFinish",     "finX",
                 "finY",       "query",          "air",          "sMax",          "baud",
                 "transfer",   "targetBuffer",   "startG",       "endG",          "g0Overscan",
                 "sEvery",     "fetchOnConnect", "checkOffsets", "maxX",          "maxY",
                 "cutAccX",    "cutAccY",        "engAccX",      "engAccY",       "rapid",
                 "cornerAcc",  "minCorner",      "cutScale",     "globalScale"},
                {}),
            recordCase("AppState", D::Tolerant, test::sampleAppState(),
                       {"onboardingDone", "settings", "profile", "device", "projects", "categories",
                        "selectedCategoryId", "activeProjectId", "activePresetId", "customParams",
                        "messages", "job", "jobCheckpoint", "jobHistory", "consoleLog",
                        "boundDevices", "activeDeviceId", "keptBack"},
                       {"activeProjectId", "customParams", "job", "jobCheckpoint"}),
        };
    }

    // The half millisecond gives default times a fraction that must survive coding.
    ManualClock clock_{1'700'000'000'000.5};
};

// Two routes are checked, through text and through the tree, followed by a counter-check with
// changed values. Without it, an equality that ignored members would let both routes pass.
TEST_F(Records, TheSampleRoundTripsThroughTextAndComparesEqual) {
    for (const RecordCase& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.sampleRoundTrips());
        EXPECT_TRUE(c.equalsSample(c.sample));
        // Equality looks at the members: a changed value is not equal.
        EXPECT_FALSE(c.equalsSample(mutateLeaves(c.sample)));
    }
}

TEST_F(Records, EncodingWritesExactlyTheTableKeys) {
    for (const RecordCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // A set, because the order of keys in the object is of no interest here.
        std::set<std::string> written;
        for (const auto& item : c.sample.items()) {
            written.insert(item.key());
        }
        // Fails in both directions: for a key that is written but not listed and for one listed
        // but not written. This works because the sample has its optional members set.
        EXPECT_EQ(written, std::set<std::string>(c.keys.begin(), c.keys.end()));
        // The set above would swallow a key listed twice, so the sizes are compared as well.
        EXPECT_EQ(c.keys.size(), std::set<std::string>(c.keys.begin(), c.keys.end()).size());
        // Absent optional members are left out, never written as null.
        for (const auto& item : c.defaults.items()) {
            // Looks at the default record, where optional members can be absent; the full sample
            // could not show this.
            EXPECT_FALSE(item.value().is_null()) << item.key();
        }
    }
}

TEST_F(Records, EveryKeyReadsAndWritesItsOwnMember) {
    for (const RecordCase& c : cases()) {
        SCOPED_TRACE(c.name);
        json moved = mutateLeaves(c.sample);
        // Decoding puts each value into a member and encoding reads it back. If two keys shared a
        // member, both would return the same value and the trees would differ.
        EXPECT_EQ(c.recode(moved), moved);
    }
}

TEST_F(Records, UnknownKeysAreIgnored) {
    for (const RecordCase& c : cases()) {
        SCOPED_TRACE(c.name);
        json later = c.sample;
        // A nested value, to show that an unknown key is skipped whatever it contains.
        later["keyOfALaterVersion"] = {{"nested", {1, 2, 3}}};
        // Differs from the profile's "width" in case alone. If it were matched, the text would be
        // a wrong type and the width would fall back to its default.
        later["Width"] = "case matters";
        EXPECT_TRUE(c.equalsSample(later));
        // Compared with the sample and not with the extended tree: unknown keys are dropped, so
        // they do not survive a read and a write.
        EXPECT_EQ(c.recode(later), c.sample);
    }
}

TEST_F(Records, StrictRecordsFailOnEachMissingOrNullRequiredKey) {
    for (const RecordCase& c : cases()) {
        // The other disciplines keep a default in this situation and have their own test below.
        if (c.discipline != JsonDiscipline::Strict) {
            continue;
        }
        for (const std::string& key : c.keys) {
            // Absent optional members are valid in a strict record.
            if (isOptional(c, key)) {
                continue;
            }
            SCOPED_TRACE(c.name + "." + key);
            // Every key starts from a fresh copy, so the record has a single fault and the refusal
            // can be traced to it.
            json missing = c.sample;
            missing.erase(key);
            EXPECT_EQ(c.recode(missing), std::nullopt);
            // Null is tried separately: the key is there, but it must count as no value for a
            // required member.
            json null = c.sample;
            null[key] = nullptr;
            EXPECT_EQ(c.recode(null), std::nullopt);
        }
    }
}

TEST_F(Records, StrictOptionalsMissingOrNullReadAsAbsentAndAreNotWrittenBack) {
    for (const RecordCase& c : cases()) {
        if (c.discipline != JsonDiscipline::Strict) {
            continue;
        }
        for (const std::string& key : c.optionalKeys) {
            SCOPED_TRACE(c.name + "." + key);
            // The sample without the key serves as input for the missing case and as the expected
            // result for both.
            json expected = c.sample;
            expected.erase(key);
            json null = c.sample;
            null[key] = nullptr;
            EXPECT_EQ(c.recode(expected), expected);
            // Null comes in but nothing goes out: the absent member is left out when the record is
            // written again.
            EXPECT_EQ(c.recode(null), expected);
        }
    }
}

TEST_F(Records, TolerantAndPerMemberRecordsKeepTheDefaultOfAMissingOrNullKey) {
    for (const RecordCase& c : cases()) {
        if (c.discipline == JsonDiscipline::Strict) {
            continue;
        }
        for (const std::string& key : c.keys) {
            // In the sample start is 5 and current is 10, so without current the record reads 5,
            // which is not what the general rule below expects.
            if (c.name == "VarText" && key == "current") {
                continue;  // takes the decoded start instead
            }
            SCOPED_TRACE(c.name + "." + key);
            json expected = c.sample;
            // A default that is written replaces the sample's value. For an optional member such
            // as the state's job, the default record has no such key, so the expected record must
            // lack it too.
            if (c.defaults.contains(key)) {
                expected[key] = c.defaults[key];
            } else {
                expected.erase(key);
            }
            json missing = c.sample;
            missing.erase(key);
            json null = c.sample;
            null[key] = nullptr;
            // The whole record is compared, which also shows that the neighbours of the missing
            // key keep their sample values.
            EXPECT_EQ(c.recode(missing), expected);
            EXPECT_EQ(c.recode(null), expected);
        }
    }
}

TEST_F(Records, AWrongTypeFailsUnlessTheRecordFallsBackPerMember) {
    for (const RecordCase& c : cases()) {
        // Runs over all keys, optional ones included: being allowed to be absent does not permit a
        // value of the wrong type.
        for (const std::string& key : c.keys) {
            SCOPED_TRACE(c.name + "." + key);
            json wrong = c.sample;
            wrong[key] = wrongTypeFor(c.sample[key]);
            // Strict and tolerant records agree here. Tolerance covers a missing or null key,
            // while a wrong type still fails the record as a whole.
            if (c.discipline != JsonDiscipline::PerMember) {
                EXPECT_EQ(c.recode(wrong), std::nullopt);
                continue;
            }
            json expected = c.sample;
            // Reads the default without asking whether it exists. That holds because the one
            // per-member record in the table, DeviceProfile, has no optional keys; an optional
            // member there would need the check used in the test above.
            expected[key] = c.defaults[key];
            EXPECT_EQ(c.recode(wrong), expected);
        }
    }
}

TEST_F(Records, OnlyAnObjectIsARecord) {
    for (const RecordCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // The string "{}" is a JSON text value and is not parsed a second time. The empty array is
        // refused as well, even by records that could fill all their members from defaults,
        // because the fallback works on members and not on the record itself.
        for (const json& notAnObject : {json(nullptr), json(1), json("{}"), json::array()}) {
            EXPECT_EQ(c.recode(notAnObject), std::nullopt);
        }
    }
}

}  // namespace
}  // namespace pelkor
