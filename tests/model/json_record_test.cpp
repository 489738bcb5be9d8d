// json_record_test.cpp - The one JSON record coder: errors with paths, numbers, disciplines.
#include "model/text/json_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/app/app_state.h"
#include "model/device/device_profile.h"
#include "record_samples.h"

namespace pelkor {
namespace {

using json = JsonValue;

// A record of this test's own, with member types the stored records do not use.
struct Gauge {
    // Reads take whole numbers that fit the member's own width, so this one ends at 2147483647.
    std::int32_t small = 0;
    std::uint16_t tiny = 0;
    // The optional makes the key one that may be missing under the strict coding; most cases below
    // leave it out and still read.
    std::optional<std::vector<std::int64_t>> marks;

    // Compares all three members, the list's items included, so the limits check below covers the
    // list as well.
    bool operator==(const Gauge&) const = default;
};

// Strict means small and tiny must be present, while marks may be absent because its member is
// optional. The names here are the ones that appear in error paths.
constexpr auto kGaugeCoding =
    jsonRecord<Gauge>(JsonDiscipline::Strict, jsonField("small", &Gauge::small),
                      jsonField("tiny", &Gauge::tiny), jsonField("marks", &Gauge::marks));

// With readJson below, this overload on Gauge connects the type to the generic encode and decode
// functions the tests call. The path is handed on so that a failure can name the member it
// happened in.
bool writeJson(JsonWriter& out, const Gauge& value, const JsonPath& path) {
    return kGaugeCoding.write(out, value, path);
}

bool readJson(const json& in, Gauge& value, const JsonPath& path) {
    return kGaugeCoding.read(in, value, path);
}

// Checks that decoding text as T fails and returns the message. It uses EXPECT and not ASSERT
// because a fatal assertion needs a function returning void; if the text decodes after all, the
// failure is recorded and the caller still gets a string to compare.
template <class T>
std::string decodeError(std::string_view text) {
    std::string error;
    EXPECT_EQ(decodeJsonText<T>(text, &error), std::nullopt) << text;
    return error;
}

TEST(JsonRecord, DecodeErrorsNameThePath) {
    json project = *encodeJson(test::sampleProject());
    // Text that looks like a number is still text and is not converted. Index 1 exists because the
    // sample project has two layers.
    project["layers"][1]["power"] = "60";
    std::string error;
    EXPECT_EQ(decodeJson<Project>(project, &error), std::nullopt);
    EXPECT_EQ(error, "expected integer at layers[1].power");

    json state = *encodeJson(test::sampleAppState());
    // Of a point's members x and y are required, so the missing y is an error; the sample element
    // has two points, which makes index 1 valid.
    state["projects"][0]["elements"][0]["points"][1].erase("y");
    EXPECT_EQ(decodeJson<AppState>(state, &error), std::nullopt);
    EXPECT_EQ(error, "missing value at projects[0].elements[0].points[1].y");

    // The tree is built afresh, or the y erased above would be reported instead of the null set
    // next.
    state = *encodeJson(test::sampleAppState());
    state["settings"]["wifiHost"] = nullptr;
    EXPECT_EQ(decodeJson<AppState>(state, &error), std::nullopt);
    EXPECT_EQ(error, "unexpected null at settings.wifiHost");

    // A fault at the root has no path, so the message ends without an "at" part.
    EXPECT_EQ(decodeError<AppState>("[]"), "expected object");
    // For text cut off in the middle of a value the test asks for some message and leaves its
    // wording open.
    EXPECT_NE(decodeError<AppState>("{\"onboardingDone\": tru"), "");
}

TEST(JsonRecord, IntegerMembersTakeOnlyWholeNumbersInRange) {
    struct Case {
        std::string name;
        std::string text;
        bool reads;
    };
    // What counts is the value and not its spelling: 115200.0 and 1e3 are whole and read. The
    // refused limits are one past the largest value: 2147483648 for 32 bits signed, 65536 for 16
    // bits unsigned, 9223372036854775808 for 64 bits signed.
    const std::vector<Case> cases = {
        {"whole", R"({"small": 115200, "tiny": 7})", true},
        {"fraction", R"({"small": 115200.5, "tiny": 7})", false},
        {"whole written with a point", R"({"small": 115200.0, "tiny": 7})", true},
        {"exponent", R"({"small": 1e3, "tiny": 7})", true},
        {"beyond 32 bits", R"({"small": 2147483648, "tiny": 7})", false},
        {"negative into unsigned", R"({"small": 1, "tiny": -1})", false},
        {"beyond 16 bits", R"({"small": 1, "tiny": 65536})", false},
        {"text", R"({"small": "1", "tiny": 7})", false},
        {"boolean", R"({"small": true, "tiny": 7})", false},
        {"list item fraction", R"({"small": 1, "tiny": 7, "marks": [1, 2.5]})", false},
        {"list item beyond 64 bits", R"({"small": 1, "tiny": 7, "marks": [9223372036854775808]})",
         false},
        {"list at 64-bit limits",
         R"({"small": 1, "tiny": 7, "marks": [9223372036854775807, -9223372036854775808]})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeJsonText<Gauge>(c.text).has_value(), c.reads);
    }
    EXPECT_EQ(decodeJsonText<Gauge>(R"({"small": 1e3, "tiny": 7})")->small, 1000);
    // Members are given in declaration order: the lowest 32-bit value, the highest 16-bit value
    // and a list with the lowest 64-bit value.
    const Gauge limits{std::numeric_limits<std::int32_t>::min(), 65535,
                       std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min()}};
    EXPECT_EQ(decodeJsonText<Gauge>(*encodeJsonText(limits)), limits);
    // Path indexes count from zero, so 2.5, the second item, is marks[1].
    EXPECT_EQ(decodeError<Gauge>(R"({"small": 1, "tiny": 7, "marks": [1, 2.5]})"),
              "expected integer at marks[1]");

    // The stored records: an integer member takes no fraction, a number member takes both.
    json settings = *encodeJson(Settings{});
    settings["baudRate"] = 115200.5;
    EXPECT_EQ(decodeJson<Settings>(settings), std::nullopt);
    // A valid baud rate goes back in first, so that the next decode depends on jogStepMm alone.
    settings["baudRate"] = 115200;
    // This puts a JSON integer where the member is a double, the direction that must be accepted.
    settings["jogStepMm"] = 5;
    // The assertion is fatal because the next line reads through the optional.
    ASSERT_TRUE(decodeJson<Settings>(settings));
    EXPECT_EQ(decodeJson<Settings>(settings)->jogStepMm, 5.0);
    json device = *encodeJson(DeviceState{});
    device["temperature"] = 18.5;
    EXPECT_EQ(decodeJson<DeviceState>(device), std::nullopt);
}

TEST(JsonRecord, ANumberThatIsNotFiniteFailsTheWholeEncoding) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        SCOPED_TRACE(value);
        // A new sample for each value leaves one bad number in the state. It goes into an optional
        // member, which must not be dropped to rescue the rest.
        AppState state = test::sampleAppState();
        (*state.projects[0].elements[0].points)[1].ox = value;
        std::string error;
        EXPECT_EQ(encodeJsonText(state, &error), std::nullopt);
        EXPECT_EQ(error, "non-finite number at projects[0].elements[0].points[1].ox");

