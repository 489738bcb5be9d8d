// svg_reader_test.cpp - Shapes read from SVG text: patterns, order, limits and the placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string>

#include "app/import/svg_reader.h"
#include "gcode/emit/element_moves.h"
#include "geometry/shapes/bezier_flatten.h"
#include "platform/key_value_store.h"
#include "platform/temp_dir.h"

namespace pelkor {
namespace {

struct Box {
    std::string type;
    double x, y, w, h;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.type << " " << b.x << "," << b.y << " " << b.w << "x" << b.h;
}

std::vector<Box> boxes(const std::vector<DesignElement>& elements) {
    std::vector<Box> out;
    for (const DesignElement& e : elements) {
        out.push_back({e.type, e.x, e.y, e.w, e.h});
    }
    return out;
}

std::vector<Box> read(const std::string& svg) {
    return boxes(svgToElements(svg, 300, 200));
}

const Box kPlaceholder{"rect", 40, 40, 120, 80};
const Box kLabel{"text", 50, 90, 40, 16};

TEST(SvgReader, ShapesAsTheirAttributesSay) {
    struct Case {
        const char* name;
        std::string svg;
        std::vector<Box> expected;
    };
    const Case cases[] = {
        {"rectangle", R"(<rect x="1" y="2" width="30" height="40"/>)", {{"rect", 1, 2, 30, 40}}},
        {"single quotes and none",
         "<rect x='1' y=2 width='30' height=40/>",
         {{"rect", 1, 2, 30, 40}}},
        {"capitals", R"(<RECT X="1" Y="2" WIDTH="30" HEIGHT="40"/>)", {{"rect", 1, 2, 30, 40}}},
        {"over several lines",
         "<rect\n  x=\"1\"\n\ty=\"2\"\r\n width=\"30\"\n height=\"40\"/>",
         {{"rect", 1, 2, 30, 40}}},
        {"other attributes between",
         R"(<rect id="a" x="1" fill="red" y="2" width="3" height="4"/>)",
         {{"rect", 1, 2, 3, 4}}},
        {"a hyphenated name ending in width is taken",
         R"(<rect x="1" y="2" width="30" stroke-width="0.5" height="40"/>)",
         {{"rect", 1, 2, 1, 40}}},
        {"sizes below 1 are raised",
         R"(<rect x="1" y="2" width="0.2" height="0"/>)",
         {{"rect", 1, 2, 1, 1}}},
        {"units and exponents are cut off",
         R"(<rect x="10mm" y="1e2" width="3" height="4"/>)",
         {{"rect", 10, 1, 3, 4}}},
        {"a number of two points reads as 0",
         R"(<rect x="1.2.3" y="." width="3" height="4"/>)",
         {{"rect", 0, 0, 3, 4}}},
        {"ellipse", R"(<ellipse cx="50" cy="60" rx="20" ry="10"/>)", {{"ellipse", 30, 50, 40, 20}}},
        {"ellipse radii below 1 are raised",
         R"(<ellipse cx="5" cy="6" rx="0" ry="0.5"/>)",
         {{"ellipse", 4, 5, 2, 2}}},
        {"circle", R"(<circle cx="50" cy="60" r="5"/>)", {{"ellipse", 45, 55, 10, 10}}},
        {"small circle", R"(<circle cx="50" cy="60" r="0.2"/>)", {{"ellipse", 49, 59, 2, 2}}},
        {"transforms and definitions are ignored",
         R"svg(<defs><g transform="scale(10)"><rect x="1" y="2" width="3" height="4"/></g></defs>)svg",
         {{"rect", 1, 2, 3, 4}}},
        {"polyline", R"(<polyline points="10,20 30,5 20,40"/>)", {{"polyline", 10, 5, 20, 35}}},
        {"polygon", R"(<polygon points='0 0 10 0 10 10'/>)", {{"path", 0, 0, 10, 10}}},
        {"path", R"(<path fill="none" d="M0 0 L10 0 L10 10 Z"/>)", {{"path", 0, 0, 10, 10}}},
        {"path data in single quotes", "<path\nd='M 1 1 L 5 5'/>", {{"polyline", 1, 1, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.svg), c.expected);
    }
}

TEST(SvgReader, ShapesThatDoNotFitThePatternsAreLeftOut) {
    const char* cases[] = {
        R"(<rect width="3" height="4" x="1" y="2"/>)",   // attribute order
        R"(<rect y="2" width="3" height="4"/>)",         // no x
        R"(<rect x="-5" y="2" width="3" height="4"/>)",  // a sign
        R"(<rect x="1" y="2" width="3"/><rect height="4"/>)",
        R"(<circle cx="1" cy="2" rx="3"/>)",
        R"(<polyline points=10,20,30,40/>)",  // points must be quoted
        R"(<polyline points="5"/>)",          // one number
        R"(<path d=M0,0L1,1/>)",              // d must be quoted
        R"(<paths d="M0 0 L1 1"/>)",
        R"(<path id="a"d="M0 0 L1 1"/>)",  // no white space before d
        R"(<path d=""/>)",
        "not svg at all",
    };
    for (const char* svg : cases) {
        SCOPED_TRACE(svg);
        EXPECT_EQ(read(svg), (std::vector<Box>{kPlaceholder, kLabel}));
    }
}

TEST(SvgReader, PolylinesStayOpenAndPolygonsClose) {
    const std::vector<DesignElement> elements =
        svgToElements(R"(<polyline points="1 2 3 4 5"/><polygon points="1 2 3 4 5 8 1 2"/>)"
                      R"(<polygon points="0 0 4 4"/>)",
                      300, 200);
    ASSERT_EQ(elements.size(), 3u);
    ASSERT_TRUE(elements[0].points);
    EXPECT_EQ(elements[0].type, "polyline");
    EXPECT_EQ(elements[0].points->size(), 2u);  // the fifth number is ignored
    EXPECT_EQ(elements[0].mode, "cut");
    // The closing edge joins the last point to the first; the repeated first point goes.
    const DesignElement& polygon = elements[1];
    EXPECT_EQ(polygon.type, "path");
    EXPECT_EQ(polygon.mode, "cut");
    EXPECT_FALSE(polygon.points);
    ASSERT_TRUE(polygon.paths);
    ASSERT_EQ(polygon.paths->size(), 1u);
    EXPECT_EQ(polygon.paths->front().size(), 3u);
    // Two points make no area: an open line.
    EXPECT_EQ(elements[2].type, "polyline");
    EXPECT_EQ(elements[2].points->size(), 2u);
}

// Ten points of a star: cut all the way round as a polygon, open as a polyline.
TEST(SvgReader, APolygonIsCutAllTheWayRound) {
    std::string points;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 40 : 16;
        const double a = i * std::numbers::pi / 5;
        points +=
            std::to_string(50 + r * std::sin(a)) + "," + std::to_string(50 - r * std::cos(a)) + " ";
    }
    test::TempDir dir;
    KeyValueStore store(dir.path() / "store.sqlite3");
    Gcode::ElementMovesInput in;
    in.s = 1000;
    for (const auto& [tag, feeds] : {std::pair{"polygon", 10}, std::pair{"polyline", 9}}) {
        SCOPED_TRACE(tag);
        const std::vector<DesignElement> elements =
            svgToElements(std::string("<") + tag + " points=\"" + points + "\"/>", 300, 200);
        ASSERT_EQ(elements.size(), 1u);
        const Gcode::Lines lines = Gcode::elementMoves(store, elements[0], in);
        std::vector<std::string> cuts;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(cuts),
                     [](const std::string& line) { return line.starts_with("G1 "); });
        EXPECT_EQ(cuts.size(), static_cast<std::size_t>(feeds));
        const auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("G0 ");
        });
        ASSERT_NE(start, lines.end());
        ASSERT_FALSE(cuts.empty());
        // "G0 X… Y… S0" and "G1 X… Y… S… F…": a closed cut ends where it began.
        auto xy = [](const std::string& line) {
            std::istringstream words(line);
            std::string g, x, y;
            words >> g >> x >> y;
            return std::pair{std::stod(x.substr(1)), std::stod(y.substr(1))};
        };
        const bool backAtStart = std::abs(xy(cuts.back()).first - xy(*start).first) < 1e-3 &&
                                 std::abs(xy(cuts.back()).second - xy(*start).second) < 1e-3;
        EXPECT_EQ(backAtStart, std::string_view(tag) == "polygon");
    }
}

