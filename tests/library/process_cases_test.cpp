// process_cases_test.cpp - The design library asset decoded, its cases and their elements.
#include "library/process_cases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "library/bed_flip.h"
#include "template_checks.h"

namespace pelkor::test {
namespace {

// One entry of an asset, with `elements` as JSON text.
std::string entry(std::string_view id, std::string_view elements = "[]",
                  std::string_view cat = "animals") {
    // The result is one bare `"id":{...}` member, so callers join members with commas and add the
    // outer braces. `id` and `cat` are pasted in without escaping and must hold no quotes or
    // backslashes. `elements` goes in as raw JSON, which lets a test plant a wrong type there.
    return "\"" + std::string(id) + "\":{\"title\":\"T " + std::string(id) +
           "\",\"zh\":\"图\",\"material\":\"Basswood\",\"cat\":\"" + std::string(cat) +
           "\",\"elements\":" + std::string(elements) + "}";
}

ProcessCases casesOver(std::string asset) {
    // The closure owns the text, and the view it returns points into that copy, so the view is
    // good for as long as the closure lives. Capturing the parameter by reference would leave a
    // dangling view once this function returns.
    return ProcessCases([asset = std::move(asset)]() -> std::optional<std::string_view> {
        return std::string_view(asset);
    });
}

// Keeps the order of the library, so comparing the result with a list checks order as well as
// content.
std::vector<std::string> idsOf(const DesignLibraryEntries& library) {
    std::vector<std::string> ids;
    for (const auto& [id, item] : library) {
        ids.push_back(id);
    }
    return ids;
}

// Each row decodes one whole asset and counts the entries that come out. One bad value anywhere
// costs the entire asset, not just the entry or element it sits in.
TEST(ProcessCases, DecodesAllOrNothing) {
    const std::string koi = "design-koi";
    struct Case {
        const char* name;
        // nullopt stands for a source that has no asset at all, which is a different case from
        // text that does not parse.
        std::optional<std::string> asset;
        std::size_t entries;
    };
    // The row with `design-other` pairs a good koi with an unknown id whose element is `{}`, and
    // expects 0: unknown ids are checked too, although they would not be listed. A null is refused
    // for a required string such as `title`, but passes for an optional number such as `y`. Keys
    // the decoder does not know do no harm.
    const Case cases[] = {
        {"a whole entry",
         "{" + entry(koi, R"([{"type":"polyline","mode":"cut","pts":[0,0,1,1]}])") + "}", 1},
        {"no asset", std::nullopt, 0},
        {"not JSON", "{\"design-koi\":", 0},
        {"not an object", "[]", 0},
        {"missing zh",
         R"({"design-koi":{"title":"Koi","material":"m","cat":"animals","elements":[]}})", 0},
        {"title null",
         R"({"design-koi":{"title":null,"zh":"z","material":"m","cat":"animals","elements":[]}})",
         0},
        {"elements not an array",
         R"({"design-koi":{"title":"t","zh":"z","material":"m","cat":"a","elements":{}}})", 0},
        {"pts holding a string",
         "{" + entry(koi, R"([{"type":"polyline","mode":"cut","pts":[0,"0"]}])") + "}", 0},
        {"element without mode", "{" + entry(koi, R"([{"type":"polyline","pts":[0,0,1,1]}])") + "}",
         0},
        {"element without type", "{" + entry(koi, R"([{"mode":"cut","pts":[0,0,1,1]}])") + "}", 0},
        {"bold a number", "{" + entry(koi, R"([{"type":"text","mode":"engrave","bold":1}])") + "}",
         0},
        {"x a string", "{" + entry(koi, R"([{"type":"text","mode":"engrave","x":"5"}])") + "}", 0},
        {"a faulty unknown id", "{" + entry(koi) + "," + entry("design-other", "[{}]") + "}", 0},
        {"integers and nulls for numbers",
         "{" + entry(koi, R"([{"type":"text","mode":"engrave","x":5,"y":null,"fontSize":12}])") +
             "}",
         1},
        {"unknown keys",
         "{" + entry(koi, R"([{"type":"text","mode":"engrave","colour":"red"}])") + "}", 1},
    };
    for (const Case& c : cases) {
        // The rows share the one expectation below, so the row's name is what tells a failure
        // apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadDesignLibrary(c.asset).size(), c.entries);
    }
}

TEST(ProcessCases, DecodesTheMembersOfAnElement) {
    const std::string asset =
        "{" +
        entry("design-koi",
              R"([{"type":"text","mode":"engrave","x":5,"y":6.5,"w":7,"h":8,"text":"Hi",)"
              R"("fontSize":12,"fontFamily":"serif","bold":false,"pts":[1,2]},)"
              R"({"type":"text","mode":"cut","bold":null,"text":null}])") +
        "}";
    const DesignLibraryEntries library = loadDesignLibrary(asset);
    // Must stop the test on failure, since the next line takes a reference to the first entry.
    ASSERT_EQ(library.size(), 1u);
    const LibItem& item = library[0].second;
    EXPECT_EQ(item.title, "T design-koi");
    EXPECT_EQ(item.zh, "图");
    EXPECT_EQ(item.material, "Basswood");
    EXPECT_EQ(item.cat, "animals");
    ASSERT_EQ(item.elements.size(), 2u);
    // The values are given by position: type, mode, pts, x, y, w, h, text, fontSize, fontFamily,
    // bold. Reordering the members of LibEl changes what this line means. The text keeps its `pts`
    // here, because decoding does not sort members by type; the conversion drops them later.
    EXPECT_EQ(item.elements[0], (LibEl{"text", "engrave", std::vector<double>{1, 2}, 5, 6.5, 7, 8,
                                       "Hi", 12, "serif", false}));
    // The JSON has `"bold":null` and `"text":null`, yet the element equals one in which neither
    // was set.
    EXPECT_EQ(item.elements[1], (LibEl{.type = "text", .mode = "cut"}));
    const std::optional<DesignElement> text = elementFromLib(item.elements[1]);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->bold) << "bold: null counts as absent";
}

TEST(ProcessCases, ListsTheKnownIdsInTheirFixedOrder) {
    // The asset names leo before koi and the result has koi first, so the place in the JSON does
    // not decide the order.
    const DesignLibraryEntries two =
        loadDesignLibrary("{" + entry("design-zodiac-leo") + "," + entry("design-koi") + "}");
    EXPECT_EQ(idsOf(two), (std::vector<std::string>{"design-koi", "design-zodiac-leo"}));

    // The extra id goes in first, so if it were kept in asset order it would shift every index
    // compared below.
    std::string asset = "{" + entry("design-extra");
    for (std::string_view id : kDesignLibraryOrder) {
        asset += "," + entry(id);
    }
    asset += "}";
    const ProcessCases cases = casesOver(asset);
    ASSERT_EQ(cases.caseList().size(), 38u);
    for (std::size_t i = 0; i < 38; ++i) {
        EXPECT_EQ(cases.caseList()[i].id, kDesignLibraryOrder[i]);
    }
    // The entry is valid and decoded without error, but an id outside kDesignLibraryOrder still
    // gets no case.
    EXPECT_FALSE(cases.caseItem("design-extra"));
    EXPECT_EQ(cases.caseItem("design-snowman")->titleEn, "T design-snowman");
}

// Two entries that differ in id and category show which members come from the library: id, both
// titles, category and material. The rest are the same constants for every case, so a new setting
// has to be added to the expected item here.
TEST(ProcessCases, EveryCaseHasTheFixedSettings) {
    const DesignLibraryEntries library =
        loadDesignLibrary("{" + entry("design-koi", "[]", "animals") + "," +
                          entry("design-flag-uk", "[]", "flags") + "}");
    const std::vector<ProcessCaseItem> cases = buildCaseItems(library);
    ASSERT_EQ(cases.size(), 2u);
    for (const ProcessCaseItem& c : cases) {
        SCOPED_TRACE(c.id);
        const ProcessCaseItem expected{
            .id = c.id,
            .titleEn = "T " + c.id,
            .titleZh = "图",
            .descEn = "Original line-art design · cut outline, engrave details",
            .descZh = "原创线稿图案 · 外轮廓切割，内部细节雕刻",
            .category = c.id == "design-koi" ? "animals" : "flags",
            .material = "Basswood",
            .thickness = "3mm",
            .mode = "engrave",
            .power = 45,
            .speed = 2000,
            .passes = 1,
            .overscan = true,
            .constantPower = true,
            .noteEn = "Engrave first, then cut the outline",
            .noteZh = "先雕刻，再切割外轮廓",
            .presetId = "basswood-3",
            .templateId = "design",
        };
        EXPECT_EQ(c, expected);
    }
    // An empty library gives no cases; the fallback text for a missing entry belongs to
    // elementsForCase.
    EXPECT_TRUE(buildCaseItems({}).empty());
}

TEST(ProcessCases, ConvertsLibraryElements) {
    struct Case {
        const char* name;
        LibEl el;
        std::optional<TemplatePoints> points;  // none: no element
        Box box;
    };
    // In these rows `{}` for the points means no element, not an empty list. Five numbers 0, 0,
    // 10, 5, 20 make two points, and the 20 has no partner; three numbers leave a single point,
    // which is too few for a line. The upright line from (3, 4) to (3, 9) has width 0, stored as
    // 1. The points (8, 9) and (2, 1) give the box 2, 1, 6, 8 whatever `x` and `w` say.
    const Case cases[] = {
        {"a trailing odd number dropped",
         {.type = "polyline", .mode = "cut", .pts = std::vector<double>{0, 0, 10, 5, 20}},
         TemplatePoints{{0, 0}, {10, 5}},
         {0, 0, 10, 5}},
        {"one point",
         {.type = "polyline", .mode = "cut", .pts = std::vector<double>{3, 4}},
         {},
         {}},
        {"three numbers",
         {.type = "line", .mode = "cut", .pts = std::vector<double>{3, 4, 5}},
         {},
         {}},
        {"a vertical line at least 1 wide",
         {.type = "stroke", .mode = "engrave", .pts = std::vector<double>{3, 4, 3, 9}},
         TemplatePoints{{3, 4}, {3, 9}},
         {3, 4, 1, 5}},
        {"Text is no text", {.type = "Text", .mode = "engrave", .text = "A"}, {}, {}},
        {"box keys ignored",
         {.type = "polyline",
          .mode = "cut",
          .pts = std::vector<double>{8, 9, 2, 1},
          .x = 50,
          .w = 3},
         TemplatePoints{{8, 9}, {2, 1}},
         {2, 1, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DesignElement> element = elementFromLib(c.el);
        // Compares presence first, so that after the `continue` both optionals are known to hold a
        // value.
        ASSERT_EQ(element.has_value(), c.points.has_value());
        if (!element) {
            continue;
        }
        // Whatever is not exactly "text" and has enough points comes out as a polyline, so the
        // "stroke" row changes its type here.
        EXPECT_EQ(element->type, "polyline");
        EXPECT_EQ(element->mode, c.el.mode);
        EXPECT_FALSE(element->fill);
        EXPECT_FALSE(element->bold);
        EXPECT_EQ(element->fontSize, 16);
        expectPoints(pointsOf(*element), *c.points);
        expectBox(*element, c.box);
    }
}

TEST(ProcessCases, ATextTakesItsDefaults) {
    const std::optional<DesignElement> bare = elementFromLib({.type = "text", .mode = "engrave"});
    ASSERT_TRUE(bare);
    // Starts from a default element and sets only what a bare text changes. `mode` is left alone,
    // so the comparison also needs "engrave" to be the default mode of DesignElement.
    DesignElement expected;
    // The id is generated, so it is copied over to let the whole elements be compared; its prefix
    // is checked separately below.
    expected.id = bare->id;
    expected.type = "text";
    expected.w = 40;
    expected.h = 10;
    expected.fontSize = 10;
    expected.bold = true;
    expected.fill = true;
    EXPECT_EQ(*bare, expected);
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test.
    EXPECT_EQ(bare->id.rfind("el", 0), 0u);

    const std::optional<DesignElement> given =
        elementFromLib({.type = "text",
                        .mode = "cut",
                        .pts = std::vector<double>{0, 0, 5, 5},
                        .x = 1,
                        .y = 2,
                        .w = 3,
                        .h = 4,
                        .text = "Hi",
                        .fontSize = 9,
                        .fontFamily = "serif",
                        .bold = false});
    ASSERT_TRUE(given);
    EXPECT_EQ(given->text, "Hi");
    EXPECT_EQ(given->mode, "cut");
    EXPECT_EQ(given->fontFamily, "serif");
    EXPECT_FALSE(given->bold);
    // A text is placed by its x, y, w and h; the `pts` given above are dropped and do not widen
    // the box to 5 by 5.
    EXPECT_FALSE(given->points);
    expectBox(*given, {1, 2, 3, 4});
}

TEST(ProcessCases, ListsTheCasesOfACategory) {
    const ProcessCases cases = casesOver("{" + entry("design-koi", "[]", "animals") + "," +
                                         entry("design-flag-uk", "[]", "flags") + "," +
                                         entry("design-cat", "[]", "animals") + "}");
    struct Case {
        const char* category;
        std::vector<std::string> ids;
    };
    // An empty category and "all" both mean no filter. Matching is by exact case, so "ALL" is
    // taken as the name of a category that has no cases. The asset has the flag before the cat,
    // but the result follows the fixed order.
    const Case rows[] = {
        {"", {"design-koi", "design-cat", "design-flag-uk"}},
        {"all", {"design-koi", "design-cat", "design-flag-uk"}},
        {"ALL", {}},
        {"Animals", {}},
        {"animals", {"design-koi", "design-cat"}},
        {"flags", {"design-flag-uk"}},
        {"zodiac", {}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.category);
        std::vector<std::string> ids;
        for (const ProcessCaseItem& item : cases.items(row.category)) {
            ids.push_back(item.id);
        }
        EXPECT_EQ(ids, row.ids);
    }
}

TEST(ProcessCases, ElementsOfACaseStandOnTheBed) {
    const ProcessCases cases = casesOver(
        "{" +
        entry("design-koi",
              R"([{"type":"polyline","mode":"cut","pts":[10,20,30,60]},)"
              R"({"type":"polyline","mode":"cut","pts":[1]},)"
              R"({"type":"text","mode":"engrave","x":40,"y":10,"w":50,"h":20,"text":"KOI"}])") +
        "," + entry("design-cat") + "," +
        entry("design-bunny", R"([{"type":"polyline","mode":"cut"}])") + "}");
    // The koi entry has three elements, and the one with a single number cannot be converted, so
    // two remain.
    const std::vector<DesignElement> koi = cases.elementsForCase(*cases.caseItem("design-koi"));
    ASSERT_EQ(koi.size(), 2u);
    // The y axis is turned over: 20 becomes 180 and 60 becomes 140, while x stays. The box starts
    // at the smaller new y, 140.
    expectPoints(pointsOf(koi[0]), {{10, 180}, {30, 140}});
    expectBox(koi[0], {10, 140, 20, 40});
    EXPECT_EQ(koi[1].text, "KOI");
    // A box is turned over as a whole. Its far edge, 10 + 20 = 30, becomes the new y measured from
    // the frame height, and its size stays.
    expectBox(koi[1], {40, kTemplateFrameHeight - 30, 50, 20});

    EXPECT_TRUE(cases.elementsForCase(*cases.caseItem("design-cat")).empty())
        << "an empty design is not the fallback";
    // This entry exists but its only element has no points. The result is empty rather than the
    // fallback, because the fallback depends on the entry missing, not on nothing being drawn.
    EXPECT_TRUE(cases.elementsForCase(*cases.caseItem("design-bunny")).empty());

    // New ids on every call, the rest the same.
    expectSameButIds(cases.elementsForCase(*cases.caseItem("design-koi")), koi);
}

TEST(ProcessCases, ACaseWithoutAnEntryGetsOneText) {
    // Text that does not parse leaves the library empty, so even the known id design-koi has no
    // entry.
    const ProcessCases empty = casesOver("not json");
    struct Case {
        const char* title;
        const char* shown;
    };
    // The title is cut to 16 characters as a reader sees them: the e and its combining accent
    // count as one, leaving room for 15 more letters. That literal is split in two because a
    // following "a" would be read as part of the hex escape.
    const Case cases[] = {
        {"Twenty characters!!", "Twenty character"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"Short", "Short"},
        {"e\xCC\x81"
         "abcdefghijklmnopqrs",
         "e\xCC\x81"
         "abcdefghijklmno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Built by hand, since an empty library has no case to look up.
        ProcessCaseItem item;
        item.id = "design-koi";
        item.titleEn = c.title;
        const std::vector<DesignElement> elements = empty.elementsForCase(item);
        ASSERT_EQ(elements.size(), 1u);
        DesignElement expected;
        expected.id = elements[0].id;
        expected.type = "text";
        expected.x = 55;
        expected.y = 78;
        expected.w = 110;
        expected.h = 22;
        expected.text = c.shown;
        expected.fontSize = 18;
        expected.fill = true;
        EXPECT_EQ(elements[0], expected);
        EXPECT_NE(empty.elementsForCase(item)[0].id, elements[0].id);
    }
    EXPECT_TRUE(empty.caseList().empty());
    EXPECT_FALSE(empty.caseItem("design-koi"));
}

TEST(ProcessCases, TwoFirstCallsBuildTheListsOnce) {
    const std::string asset = "{" + entry("design-koi") + "," + entry("design-cat") + "}";
    // Atomic because the source could run on both threads at once if the building were not
    // guarded.
    std::atomic<int> reads = 0;
    const ProcessCases cases([&]() -> std::optional<std::string_view> {
        ++reads;
        // Holds the first build open for 20 ms, so the other thread most likely arrives while it
        // is still running.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::string_view(asset);
    });
    // Addresses are kept rather than copies, to show that both threads got the very same list.
    // Each thread writes only its own slot.
    const std::vector<ProcessCaseItem>* seen[2] = {};
    std::thread first([&] { seen[0] = &cases.caseList(); });
    std::thread second([&] { seen[1] = &cases.caseList(); });
    // Both joins must come before `seen` is read, because they are what makes the threads' plain
    // writes visible here.
    first.join();
    second.join();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->size(), 2u);
    EXPECT_EQ(cases.items("").size(), 2u);
    // Filtering by category works from the lists already built and does not read the asset again.
    EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace pelkor::test
