// design_records_test.cpp - Projects, elements and their parts as made new and as stored.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>

#include "model/design/project.h"
#include "model/text/json_record.h"
#include "platform/clock.h"

namespace pelkor {
namespace {

using json = JsonValue;

// Checks the design records, from projects and elements down to points, layers and image
// adjustments: what a new one holds, which keys its JSON must have, and what reading repairs. Most
// tests encode a record or take a JSON fixture, remove or change a key, and decode it again to see
// whether it still reads. The key sets gathered here show which members are written at all. The
// last test leaves JSON aside and checks the geometry of an element's points.
std::set<std::string> keysOf(const json& j) {
    std::set<std::string> keys;
    for (const auto& item : j.items()) {
        keys.insert(item.key());
    }
    return keys;
}

// Holds the 22 keys that a new element also writes, with no optional ones. The fixture test relies
// on this, since it expects the text to come back unchanged and each key to be required.
const char* const kElementFixture =
    R"({"id":"el_1","type":"rect","x":1,"y":2,"w":3,"h":4,"fontSize":16,"fontFamily":"sans",
        "bold":false,"italic":false,"underline":false,"rotation":0,"mode":"cut","fill":false,
        "visible":true,"locked":false,"flipH":false,"flipV":false,"cropL":0,"cropT":0,
        "cropR":0,"cropB":0})";

TEST(DesignRecords, NewRecordsHaveFreshIdsAndTheirDefaults) {
    ManualClock clock(1'700'000'000'000.25);
    setProcessClock(&clock);
    Project a;
    Project b;
    DesignElement element;
    // The records are stamped when they are constructed, so the clock can be taken out before the
    // checks. It has to go before the local ManualClock is destroyed, or the process would keep a
    // pointer to a dead object.
    setProcessClock(nullptr);

    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(std::regex_match(a.id, std::regex("proj_[0-9A-F]{10}"))) << a.id;
    EXPECT_TRUE(std::regex_match(element.id, std::regex("el_[0-9A-F]{10}"))) << element.id;
    EXPECT_EQ(a.createdAt, 1'700'000'000'000.25);
    EXPECT_EQ(a.updatedAt, 1'700'000'000'000.25);
    EXPECT_EQ(a.categoryId, "cat_default");
    EXPECT_EQ(a.bedW, 300);
    EXPECT_EQ(a.bedH, 200);
    // The ten keys are those a new project always writes; optional members such as layers or
    // selectedId are left out while they are unset.
    EXPECT_EQ(keysOf(*encodeJson(a)),
              (std::set<std::string>{"id", "name", "cloud", "archived", "categoryId", "bedW",
                                     "bedH", "elements", "createdAt", "updatedAt"}));
    EXPECT_EQ(keysOf(*encodeJson(element)).size(), 22u);

    ProjectCategory builtIn = ProjectCategory::builtInDefault();
    EXPECT_EQ(builtIn.id, "cat_default");
    EXPECT_EQ(builtIn.name, "Default");
    EXPECT_TRUE(builtIn.isDefault);
    EXPECT_EQ(builtIn.color, "#4F7CFF");
}

TEST(DesignRecords, ProjectWithOnlyRequiredKeys) {
    json project = *encodeJson(Project());
    project.erase("cloud");
    // A missing Boolean is a failed read and not a silent false. Putting the key back with the
    // value false is enough to make the project readable.
    EXPECT_EQ(decodeJson<Project>(project), std::nullopt);
    project["cloud"] = false;
    std::optional<Project> read = decodeJson<Project>(project);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->layers || read->desk || read->selectedId || read->importedGcode ||
                 read->sourceGeneratorId);
    EXPECT_TRUE(read->elements.empty());
    // An empty element list is still written as [], unlike an unset optional member, which has no
    // key.
    EXPECT_EQ((*encodeJson(*read))["elements"], json::array());
}

// The stored state, backups and project files all read projects from their records: elements
// that repeat an id keep the first and get fresh ones, in the same order.
TEST(DesignRecords, AProjectReadFromItsRecordGivesRepeatedElementIdsFreshOnes) {
    Project p;
    p.elements.resize(4);
    for (DesignElement& e : p.elements) {
        e.id = "el_same";
    }
    p.elements[2].id = "el_other";
    // The ids now run same, same, other, same, so the elements at 1 and 3 need fresh ones. The x
    // of 7 marks the last element, to show that it keeps its place and content.
    p.elements[3].x = 7;
    std::optional<Project> read = decodeJson<Project>(*encodeJson(p));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->elements.size(), 4u);
    EXPECT_EQ(read->elements[0].id, "el_same");
    EXPECT_EQ(read->elements[2].id, "el_other");
    EXPECT_DOUBLE_EQ(read->elements[3].x, 7);
    const std::set<std::string> ids{read->elements[0].id, read->elements[1].id,
                                    read->elements[2].id, read->elements[3].id};
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(std::regex_match(read->elements[1].id, std::regex("el_[0-9A-F]{10}")));
    // A design without repeats reads back as it was written.
    std::optional<Project> again = decodeJson<Project>(*encodeJson(*read));
    ASSERT_TRUE(again);
    // Once the ids are unique, reading must leave them alone; otherwise each load would change ids
    // that other data may refer to.
    EXPECT_EQ(*again, *read);
}