// SVG's y grows downward, the design's upward: a rectangle at the drawing's top-left comes in
// at its back-left, a triangle pointing up still points up, and the drawing keeps its place.
TEST(SvgReader, DrawingsComeInUprightWithinTheirOwnBox) {
    const std::vector<DesignElement> elements = svgToElements(
        R"(<svg width="100mm" height="60mm"><rect x="0" y="10" width="10" height="10"/>)"
        R"(<polygon points="40,10 50,40 30,40"/>)"
        R"(<polyline points="60,60 90,60 90,30"/>)"
        R"(<path d="M 0 50 C 0 60 10 60 10 50"/></svg>)",
        300, 200);
    ASSERT_EQ(elements.size(), 4u);
    // The drawing spans y 10 to 60; flipped within that, y becomes 70 - y.
    EXPECT_EQ(
        boxes({elements.begin(), elements.end() - 1}),
        (std::vector<Box>{
            {"rect", 0, 50, 10, 10}, {"path", 30, 30, 20, 30}, {"polyline", 60, 10, 30, 30}}));
    const std::vector<PointF>& triangle = elements[1].paths->front();
    EXPECT_EQ(triangle.front().y, 60);  // the apex, at the top
    EXPECT_EQ(triangle.back().y, 30);
    const std::vector<PointF>& line = *elements[2].points;
    EXPECT_EQ(line.front().y, 10);
    EXPECT_EQ(line.back().y, 40);
    // A curve's handles turn with it: its flattened points are still those of its Bézier data.
    const DesignElement& curve = elements[3];
    EXPECT_NEAR(curve.y, 12.5, 1e-3);  // its bottom, 57.5, was lowest
    EXPECT_NEAR(curve.h, 7.5, 1e-3);
    ASSERT_TRUE(curve.bez);
    const std::vector<PointF>& anchors = curve.bez->front();
    EXPECT_EQ(anchors.front().y, 20);
    EXPECT_EQ(anchors.front().oy, 10);
    EXPECT_TRUE(VectorOps::pointsNearlyEqual(*curve.points, VectorOps::flattenBez(anchors, false)));
}

