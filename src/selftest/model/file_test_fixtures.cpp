// file_test_fixtures.cpp - What the project file self-test builds and compares without a window.
#include "selftest/model/file_test_fixtures.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/bezier_edit.h"
#include "geometry/shapes/bezier_flatten.h"
#include "library/element_builders.h"
#include "model/text/json_record.h"
#include "platform/clock.h"
#include "platform/ids.h"

namespace fs = std::filesystem;

namespace pelkor {

namespace {

// Each node leaves its four optional members empty, so the lists built here are plain corners.
// curve() is the fixture that sets one of those members.
std::vector<PointF> nodes(std::initializer_list<std::pair<double, double>> points) {
    std::vector<PointF> list;
    for (auto [x, y] : points) {
        list.push_back(PointF{x, y, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    }
    return list;
}

DesignElement rectangle() {
    // The width 33.3333333 would come back changed from a writer that kept three decimals, so it
    // shows lost precision that the round sizes of the other elements cannot.
    DesignElement e = shapeElement("rect", 10.125, 20.5, 33.3333333, 12, "cut");
    e.rotation = 17.5;
    e.locked = true;
    e.flipH = true;
    e.name = "Box";
    e.layer = 3;
    // ellipse() uses the same group id, so the first two elements of the list form one group.
    // Change both together.
    e.groupId = "g1";
    return e;
}

DesignElement ellipse() {
    DesignElement e = shapeElement("ellipse", 50, 60, 20, 10, "mark");
    e.fill = true;
    e.visible = false;
    e.groupId = "g1";
    return e;
}

DesignElement text() {
    DesignElement e = shapeElement("text", 5, 5, 40, 30, "engrave");
    // In UTF-8 the é takes two bytes and each Chinese character three, so a file path that handles
    // bytes as single characters would damage this text.
    e.text = "Héllo 你好";
    e.fontSize = 18;
    e.fontFamily = "Helvetica";
    e.fontFace = "Helvetica-Bold";
    e.bold = true;
    e.italic = true;
    e.underline = true;
    e.fill = true;
    // The record is filled first and then copied into e.vt, so a member set on vt after that
    // assignment would not reach the element. The current number 7 lies inside the range 1 to
    // 9999, whose end just fits the 4 digits.
    VarText vt;
    vt.mode = "serial";
    vt.templateText = "SN-{n}";
    vt.start = 1;
    vt.end = 9999;
    vt.increment = 1;
    vt.digits = 4;
    vt.current = 7;
    vt.autoAdvance = true;
    e.vt = vt;
    e.textScaleX = 1.25;
    e.hSpace = 0.75;
    e.vSpace = 1.5;
    e.alignX = "left";
    e.alignY = "top";
    e.distort = true;
    e.weld = true;
    return e;
}

DesignElement picture(const std::string& path) {
    DesignElement e = shapeElement("image", 100, 100, 40, 30, "engrave");
    e.flipV = true;
    e.src = path;
    // The three crop values differ from each other, so two sides swapped on saving or loading
    // would show in a comparison.
    e.cropL = 0.1;
    e.cropT = 0.05;
    e.cropR = 0.2;
    ImageAdjust adjust;
    adjust.brightness = 12;
    adjust.dither = "jarvis";
    adjust.dpi = 318;
    e.adjust = adjust;
    return e;
}

DesignElement curve() {
    DesignElement e = shapeElement("path", 0, 0, 40, 30, "cut");
    std::vector<PointF> list = VectorOps::ellipseBez(Rect{200, 50, 40, 30}, Affine::identity());
    // Index 1 exists only when the ellipse came back with two or more nodes; a shorter list is
    // left unedited.
    if (list.size() > 1) {
        // A missing ox counts as 0, so the second node has a set value afterwards in either case.
        // This edit is what makes the outline differ from a plain ellipse.
        list[1].ox = list[1].ox.value_or(0) + 3.25;
    }
    e.bez = std::vector<std::vector<PointF>>{list};
    // This comes after e.bez is set, because the call gets nothing but the element and has to find
    // the edited curve there.
    VectorOps::rebuildFromBez(e);
    e.tabs = std::vector<double>{0.25, 0.75};
    e.tabWidth = 1.5;
    return e;
}

}  // namespace

// The push order is a contract with the index constants in the header: the four initial elements
// take 0 to 3, the second picture 4, the polyline 5, the stroke 6, the two-list path 7, the
// barcode 8 and the curve 9. An element added anywhere but at the end shifts those constants.
std::vector<DesignElement> fileTestElements(const std::string& picturePath) {
    std::vector<DesignElement> list = {rectangle(), ellipse(), text(), picture(picturePath)};
    // This is a copy and not a reference into the list, so the later push_back may reallocate
    // without harm. It keeps all of the first picture's values until the next two lines change the
    // id and x.
    DesignElement second = list.back();
    // Without a new id both pictures would carry the same one, and lookups by id could not tell
    // them apart.
    second.id = makeId("el");
    second.x = 150;
    list.push_back(second);

    DesignElement polyline = shapeElement("polyline", 0, 0, 40, 30, "cut");
    polyline.points = nodes({{1, 2}, {30.5, 2}, {30.5, 40}});
    list.push_back(polyline);
    DesignElement stroke = shapeElement("draw", 0, 0, 40, 30, "engrave");
    stroke.points = nodes({{3, 3}, {4, 5}, {6, 4}});
    list.push_back(stroke);
    DesignElement path = shapeElement("path", 0, 0, 40, 30, "cut");
    path.paths = std::vector<std::vector<PointF>>{nodes({{0, 0}, {40, 0}, {40, 40}}),
                                                  nodes({{10, 10}, {20, 10}, {20, 20}})};
    list.push_back(path);
    DesignElement barcode = shapeElement("barcode", 70, 10, 30, 30, "engrave");
    barcode.text = "https://example.com/pelkor";
    list.push_back(barcode);
    list.push_back(curve());
    return list;
}

std::vector<DesignElement> imageElements(std::span<const DesignElement> elements) {
    std::vector<DesignElement> images;
    std::copy_if(elements.begin(), elements.end(), std::back_inserter(images),
                 [](const DesignElement& e) { return e.type == "image"; });
    return images;
}

// An empty result means that the set holds every listed id. An absent id listed twice is returned
// twice, and ids that only the set holds are not reported.
std::vector<std::string> idsNotInSet(std::span<const std::string> ids,
                                     const std::set<std::string>& set) {
    std::vector<std::string> out;
    std::copy_if(ids.begin(), ids.end(), std::back_inserter(out),
                 [&](const std::string& id) { return !set.count(id); });
    return out;
}

std::optional<std::string> resolveBookmarkPath(std::string_view link) {
    const fs::path path(link);
    // A relative path would otherwise be resolved against the current directory, and the result
    // would depend on where the program was started.
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    std::error_code ec;
    // The overload with an error code reports a missing file through ec instead of throwing.
    // canonical needs the whole path to exist, which is how a deleted file ends up as no result.
    const fs::path resolved = fs::canonical(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return resolved.string();
}

std::string_view oldBareProjectText() {
    // There is no version or project wrapper, no ids and no layers, and the text element has no w
    // or h, so a reader has to supply all of these itself.
    return R"({"name":"Old one","bedW":300,"bedH":200,"elements":[{"type":"rect","x":1,"y":2,"w":3,"h":4},{"type":"text","x":5,"y":6,"text":"Hi"},{"type":"polyline","points":[{"x":0,"y":0},{"x":5,"y":5}]}]})";
}

std::string versionZeroText(std::string_view pictureBase64) {
    std::string text =
        R"({"version":0,"project":{"name":"Zero","elements":[{"type":"ellipse","w":10,"h":10,"src":"embedded:a.png"},{"type":"image","w":8,"h":6,"src":"data:image/png;base64,)";
    // The base64 text goes in without escaping, which works because its alphabet has no quote or
    // backslash. It is inserted twice: here as the image's data URL, and below as the entry
    // "a.png" that the ellipse's "embedded:a.png" names.
    text += pictureBase64;
    text += R"("}],"layers":[{"index":2,"power":40}]},"images":{"a.png":")";
    text += pictureBase64;
    text += "\"}}";
    return text;
}

Project backupProject(std::string name) {
    Project p;
    p.id = makeId("proj");
    p.name = std::move(name);
    p.cloud = false;
    p.archived = false;
    p.categoryId = kDefaultCategoryId;
    p.bedW = 300;
    p.bedH = 200;
    p.createdAt = nowMs();
    // Copying the first time instead of reading the clock again keeps both stamps equal, even if a
    // millisecond passes in between.
    p.updatedAt = p.createdAt;
    return p;
}

// The JSON is joined by hand, so second.id must need no escaping. A project that fails to encode
// becomes null, which keeps the text valid JSON with two entries.
std::string backupText(const Project& first, const Project& second) {
    return "{\"activeProjectId\":\"" + second.id + "\",\"projects\":[" +
           encodeJsonText(first).value_or("null") + "," + encodeJsonText(second).value_or("null") +
           "]}";
}

std::string_view newerVersionText() {
    return R"({"format":"pelkor-project","version":9,"project":{"name":"Future","elements":[]}})";
}

std::span<const PromptLanguage> promptLanguages() {
    // The rows are static because the returned span only points at them; a plain local array would
    // be gone once the function returned.
    static constexpr std::array kRows = {
        PromptLanguage{"zh", "是否保存对“A”的更改？"},
        PromptLanguage{"zh-Hant", "是否儲存對“A”的更改？"},
        PromptLanguage{"de", std::nullopt},
        PromptLanguage{"ja", std::nullopt},
    };
    return kRows;
}

bool promptQuestionFits(const PromptLanguage& row, std::string_view message) {
    if (row.question) {
        return message == *row.question;
    }
    // Searching for the single byte 'A' is sound in UTF-8, where no byte of a multi-byte character
    // equals an ASCII letter. An empty message fails, since nothing is found in it.
    return message.find('A') != std::string_view::npos && !message.starts_with("Do you want");
}

}  // namespace pelkor