        DeviceProfile profile;
        // The per-member fallback of this record belongs to reading; in writing, one bad number
        // still fails the whole profile.
        profile.finX = value;
        EXPECT_EQ(encodeJson(profile), std::nullopt);
    }
}

TEST(JsonRecord, NumbersTooLargeForADoubleAreRefusedOnReading) {
    // They would read as infinity and could never be written back.
    EXPECT_NE(decodeError<PointF>(R"({"x": 1e400, "y": 0})"), "");
    EXPECT_EQ(decodeError<PointF>(R"({"x": 1, "y": -1e999})").empty(), false);
    // A tree built in code can hold infinity without passing the text parser, so the read of the
    // member has to check the range itself, and here the error names the path.
    json infinite = {{"x", std::numeric_limits<double>::infinity()}, {"y", 0}};
    std::string error;
    EXPECT_EQ(decodeJson<PointF>(infinite, &error), std::nullopt);
    EXPECT_EQ(error, "number out of range at x");
    // 1e300 is large but below the double limit of about 1.8e308, so it must come back unchanged.
    EXPECT_EQ(decodeJsonText<PointF>(R"({"x": 1e300, "y": -0})")->x, 1e300);
}

TEST(JsonRecord, NumbersKeepEveryDigitThroughText) {
    PointF p;
    // The sum is 0.30000000000000004 and not 0.3; a writer that keeps fewer than 17 digits would
    // lose the difference.
    p.x = 0.1 + 0.2;
    p.y = 1'700'000'000'123.456789;
    // The smallest positive double, followed by the lowest finite one: both ends of the exponent
    // range must survive the text.
    p.ix = 5e-324;
    p.ox = -1.7976931348623157e308;
    EXPECT_EQ(decodeJsonText<PointF>(*encodeJsonText(p)), p);
}