TEST(SvgReader, KindsComeGroupedInPatternOrder) {
    const std::string svg = R"(<path d="M0 0 L1 1"/><circle cx="5" cy="5" r="2"/>)"
                            R"(<polygon points="0 0 1 1"/><ellipse cx="5" cy="5" rx="2" ry="3"/>)"
                            R"(<rect x="1" y="1" width="2" height="2"/>)";
    std::vector<std::string> types;
    for (const Box& b : read(svg)) {
        types.push_back(b.type);
    }
    EXPECT_EQ(types,
              (std::vector<std::string>{"rect", "ellipse", "ellipse", "polyline", "polyline"}));
    // Rectangle first, then the ellipse, then the circle.
    EXPECT_EQ(read(svg)[1].h, 6);
}

TEST(SvgReader, FiveHundredRectanglesStopAt400AndTheRestAreCounted) {
    std::string svg = R"(<svg><circle cx="1" cy="1" r="1"/><path d="M0 0 L5 5"/>)";
    for (int i = 0; i < 500; ++i) {
        svg += "<rect x=\"" + std::to_string(i) + "\" y=\"0\" width=\"1\" height=\"1\"/>\n";
    }
    svg += R"(<circle cx="2" cy="2" r="1"/></svg>)";
    SvgReadNotes notes;
    const std::vector<Box> result = boxes(svgToElements(svg, 300, 200, &notes));
    ASSERT_EQ(result.size(), kMaxSvgElements);
    for (const Box& b : result) {
        ASSERT_EQ(b.type, "rect");
    }
    EXPECT_EQ(result.back().x, 399);
    EXPECT_EQ(notes.overElementLimit, 100u + 2u + 1u);  // rectangles, circles, the path
    EXPECT_FALSE(notes.tooLarge);
}

