// process_cases.cpp - The design library asset and the process cases made from its entries.
#include "library/process_cases.h"

#include <algorithm>

#include "design_library_data.h"
#include "library/bed_flip.h"
#include "model/text/json_record.h"
#include "model/text/unicode_text.h"

namespace pelkor {

// Turns the embedded design library JSON into an ordered list of entries, derives one process case
// from each, and turns a case back into drawable elements. The asset text is decoded strictly into
// LibItem and LibEl values, then filtered and sorted by this table of ids. ProcessCases keeps the
// library and the case list behind a once flag each, and building the cases builds the library
// first. A case and its entry are tied together by the id alone. An entry whose id is not in this
// table is dropped without notice, so a new design needs a line here and a larger array size, in
// the header too.
const std::string_view kDesignLibraryOrder[38] = {
    "design-tribal-wolf",
    "design-koi",
    "design-eagle",
    "design-heart-mosaic",
    "design-cat",
    "design-be-my-love",
    "design-valentine-birds",
    "design-happy-new-year",
    "design-dinosaur",
    "design-puppy",
    "design-bunny",
    "design-tiger-cub",
    "design-snowman",
    "design-sheep",
    "design-swan",
    "design-rocket",
    "design-teddy",
    "design-jack-o-lantern",
    "design-snowflake",
    "design-wolf-portrait",
    "design-flag-usa",
    "design-flag-china",
    "design-flag-uk",
    "design-flag-eu",
    "design-butterfly",
    "design-heraldic-eagle",
    "design-zodiac-aries",
    "design-zodiac-taurus",
    "design-zodiac-gemini",
    "design-zodiac-cancer",
    "design-zodiac-leo",
    "design-zodiac-virgo",
    "design-zodiac-libra",
    "design-zodiac-scorpio",
    "design-zodiac-sagittarius",
    "design-zodiac-capricorn",
    "design-zodiac-aquarius",
    "design-zodiac-pisces",
};

namespace {

constexpr auto kLibElCoding = jsonRecord<LibEl>(
    JsonDiscipline::Strict, jsonField("type", &LibEl::type), jsonField("mode", &LibEl::mode),
    jsonField("pts", &LibEl::pts), jsonField("x", &LibEl::x), jsonField("y", &LibEl::y),
    jsonField("w", &LibEl::w), jsonField("h", &LibEl::h), jsonField("text", &LibEl::text),
    jsonField("fontSize", &LibEl::fontSize), jsonField("fontFamily", &LibEl::fontFamily),
    jsonField("bold", &LibEl::bold));

constexpr auto kLibItemCoding =
    jsonRecord<LibItem>(JsonDiscipline::Strict, jsonField("title", &LibItem::title),
                        jsonField("zh", &LibItem::zh), jsonField("material", &LibItem::material),
                        jsonField("cat", &LibItem::cat), jsonField("elements", &LibItem::elements));

constexpr std::size_t kFallbackTitleLength = 16;

// Stands in for a case whose id has no library entry. elementsForCase returns it without calling
// flipToBed, so the position given here is used exactly as it stands.
DesignElement fallbackText(const ProcessCaseItem& item) {
    DesignElement element;
    element.type = "text";
    element.x = 55;
    element.y = 78;
    element.w = 110;
    element.h = 22;
    element.text = firstCharacters(item.titleEn, kFallbackTitleLength);
    element.fontSize = 18;
    element.fontFamily = "sans";
    element.bold = false;
    element.mode = "engrave";
    element.fill = true;
    return element;
}

}  // namespace

bool readJson(const JsonValue& in, LibEl& value, const JsonPath& path) {
    return kLibElCoding.read(in, value, path);
}

bool readJson(const JsonValue& in, LibItem& value, const JsonPath& path) {
    return kLibItemCoding.read(in, value, path);
}

// Works in two passes: everything is decoded in the order of the JSON, then picked out in the
// order of kDesignLibraryOrder. Ids in the table that the asset lacks are skipped, so the result
// may be shorter than the table.
DesignLibraryEntries loadDesignLibrary(std::optional<std::string_view> asset) {
    if (!asset) {
        return {};
    }
    std::optional<JsonValue> json = parseJsonText(*asset);
    if (!json || !json->is_object()) {
        return {};
    }
    // Every entry must decode, the ones no case lists too: the asset is all or nothing.
    std::vector<std::pair<std::string, LibItem>> decoded;
    for (const auto& [id, value] : json->items()) {
        std::optional<LibItem> item = decodeJson<LibItem>(value);
        if (!item) {
            return {};
        }
        decoded.emplace_back(id, std::move(*item));
    }
    DesignLibraryEntries library;
    for (std::string_view id : kDesignLibraryOrder) {
        auto found = std::find_if(decoded.begin(), decoded.end(),
                                  [id](const auto& entry) { return entry.first == id; });
        if (found != decoded.end()) {
            // Moving the pair out leaves an emptied one behind in `decoded`. That does no harm
            // because the table names each id once, so no later search looks for it again.
            library.push_back(std::move(*found));
        }
    }
    return library;
}

// Only the id, the titles, the category and the material differ between cases. The designated
// initializers must keep the member order of ProcessCaseItem, or this does not compile.
std::vector<ProcessCaseItem> buildCaseItems(const DesignLibraryEntries& library) {
    std::vector<ProcessCaseItem> cases;
    cases.reserve(library.size());
    for (const auto& [id, entry] : library) {
        cases.push_back({
            .id = id,
            .titleEn = entry.title,
            .titleZh = entry.zh,
            .descEn = "Original line-art design · cut outline, engrave details",
            .descZh = "原创线稿图案 · 外轮廓切割，内部细节雕刻",
            .category = entry.cat,
            .material = entry.material,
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
        });
    }
    return cases;
}

// Coordinates stay in the template frame with y down; elementsForCase flips the finished list. Any
// type other than "text" is read as a polyline, whose x, y, w and h are computed from its points
// while those of the entry are ignored.
std::optional<DesignElement> elementFromLib(const LibEl& el) {
    DesignElement element;
    element.mode = el.mode;
    if (el.type == "text") {
        element.type = "text";
        element.x = el.x.value_or(0);
        element.y = el.y.value_or(0);
        element.w = el.w.value_or(40);
        element.h = el.h.value_or(10);
        element.text = el.text;
        element.fontSize = el.fontSize.value_or(10);
        element.fontFamily = el.fontFamily.value_or("sans");
        element.bold = el.bold.value_or(true);
        element.fill = true;
        return element;
    }
    // Four numbers make two points, the fewest that give a line. The check also guarantees a
    // non-empty list for the minmax searches below.
    if (!el.pts || el.pts->size() < 4) {
        return std::nullopt;
    }
    std::vector<PointF> points;
    points.reserve(el.pts->size() / 2);
    // An odd number at the end has no partner and is ignored: five numbers give two points.
    for (std::size_t i = 0; i + 1 < el.pts->size(); i += 2) {
        PointF& point = points.emplace_back();
        point.x = (*el.pts)[i];
        point.y = (*el.pts)[i + 1];
    }
    const auto [left, right] = std::minmax_element(
        points.begin(), points.end(), [](const PointF& a, const PointF& b) { return a.x < b.x; });
    const auto [top, bottom] = std::minmax_element(
        points.begin(), points.end(), [](const PointF& a, const PointF& b) { return a.y < b.y; });
    element.type = "polyline";
    element.x = left->x;
    element.y = top->y;
    // A straight horizontal or vertical line would have a box without height or width. From (10,
    // 50) to (60, 50) the box is 50 wide and 1 high instead of 0.
    element.w = std::max(1.0, right->x - left->x);
    element.h = std::max(1.0, bottom->y - top->y);
    // The four iterators point into `points`, so the box is read before the vector is moved away.
    element.points = std::move(points);
    return element;
}

// A missing or undecodable asset leaves an empty library for good, as the flag is then set. Only
// an exception from the loading leaves the flag unset, and the next call tries again.
const DesignLibraryEntries& ProcessCases::library() const {
    std::call_once(libraryOnce_, [this] { library_ = loadDesignLibrary(asset_()); });
    return library_;
}

// library() runs inside this call_once, which is why the two lists need separate flags: entering
// the same flag again from its own function would deadlock.
const std::vector<ProcessCaseItem>& ProcessCases::caseList() const {
    std::call_once(casesOnce_, [this] { cases_ = buildCaseItems(library()); });
    return cases_;
}

std::optional<ProcessCaseItem> ProcessCases::caseItem(std::string_view id) const {
    for (const ProcessCaseItem& item : caseList()) {
        if (item.id == id) {
            return item;
        }
    }
    return std::nullopt;
}

std::vector<ProcessCaseItem> ProcessCases::items(std::string_view category) const {
    if (category.empty() || category == "all") {
        return caseList();
    }
    std::vector<ProcessCaseItem> found;
    std::copy_if(caseList().begin(), caseList().end(), std::back_inserter(found),
                 [category](const ProcessCaseItem& item) { return item.category == category; });
    return found;
}

// The entry is found by the id of `item`; its title matters only for the fallback text. Elements
// that elementFromLib cannot draw are left out, so a known case may still give an empty list.
std::vector<DesignElement> ProcessCases::elementsForCase(const ProcessCaseItem& item) const {
    const DesignLibraryEntries& entries = library();
    auto entry = std::find_if(entries.begin(), entries.end(),
                              [&item](const auto& e) { return e.first == item.id; });
    if (entry == entries.end()) {
        return {fallbackText(item)};
    }
    std::vector<DesignElement> elements;
    for (const LibEl& el : entry->second.elements) {
        if (std::optional<DesignElement> element = elementFromLib(el)) {
            elements.push_back(std::move(*element));
        }
    }
    flipToBed(elements);
    return elements;
}

// Without an embedded file of this name the result is empty, which loadDesignLibrary turns into an
// empty library.
std::optional<std::string_view> designLibraryAsset() {
    for (const EmbeddedFile& file : embedded::design_library_data()) {
        if (file.name == "design_library.json") {
            return file.bytes;
        }
    }
    return std::nullopt;
}

// The static is constructed once even when threads race for it. Construction only stores the
// function; the asset is read at the first use of the library or the cases.
const ProcessCases& shippedProcessCases() {
    static const ProcessCases cases(designLibraryAsset);
    return cases;
}

}  // namespace pelkor