TEST(JsonRecord, OneBadElementFailsTheListAndEveryOwnerUpToTheState) {
    json state = *encodeJson(test::sampleAppState());
    // Shows that the untouched state decodes, so the failure below comes from the one changed
    // value.
    ASSERT_TRUE(decodeJson<AppState>(state));
    state["projects"][0]["elements"][0]["vt"]["digits"] = "3";  // inside a tolerant record
    std::string error;
    EXPECT_EQ(decodeJson<AppState>(state, &error), std::nullopt);
    EXPECT_EQ(error, "expected integer at projects[0].elements[0].vt.digits");
}

TEST(JsonRecord, PerMemberFallbackStopsTheSpreadAtTheMember) {
    DeviceProfile stored = test::sampleDeviceProfile();
    json j = *encodeJson(stored);
    // A scan row is strict, so losing one key makes the row unreadable, and with it the whole scan
    // list. The fallback happens at the profile's member, not at the row.
    j["scan"][1].erase("initial");
    // Not a whole number, so origin falls back too.
    j["origin"] = 0.5;
    std::optional<DeviceProfile> read = decodeJson<DeviceProfile>(j);
    ASSERT_TRUE(read);
    DeviceProfile expected = stored;
    // The good row at index 0 is lost along with the bad one; the member returns to its default,
    // an empty list.
    expected.scan.clear();
    expected.origin = DeviceProfile{}.origin;
    EXPECT_EQ(*read, expected);
}

TEST(JsonRecord, TextRoundTripsEveryCharacter) {
    std::string every;
    // Starts at 0, so the text includes NUL and the other control characters as well as the quote
    // and the backslash.
    for (int c = 0; c < 0x80; ++c) {
        every += static_cast<char>(c);
    }
    // Adds characters of two, three and four UTF-8 bytes, the line separator and the byte order
    // mark.
    every += "\u00E9\u6FC0\u5149\U0001F525\u2028\uFEFF";
    Profile profile;
    profile.name = every;
    profile.avatarPath = "C:\\a \"b\"\n";
    std::optional<std::string> text = encodeJsonText(profile);
    ASSERT_TRUE(text);
    // Line breaks must leave as escapes, which keeps the encoded text on one line.
    EXPECT_EQ(text->find('\n'), std::string::npos);
    EXPECT_EQ(decodeJsonText<Profile>(*text), profile);
}

TEST(JsonRecord, TextOutIsValidJsonEvenForBrokenUtf8) {
    struct Case {
        std::string in;
        std::string out;
    };
    // EF BF BD is the replacement character U+FFFD. A sequence cut short gives one for its two
    // bytes, while the overlong form gives two and the surrogate three, one for each byte.
    const std::vector<Case> cases = {
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE6\xBF", "cut \xEF\xBF\xBD"},
        {"overlong \xC0\xAF.", "overlong \xEF\xBF\xBD\xEF\xBF\xBD."},
        {"surrogate \xED\xA0\x80!", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        Profile profile;
        profile.name = c.in;
        std::optional<std::string> text = encodeJsonText(profile);
        // Broken text is repaired and the encoding succeeds, unlike a number that is not finite,
        // which fails it.
        ASSERT_TRUE(text);
        std::optional<Profile> back = decodeJsonText<Profile>(*text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->name, c.out);
    }
}

}  // namespace
}  // namespace pelkor