TEST(DesignRecords, TheElementFixtureAndEachOfItsKeys) {
    json fixture = json::parse(kElementFixture);
    std::optional<DesignElement> element = decodeJson<DesignElement>(fixture);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->id, "el_1");
    EXPECT_EQ(element->mode, "cut");
    EXPECT_EQ(element->h, 4);
    EXPECT_EQ(*encodeJson(*element), fixture);  // no optional member came out present
    for (const auto& item : fixture.items()) {
        SCOPED_TRACE(item.key());
        // Each round starts from the full fixture, so exactly one key is missing and the failure
        // can be put down to that key.
        json less = fixture;
        less.erase(item.key());
        EXPECT_EQ(decodeJson<DesignElement>(less), std::nullopt);
    }
}

TEST(DesignRecords, SmallRecordsEncodeOnlyWhatIsPresent) {
    DeskState desk;
    desk.startFrom = "current";
    EXPECT_EQ(*encodeJson(desk), json({{"startFrom", "current"}}));
    // No key of a DeskState is required, so an empty object reads as the default one.
    EXPECT_EQ(decodeJsonText<DeskState>("{}"), DeskState());

    PointF point;
    point.x = 1;
    point.y = 2;
    EXPECT_EQ(*encodeJson(point), json({{"x", 1.0}, {"y", 2.0}}));

    json layer = {{"index", 0},    {"mode", "line"}, {"speed", 1000},   {"power", 50},
                  {"minPower", 0}, {"passes", 1},    {"interval", 0.1}, {"output", true},
                  {"show", true},  {"air", false}};
    EXPECT_TRUE(decodeJson<LayerParams>(layer));
    // The value removed was 0, yet its absence still fails the read: a layer's minPower has to be
    // stated and is not filled in.
    layer.erase("minPower");
    EXPECT_EQ(decodeJson<LayerParams>(layer), std::nullopt);
}

// Unlike elements and layers, these adjustments take the default for a missing key. The same goes
// for null, so gamma comes out as 1, while a value of the wrong type, such as a number for dither,
// still fails.
TEST(DesignRecords, ImageAdjustFillsInWhatIsMissing) {
    std::optional<ImageAdjust> empty = decodeJsonText<ImageAdjust>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->brightness, 0);
    EXPECT_EQ(empty->contrast, 0);
    EXPECT_EQ(empty->gamma, 1);
    EXPECT_FALSE(empty->invert);
    EXPECT_FALSE(empty->negative);
    EXPECT_EQ(empty->dither, "grayscale");
    EXPECT_EQ(empty->threshold, 128);
    EXPECT_EQ(empty->dpi, 254);
    ImageAdjust floyd;
    floyd.dither = "floyd";
    EXPECT_EQ(decodeJsonText<ImageAdjust>(R"({"dither":"floyd","gamma":null})"), floyd);
    EXPECT_EQ(decodeJsonText<ImageAdjust>(R"({"dither":1})"), std::nullopt);
}

TEST(DesignRecords, TransformPointMirrorsThenRotatesAboutTheCentre) {
    struct Case {
        std::string name;
        bool flipH;
        bool flipV;
        double rotation;
        double px, py;
        double x, y;
    };
    // The box is 10 by 10 at the origin, so its centre is (5, 5). In the combined case (2, 5) is
    // mirrored to (8, 5), and the quarter turn then takes it to (5, 8). Turning first would end at
    // (5, 2), so this case fixes the order.
    const std::vector<Case> cases = {
        {"mirror x", true, false, 0, 2, 3, 8, 3},
        {"mirror y", false, true, 0, 2, 3, 2, 7},
        {"rotate 90", false, false, 90, 10, 5, 5, 10},
        {"mirror, then rotate 90", true, false, 90, 2, 5, 5, 8},
        {"rotate -90", false, false, -90, 10, 5, 5, 0},
        {"rotate 180", false, false, 180, 0, 0, 10, 10},
        {"untouched", false, false, 0, 2, 3, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignElement e;
        e.x = 0;
        e.y = 0;
        e.w = 10;
        e.h = 10;
        e.flipH = c.flipH;
        e.flipV = c.flipV;
        e.rotation = c.rotation;
        DesignElement::Point p = e.transformPoint(c.px, c.py);
        // The tolerance is needed because the sine and cosine of a right angle in radians are not
        // exact in floating point.
        EXPECT_NEAR(p.x, c.x, 1e-9);
        EXPECT_NEAR(p.y, c.y, 1e-9);
    }
    DesignElement unknown;
    // A rotation that is not a number comes through in the result and is not treated as no
    // rotation.
    unknown.rotation = std::nan("");
    EXPECT_TRUE(std::isnan(unknown.transformPoint(1, 1).x));
}

}  // namespace
}  // namespace pelkor