TEST(SvgReader, PathElementsCountTowardsTheLimit) {
    std::string svg;
    for (int i = 0; i < 399; ++i) {
        svg += R"(<circle cx="5" cy="5" r="2"/>)";
    }
    svg += R"(<path d="M0 0 L1 0 M5 5 L6 5 M9 9 L10 9"/>)";
    svg += R"(<path d="M0 0 L 3 0 L 3 3 Z M0 0 L 1 1 M 2 2 L 3 3"/>)";
    SvgReadNotes notes;
    const std::vector<Box> result = boxes(svgToElements(svg, 300, 200, &notes));
    ASSERT_EQ(result.size(), kMaxSvgElements);
    // What came in spans y 0 to 7 (the circles' bottom): the line at y 0 lands at y 7.
    EXPECT_EQ(result.back(), (Box{"polyline", 0, 7, 1, 1}));
    // Two lines of the first path; the closed shape and two lines of the second.
    EXPECT_EQ(notes.overElementLimit, 2u + 3u);
}

TEST(SvgReader, NothingRecognisedGivesAPlaceholderSizedFromTheBed) {
    EXPECT_EQ(read(""), (std::vector<Box>{kPlaceholder, kLabel}));
    EXPECT_EQ(boxes(svgToElements("", 160, 160)),
              (std::vector<Box>{{"rect", 40, 40, 64, 64}, kLabel}));
    const std::vector<DesignElement> elements = svgToElements("", 300, 200);
    EXPECT_EQ(elements[0].mode, "cut");
    EXPECT_EQ(elements[1].text, "SVG");
    EXPECT_EQ(elements[1].fontSize, 20);
    EXPECT_TRUE(elements[1].fill);
    EXPECT_EQ(elements[1].mode, "engrave");
}

TEST(SvgReader, TooLongATextIsRefusedAsTooLarge) {
    const std::string rect = R"(<rect x="1" y="2" width="3" height="4"/>)";
    const std::string over = rect + std::string(kMaxSvgCharacters - rect.size() + 1, ' ');
    SvgReadNotes notes;
    EXPECT_TRUE(svgToElements(over, 300, 200, &notes).empty());
    EXPECT_TRUE(notes.tooLarge);
    EXPECT_FALSE(notes.stoppedAtPointLimit);
    // Characters are counted, not bytes: two-byte characters up to the limit still read.
    std::string wide = rect;
    for (std::size_t i = rect.size(); i < kMaxSvgCharacters; ++i) {
        wide += "\xC3\xA9";
    }
    EXPECT_EQ(read(wide), (std::vector<Box>{{"rect", 1, 2, 3, 4}}));
}

TEST(SvgReader, LargeFilesOfEveryKindRead) {
    // 2 MiB of shapes, and 2 MiB of tags that never close: both answer (speed is measured in
    // bench/import_bench.cpp).
    std::string shapes;
    while (shapes.size() < kMaxSvgCharacters - 100) {
        shapes += R"(<path d="M10 10 C 20 20 30 20 40 10 A 5 5 0 0 1 50 10 Z"/>)";
    }
    EXPECT_EQ(read(shapes).size(), kMaxSvgElements);
    for (const char* open : {"<rect x=1 ", "<path ", "<polyline points='", "<circle cx=1 cy=1 "}) {
        SCOPED_TRACE(open);
        std::string unclosed;
        while (unclosed.size() + std::strlen(open) <= kMaxSvgCharacters) {
            unclosed += open;
        }
        EXPECT_EQ(read(unclosed), (std::vector<Box>{kPlaceholder, kLabel}));
    }
}

TEST(SvgReader, PathsWithoutATagEndAreReadOnce) {
    // 2 MiB of path tags that make nothing and never close, then one that does: every tag's end
    // is the same ">" far away, found once and not once a tag.
    std::string svg;
    while (svg.size() < kMaxSvgCharacters - 100) {
        svg += R"(<path d="z")";
    }
    svg += R"(><path d="M1 2 L4 6"/>)";
    SvgReadNotes notes;
    EXPECT_EQ(boxes(svgToElements(svg, 300, 200, &notes)),
              (std::vector<Box>{{"polyline", 1, 2, 3, 4}}));
    EXPECT_FALSE(notes.tooLarge);
}

