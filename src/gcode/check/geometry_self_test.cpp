// geometry_self_test.cpp - The built-in check of the geometry core and the G-code path over it.
#include "gcode/check/geometry_self_test.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <numbers>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gcode/check/check_lines.h"
#include "gcode/emit/program_writer.h"
#include "gcode/order/cut_optimize.h"
#include "geometry/regions/boolean_op.h"
#include "geometry/regions/contour.h"
#include "geometry/regions/contour_area.h"
#include "geometry/regions/offset.h"
#include "geometry/regions/trace.h"
#include "geometry/regions/trim.h"
#include "geometry/shapes/bezier_flatten.h"
#include "image/dither.h"
#include "image/grey_bitmap.h"
#include "model/design/design_element.h"
#include "model/design/image_adjust.h"
#include "model/design/process_params.h"
#include "model/design/project.h"
#include "model/design/var_text.h"
#include "model/text/json_record.h"
#include "model/text/number_text.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace pelkor::VectorOps {
namespace {

using Lines = std::vector<std::string>;

// The shortest text that reads back to the same double, whole values as "700.0".
std::string shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the length comes from the end pointer it returns.
    std::string text(buffer, result.ptr);
    // Only plain whole numbers such as "700" get ".0"; a text with an exponent, "inf" or "nan"
    // would become unreadable with it.
    if (text.find_first_of(".e") == std::string::npos && text.find("inf") == std::string::npos &&
        text.find("nan") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string shortestList(const std::vector<double>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += (i == 0 ? "" : ", ") + shortest(values[i]);
    }
    return text + "]";
}

// The bound is inclusive. A NaN value compares false, so a calculation gone wrong fails its check.
bool near(double value, double expected, double tolerance) {
    return std::abs(value - expected) <= tolerance;
}

std::string prefixed(bool passed, const std::string& text) {
    return (passed ? "PASS " : "FAIL ") + text;
}

// Sets only identity and bounds. The callers fill in mode, text, paths or image source afterwards,
// and the rest keeps the defaults of DesignElement.
DesignElement box(const char* id, const char* type, double x, double y, double w, double h) {
    DesignElement e;
    e.id = id;
    e.type = type;
    e.x = x;
    e.y = y;
    e.w = w;
    e.h = h;
    return e;
}

// Gives nested braces such as {{10, -5}, {10, 5}} a definite element type, so they are read as two
// points.
std::vector<Point> points(std::initializer_list<Point> list) {
    return list;
}

// Neutral tone settings leave the dither mode as the only thing that differs between calls. 254
// dpi is 10 dots per mm, which makes the 10 mm picture of checkImageProgram exactly 100 dots wide.
ImageAdjust ditherAdjust(std::string mode) {
    ImageAdjust adjust;
    adjust.brightness = 0;
    adjust.contrast = 0;
    adjust.gamma = 1;
    adjust.invert = false;
    adjust.negative = false;
    adjust.threshold = 128;
    adjust.dpi = 254;
    adjust.dither = std::move(mode);
    return adjust;
}

// A uniform grey of 128 is 128/255 ≈ 0.502 of full scale, so a mode that keeps the average tone
// lands near 0.5. An empty grid gives 0 instead of a division by zero.
double ditherMean(const std::string& mode) {
    const GreyBitmap image(32, 32, 128);
    const ValueGrid grid = ditherAdjusted(image, ditherAdjust(mode));
    if (grid.values.empty()) {
        return 0;
    }
    return std::accumulate(grid.values.begin(), grid.values.end(), 0.0) /
           static_cast<double>(grid.values.size());
}

// Keeps the program order, which checkPathProgram needs to find the closing move at the back.
std::vector<std::string> g1Lines(const std::vector<std::string>& program) {
    std::vector<std::string> out;
    std::copy_if(program.begin(), program.end(), std::back_inserter(out),
                 [](const std::string& line) { return line.starts_with("G1"); });
    return out;
}

// Two squares of area 400 overlap in a 10 by 10 corner: the union is 400 + 400 - 100 = 700, the
// difference 400 - 100 = 300 and the intersection 100.
void checkBooleans(Lines& lines) {
    const std::vector<DesignElement> ab{box("A", "rect", 0, 0, 20, 20),
                                        box("B", "rect", 10, 10, 20, 20)};
    if (auto result = boolean(ab, "union")) {
        const double area = polygonArea(*result);
        lines.push_back(prefixed(
            near(area, 700, 1),
            "union area " + shortest(area) + " ≈ 700, contours " + std::to_string(result->size())));
    } else {
        lines.push_back("FAIL union nil");
    }
    // The squares are equal, so 300 comes out whichever one is cut from the other. Only the
    // unequal circles of checkRing show that the named element is the one kept.
    if (auto result = boolean(ab, "subtract", std::string("A"))) {
        const double area = polygonArea(*result);
        lines.push_back(prefixed(near(area, 300, 1), "subtract area " + shortest(area) + " ≈ 300"));
    } else {
        lines.push_back("FAIL subtract nil");
    }
    if (auto result = boolean(ab, "intersect")) {
        const double area = polygonArea(*result);
        lines.push_back(
            prefixed(near(area, 100, 1), "intersect area " + shortest(area) + " ≈ 100"));
    } else {
        lines.push_back("FAIL intersect nil");
    }
}

// With mitred corners the 20 by 20 square simply changes its side: 24 * 24 = 576 when grown by 2,
// and 16 * 16 = 256 when shrunk by 2.
void checkOffsets(Lines& lines) {
    const std::vector<DesignElement> a{box("A", "rect", 0, 0, 20, 20)};
    const double grown = polygonArea(offset(a, "miter", 2));
    lines.push_back(
        prefixed(near(grown, 576, 2), "offset +2 miter area " + shortest(grown) + " ≈ 576"));
    const double shrunk = polygonArea(offset(a, "miter", -2));
    lines.push_back(
        prefixed(near(shrunk, 256, 2), "offset \u22122 area " + shortest(shrunk) + " ≈ 256"));
    // The square's 400, four side strips of 20 * 2 = 160 in all, and four quarter circles of
    // radius 2, together one circle of 4π: about 572.57.
    const double expected = 560 + 4 * std::numbers::pi;
    const double round = polygonArea(offset(a, "round", 2));
    lines.push_back(prefixed(near(round, expected, 3), "offset +2 round area " + shortest(round) +
                                                           " ≈ " + shortest(expected)));
}

// Both circles are centred on (20, 20), with radii 20 and 10, so the small one lies wholly inside
// and the result needs an outline of area 400π ≈ 1256.6 and a hole of 100π ≈ 314.2.
void checkRing(Lines& lines) {
    const std::vector<DesignElement> ring{box("big", "ellipse", 0, 0, 40, 40),
                                          box("small", "ellipse", 10, 10, 20, 20)};
    const auto result = boolean(ring, "subtract", std::string("big"));
    if (!result) {
        return;
    }
    lines.push_back(prefixed(result->size() == 2, "ring subtract → 2 contours (got " +
                                                      std::to_string(result->size()) + ")"));
    std::vector<double> areas;
    for (const Contour& c : *result) {
        // The sign of an area follows the winding, which may differ between outline and hole, so
        // only its size is compared.
        areas.push_back(std::abs(signedArea(c.pts)));
    }
    // Sorting makes the check independent of the order in which the contours come back.
    std::sort(areas.begin(), areas.end());
    // A missing contour counts as area 0, which fails the comparison below instead of reading past
    // the end of the list.
    const double outer = areas.empty() ? 0 : areas.back();
    const double inner = areas.size() < 2 ? 0 : areas.front();
    const bool passed =
        near(outer, 400 * std::numbers::pi, 5) && near(inner, 100 * std::numbers::pi, 3);
    lines.push_back(
        prefixed(passed, "ring areas outer " + std::to_string(static_cast<std::int64_t>(outer)) +
                             " inner " + std::to_string(static_cast<std::int64_t>(inner))));
}

// Draws a black block of 20 by 10 pixels (area 200) on white, with a white hole of 4 by 4 pixels
// (area 16) in it.
void checkTrace(Lines& lines) {
    GreyBitmap image(40, 30, 255);
    // The writes below have to reach `image` itself, since both trace calls read image.bytes()
    // again.
    auto bytes = image.bytes();
    for (int r = 10; r <= 19; ++r) {
        for (int c = 10; c <= 29; ++c) {
            const bool hole = r >= 13 && r <= 16 && c >= 18 && c <= 21;
            // Rows lie one after another, 40 bytes each, so the first hole pixel, row 13 and
            // column 18, is byte 13 * 40 + 18 = 538.
            bytes[static_cast<std::size_t>(r) * 40 + static_cast<std::size_t>(c)] = hole ? 255 : 0;
        }
    }
    const auto loops = trace(image.bytes(), 40, 30, TraceParams{128, 0, 2, 0});
    lines.push_back(prefixed(loops.size() == 2, "trace block+hole → 2 loops (got " +
                                                    std::to_string(loops.size()) + ")"));
    // The areas are indexed as a pair, so this line is left out when the count is not two; the
    // count line above has then already failed.
    if (loops.size() == 2) {
        std::vector<double> areas{std::abs(signedArea(loops[0])), std::abs(signedArea(loops[1]))};
        std::sort(areas.begin(), areas.end());
        // After sorting, the hole comes first and the block second. The tolerances leave room for
        // an outline that does not follow the pixel edges exactly.
        const bool passed = near(areas[1], 200, 12) && near(areas[0], 16, 6);
        lines.push_back(prefixed(passed, "trace areas " + shortestList(areas) + " ≈ [16, 200]"));
    }
    // With the limit raised to 50, the hole of 16 falls below it and the block of 200 stays, so
    // one loop is left.
    const auto kept = trace(image.bytes(), 40, 30, TraceParams{128, 0, 50, 1});
    lines.push_back(prefixed(
        kept.size() == 1, "trace ignore<50 drops hole (got " + std::to_string(kept.size()) + ")"));
}

// The cutters cross the line from x 0 to 30 at x 10 and x 20. The pick at x 15 lies between them,
// so the middle goes and an end piece stays on each side.
void checkTrim(Lines& lines) {
    const std::vector<Contour> cutters{Contour{points({{10, -5}, {10, 5}}), false},
                                       Contour{points({{20, -5}, {20, 5}}), false}};
    const auto line = points({{0, 0}, {30, 0}});
    if (auto pieces = trimRemainder(line, false, cutters, Point{15, 0})) {
        // The size and emptiness tests must come first, because front() and back() on an empty
        // piece are undefined.
        const bool passed = pieces->size() == 2 && !(*pieces)[0].empty() && !(*pieces)[1].empty() &&
                            near((*pieces)[0].back().x, 10, 1e-6) &&
                            near((*pieces)[1].front().x, 20, 1e-6);
        lines.push_back(prefixed(passed, "trim middle → [0…10], [20…30]"));
    } else {
        lines.push_back("FAIL trim nil");
    }
    // The cutter at x 10 runs from below the square to above it and so crosses two edges. The pick
    // lies on the right edge, and what remains must be one open piece around the left half.
    const std::vector<Contour> cutter{Contour{points({{10, -5}, {10, 25}}), false}};
    const auto square = points({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    if (auto pieces = trimRemainder(square, true, cutter, Point{20, 10})) {
        // The point count is only for the report text; the guard avoids front() on an empty
        // result.
        const std::size_t count = pieces->empty() ? 0 : pieces->front().size();
        bool passed = pieces->size() == 1;
        if (passed) {
            for (const Point& p : pieces->front()) {
                // The small allowance above 10 accepts rounding in the computed crossing points.
                passed = passed && p.x <= 10.0001;
            }
        }
        lines.push_back(prefixed(
            passed, "trim closed square right half → left U (" + std::to_string(count) + " pts)"));
    } else {
        lines.push_back("FAIL trim closed nil");
    }
}

// `tolerance` bounds the distance of the mean from 0.5. Without `withTarget` the text leaves out
// the target and the threshold mode passes with any mean.
void checkDither(Lines& lines, std::initializer_list<const char*> modes, double tolerance,
                 bool withTarget) {
    for (const char* mode : modes) {
        const double mean = ditherMean(mode);
        // Thresholding turns a uniform picture into a single level, so its mean is at one end of
        // the scale and says nothing about tone. The string_view makes this a comparison of
        // characters, not of pointers.
        const bool passed =
            near(mean, 0.5, tolerance) || (!withTarget && mode == std::string_view("threshold"));
        std::string text = std::string("dither ") + mode + " mean " + formatFixed(mean, 2);
        if (withTarget) {
            lines.push_back(prefixed(passed, text + " ≈ 0.5"));
        } else {
            appendCheckLine(passed, text, lines);
        }
    }
}

// Shared by checkVarText and checkJson. Four digits and a current number of 7 make "{n}" read
// "0007".
VarText serialText() {
    VarText vt;
    vt.mode = "serial";
    vt.templateText = "SN-{n}";
    vt.start = 7;
    vt.end = 9999;
    vt.increment = 1;
    vt.digits = 4;
    vt.current = 7;
    return vt;
}

void checkVarText(Lines& lines) {
    VarText serial = serialText();
    const std::string first = serial.resolvedText();
    lines.push_back(prefixed(first == "SN-0007", "serial resolve " + first));
    // One step with increment 1 takes the number from 7 to 8, and the padding to four digits must
    // stay.
    serial.advance(1);
    lines.push_back(prefixed(serial.resolvedText() == "SN-0008", "serial step"));

    // The quoted field holds a comma of its own, so a parser that splits at every comma would
    // shift the city to another column.
    const auto rows = VarText::parseCsv("name,city\n\"Doe, Jane\",Berlin\nBob,Paris\n");
    VarText csv;
    csv.mode = "csv";
    // Mixes both ways of naming a column, by header and by number; the expected text takes "%1" as
    // the column at index 1, the city.
    csv.templateText = "{name} / %1";
    csv.start = 1;
    csv.end = 9999;
    csv.increment = 1;
    csv.digits = 3;
    csv.current = 1;
    // The first row holds the column names and the rest is data. Without the guard, an empty parse
    // result would make begin() + 1 undefined.
    if (!rows.empty()) {
        csv.csvHeader = rows.front();
        csv.csvRows = CsvRows::List(rows.begin() + 1, rows.end());
    }
    csv.csvRow = 0;
    // Builds the text from the parsed cells: "Doe, Jane / Berlin" for row 0 and "Bob / Paris" for
    // row 1. A missing row or cell gives an empty optional, which equals no string, so the check
    // fails without reading out of range.
    auto expected = [&](std::size_t row) {
        if (csv.csvRows.size() <= row || csv.csvRows[row].size() < 2) {
            return std::optional<std::string>();
        }
        return std::optional(csv.csvRows[row][0] + " / " + csv.csvRows[row][1]);
    };
    const std::string resolved = csv.resolvedText();
    lines.push_back(prefixed(expected(0) == resolved, "csv resolve " + resolved));
    csv.advance(1);
    lines.push_back(prefixed(expected(1) == csv.resolvedText(), "csv step"));
}

Project project(const char* name, DesignElement element) {
    Project p;
    p.name = name;
    p.categoryId = "cat_default";
    p.bedW = 300;
    p.bedH = 200;
    p.elements.push_back(std::move(element));
    return p;
}

ProcessParams processParams(std::int64_t speed, const char* mode) {
    ProcessParams p;
    p.power = 50;
    p.speed = speed;
    p.passes = 1;
    p.overscan = true;
    p.constantPower = true;
    p.mode = mode;
    return p;
}

// Holds the other generator arguments fixed, so the programs of the checks differ only by project
// and process settings.
std::vector<std::string> program(const KeyValueStore& store, const Project& p,
                                 const ProcessParams& params) {
    return Gcode::generate(store, p, params, 1000, "M4", "", "", {},
                           Gcode::CutOptimize::defaults());
}

void checkPathProgram(const KeyValueStore& store, Lines& lines) {
    DesignElement path = box("path", "path", 0, 0, 40, 30);
    path.mode = "cut";
    // Three corners without a repeat of the first: two moves draw the given sides, and a third G1
    // has to lead back to (0, 0).
    path.paths = std::vector<std::vector<PointF>>{{PointF{0, 0, {}, {}, {}, {}},
                                                   PointF{10, 0, {}, {}, {}, {}},
                                                   PointF{10, 10, {}, {}, {}, {}}}};
    // The box was given as 40 by 30 while the points span only 10 by 10, so the bounds are
    // refitted before the program is generated.
    refitBounds(path);
    const auto moves = g1Lines(program(store, project("t", path), processParams(1000, "cut")));
    // The count is tested first, which also keeps back() from being called on an empty list.
    const bool passed =
        moves.size() == 3 && moves.back().find("X0.0000 Y0.0000") != std::string::npos;
    lines.push_back(
        prefixed(passed, "path G-code closes loop (" + std::to_string(moves.size()) + " G1)"));
}

// A and B need an outline each, and their enclosed areas add holes. Only three contours are
// demanded, since the exact number can vary with the font that is used.
void checkTextWeld(Lines& lines) {
    DesignElement text = box("text", "text", 10, 10, 40, 30);
    text.text = "AB";
    text.fontSize = 20;
    text.fontFamily = "sans";
    text.mode = "engrave";
    if (auto result = boolean(std::span(&text, 1), "union")) {
        lines.push_back(prefixed(
            result->size() >= 3,
            "weld text AB → " + std::to_string(result->size()) + " contours (outer + holes)"));
    } else {
        lines.push_back("FAIL weld text nil");
    }
}

// Checks two things: a record without the newer fields still decodes, and an element with those
// fields set survives encoding and decoding unchanged.
void checkJson(Lines& lines) {
    constexpr std::string_view oldRecord =
        R"({"id":"el_1","type":"rect","x":1,"y":2,"w":3,"h":4,"fontSize":16,)"
        R"("fontFamily":"sans","bold":false,"italic":false,"underline":false,"rotation":0,)"
        R"("mode":"cut","fill":false,"visible":true,"locked":false,"flipH":false,"flipV":false,)"
        R"("cropL":0,"cropT":0,"cropR":0,"cropB":0})";
    const auto old = decodeJsonText<DesignElement>(oldRecord);
    // `old` is tested first because the fields of a failed decode must not be touched. Absent keys
    // have to leave their members empty.
    lines.push_back(prefixed(old && !old->groupId && !old->adjust, "old element JSON decodes"));

    DesignElement element = box("el_new", "path", 0, 0, 40, 30);
    element.mode = "engrave";
    element.groupId = "grp_x";
    element.paths = std::vector<std::vector<PointF>>{
        {PointF{0, 0, {}, {}, {}, {}}, PointF{1, 0, {}, {}, {}, {}}, PointF{1, 1, {}, {}, {}, {}}}};
    element.adjust = ditherAdjust("grayscale");
    VarText vt = serialText();
    // After one step the current number is 8 while the start is 7, so a mix-up of the two fields
    // would show in the comparison.
    vt.advance(1);
    element.vt = vt;
    // Decoding is tried only when encoding gave a text; a failure of either step ends in the same
    // FAIL line.
    const auto encoded = encodeJsonText(element);
    const auto decoded =
        encoded ? decodeJsonText<DesignElement>(*encoded) : std::optional<DesignElement>();
    if (decoded) {
        lines.push_back(prefixed(*decoded == element, "new element fields round-trip"));
    } else {
        lines.push_back("FAIL round-trip encode/decode");
    }
}

// Callback for stb's PNG writer; `context` is the string that collects the file. Appending keeps
// the result right however many pieces arrive.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

// Black on the left to white on the right, one grey column per pixel. Written into this
// process's own temporary folder, so no other user can plant or read the file.
std::optional<std::filesystem::path> writeGradientPicture() {
    constexpr int kSize = 64;
    std::vector<std::uint8_t> pixels(kSize * kSize);
    for (int r = 0; r < kSize; ++r) {
        for (int c = 0; c < kSize; ++c) {
            // Spreads 0 to 255 over columns 0 to 63: column 32 gives 32 * 255 / 63 ≈ 129.5,
            // rounded to 130.
            pixels[static_cast<std::size_t>(r * kSize + c)] =
                static_cast<std::uint8_t>(std::lround(c * 255.0 / (kSize - 1)));
        }
    }
    std::string png;
    // stb returns 0 on failure. The last argument is the length of a row in bytes, equal to the
    // width since a grey pixel takes one byte.
    if (stbi_write_png_to_func(appendBytes, &png, kSize, kSize, 1, pixels.data(), kSize) == 0) {
        return std::nullopt;
    }
    try {
        const std::filesystem::path file = privateTempDir() / "geo-test-grad.png";
        writeFileAtomically(file, png);
        return file;
    } catch (const std::exception&) {
        return std::nullopt;  // the raster check then reports what it gets
    }
}

// Sends a smooth gradient through the whole raster path. Floyd dithering must leave only on and
// off, so however many greys go in, the G1 lines may hold just two different S words.
void checkImageProgram(const KeyValueStore& store, Lines& lines) {
    const auto file = writeGradientPicture();
    DesignElement image = box("img", "image", 10, 10, 10, 10);
    image.src = file ? file->string() : std::string();
    image.mode = "engrave";
    image.adjust = ditherAdjust("floyd");
    const auto lines23 = program(store, project("img", image), processParams(3000, "engrave"));
    const bool labelled = std::any_of(lines23.begin(), lines23.end(), [](const std::string& l) {
        return l.find("image adjusted floyd 100x100") != std::string::npos;
    });
    std::set<std::string> levels;
    for (const std::string& line : g1Lines(lines23)) {
        std::size_t pos = 0;
        while (pos < line.size()) {
            // For the last word find() returns npos; min() turns that into the line's length, and
            // the step to `end` + 1 then ends the loop.
            const std::size_t end = std::min(line.find(' ', pos), line.size());
            // Only words that begin with S count, so in "G1 X5 S300" just "S300" is collected. The
            // set keeps each distinct text once.
            if (line.compare(pos, 1, "S") == 0) {
                levels.insert(line.substr(pos, end - pos));
            }
            pos = end + 1;
        }
    }
    std::string list = "[";
    for (const std::string& level : levels) {
        list += (list.size() > 1 ? ", \"" : "\"") + level + "\"";
    }
    list += "]";
    appendCheckLine(labelled && levels.size() == 2,
                    "adjusted raster 100×100 binary power levels " + list, lines);
}

}  // namespace

// The order of the calls is the order of the report. The first dither group must keep its mean
// within 0.42 to 0.58, the last group only within 0.2 to 0.8, apart from the threshold mode.
std::vector<std::string> selfTest(const KeyValueStore& store) {
    Lines lines;
    checkBooleans(lines);
    checkOffsets(lines);
    checkRing(lines);
    checkTrace(lines);
    checkTrim(lines);
    checkDither(lines, {"floyd", "jarvis", "stucki", "ordered"}, 0.08, true);
    checkVarText(lines);
    checkPathProgram(store, lines);
    checkTextWeld(lines);
    checkJson(lines);
    checkImageProgram(store, lines);
    checkDither(lines, {"atkinson", "halftone", "threshold", "grayscale"}, 0.3, false);
    return lines;
}

}  // namespace pelkor::VectorOps
