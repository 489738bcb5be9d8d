// svg_reader_test.cpp - Shapes read from SVG text: patterns, order, limits and the placeholder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/svg_reader.h"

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
        {"polygon", R"(<polygon points='0 0 10 0 10 10'/>)", {{"polyline", 0, 0, 10, 10}}},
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

TEST(SvgReader, PolylinePointsAndPolygonsStayOpen) {
    const std::vector<DesignElement> elements =
        svgToElements(R"(<polyline points="1 2 3 4 5"/><polygon points="1 2 3 4 5"/>)", 300, 200);
    ASSERT_EQ(elements.size(), 2u);
    ASSERT_TRUE(elements[0].points);
    EXPECT_EQ(elements[0].points->size(), 2u);  // the fifth number is ignored
    EXPECT_EQ(elements[0].mode, "cut");
    DesignElement polygon = elements[1];
    polygon.id = elements[0].id;
    EXPECT_EQ(polygon, elements[0]);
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

TEST(SvgReader, FiveHundredRectanglesStopAt400) {
    std::string svg = R"(<svg><circle cx="1" cy="1" r="1"/><path d="M0 0 L5 5"/>)";
    for (int i = 0; i < 500; ++i) {
        svg += "<rect x=\"" + std::to_string(i) + "\" y=\"0\" width=\"1\" height=\"1\"/>\n";
    }
    svg += R"(<circle cx="2" cy="2" r="1"/></svg>)";
    const std::vector<Box> result = read(svg);
    ASSERT_EQ(result.size(), kMaxSvgElements);
    for (const Box& b : result) {
        ASSERT_EQ(b.type, "rect");
    }
    EXPECT_EQ(result.back().x, 399);
}

TEST(SvgReader, PathElementsCountTowardsTheLimit) {
    std::string svg;
    for (int i = 0; i < 399; ++i) {
        svg += R"(<circle cx="5" cy="5" r="2"/>)";
    }
    svg += R"(<path d="M0 0 L1 0 M5 5 L6 5 M9 9 L10 9"/>)";
    const std::vector<Box> result = read(svg);
    ASSERT_EQ(result.size(), kMaxSvgElements);
    EXPECT_EQ(result.back(), (Box{"polyline", 0, 0, 1, 1}));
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
    EXPECT_EQ(kept, (std::vector<Box>{{"rect", 1, 2, 3, 4},
                                      {"rect", 99990, 0, 10, 10},
                                      {"polyline", 0, -99999, 5, 99999}}));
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