TEST(SvgReader, CurvesBeyondThePointLimitAreLeftOut) {
    std::string d = "M0 0";
    for (int i = 0; i < 6000; ++i) {
        d += " C 0 100 100 100 100 0 C 100 -100 0 -100 0 0";
    }
    SvgReadNotes notes;
    const std::vector<DesignElement> elements = svgToElements(
        R"(<rect x="1" y="2" width="3" height="4"/><path d=")" + d + R"("/>)", 300, 200, &notes);
    EXPECT_TRUE(notes.stoppedAtPointLimit);
    EXPECT_FALSE(notes.tooLarge);
    EXPECT_EQ(boxes(elements), (std::vector<Box>{{"rect", 1, 2, 3, 4}}));

    // Nothing but those curves: nothing is imported, and the drawing is too large, not empty.
    EXPECT_TRUE(svgToElements(R"(<path d=")" + d + R"("/>)", 300, 200, &notes).empty());
    EXPECT_TRUE(notes.stoppedAtPointLimit);
    EXPECT_TRUE(notes.tooLarge);
}

TEST(SvgReader, ShapesBeyondAnyMachinesReachAreLeftOutAndCounted) {
    SvgReadNotes notes;
    const std::vector<Box> kept =
        boxes(svgToElements(R"(<rect x="1" y="2" width="3" height="4"/>)"
                            R"(<rect x="0" y="0" width="200000000000000000000000" height="5"/>)"
                            R"(<rect x="99990" y="0" width="10" height="10"/>)"
                            R"(<rect x="99990" y="0" width="11" height="10"/>)"
                            R"(<circle cx="0" cy="0" r="100001"/>)"
                            R"(<polyline points="0,0 -100001,5"/>)"
                            R"(<path d="M0 0 L 5 -100000.5"/>)"
                            R"(<path d="M0 0 L 5 -99999"/>)",
                            300, 200, &notes));
    // Flipped within y -99999 to 10, all still within reach.
    EXPECT_EQ(kept, (std::vector<Box>{{"rect", 1, -99995, 3, 4},
                                      {"rect", 99990, -99999, 10, 10},
                                      {"polyline", 0, -99989, 5, 99999}}));
    EXPECT_EQ(notes.outOfReach, 5u);
    EXPECT_FALSE(notes.tooLarge);

    // Every shape out of reach: refused as too large rather than a placeholder.
    EXPECT_TRUE(svgToElements(R"(<rect x="1" y="2" width="300000" height="4"/>)", 300, 200, &notes)
                    .empty());
    EXPECT_EQ(notes.outOfReach, 1u);
    EXPECT_TRUE(notes.tooLarge);
}

TEST(SvgPointList, NumbersPairedIntoPoints) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::pair<double, double>> points;
    };
    const Case cases[] = {
        {"commas and spaces", "1,2 3,4", {{1, 2}, {3, 4}}},
        {"run together", "1.5.5-3e1 2", {{1.5, 0.5}, {-30, 2}}},
        {"an odd number is ignored", "1 2 3", {{1, 2}}},
        {"a lone sign", "+-5 .5", {{-5, 0.5}}},
        {"out of range is dropped", "1 1e999 2", {{1, 2}}},
        {"other characters are skipped", "x1y2;z", {{1, 2}}},
        {"one number", "7", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<double, double>> got;
        for (const PointF& p : svgPointList(c.text)) {
            EXPECT_FALSE(p.ix || p.iy || p.ox || p.oy);
            got.emplace_back(p.x, p.y);
        }
        EXPECT_EQ(got, c.points);
    }
    std::string many;
    for (int i = 0; i < 25'000; ++i) {
        many += "1 2 ";
    }
    EXPECT_EQ(svgPointList(many).size(), kMaxSvgPolylinePoints);
}

}  // namespace
}  // namespace pelkor
