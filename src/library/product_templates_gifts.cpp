// product_templates_gifts.cpp - Bookmark, star, hex tile, heart, corners, ladder, clock, tags.
#include <cmath>
#include <numbers>
#include <string>

#include "library/element_builders.h"
#include "library/outlines.h"
#include "library/product_templates.h"

namespace pelkor {

namespace {

// Full precision, unlike the children's outlines.
TemplatePoints productStar(double outer, double inner) {
    // Ten points 36 degrees apart, alternating between the two radii. Starting at -90 degrees puts
    // the first tip straight up, since y grows downward: with an outer radius of 42 it is (100,
    // 53). The first point is not repeated; the closed flag of the polyline joins the ends.
    TemplatePoints points;
    for (int j = 0; j < 10; ++j) {
        const double a = j * std::numbers::pi / 5 - std::numbers::pi / 2;
        const double rho = j % 2 == 0 ? outer : inner;
        points.push_back({100 + rho * std::cos(a), 95 + rho * std::sin(a)});
    }
    return points;
}

// The start at 30 degrees puts corners straight above and below the centre and makes the left and
// right sides upright. hexagonOutline starts at (cx + R, cy) instead, so the two are not
// interchangeable.
TemplatePoints productHexagon(double rho) {
    TemplatePoints points;
    for (int j = 0; j < 6; ++j) {
        const double a = j * 2 * std::numbers::pi / 6 + std::numbers::pi / 6;
        points.push_back({100 + rho * std::cos(a), 90 + rho * std::sin(a)});
    }
    return points;
}

// The heart outline points down the canvas when mirrored about its centre line y = 85, as
// every other heart of the templates does.
TemplatePoints giftHeart(double size) {
    TemplatePoints points = heartOutline(100, 85, size);
    for (Point& p : points) {
        // Mirroring about y = 85 means 2 * 85 - y: a point at y = 60 moves to 110, and one at 85
        // stays.
        p.y = 170 - p.y;
    }
    return points;
}

}  // namespace

// The whole design is symmetric about x = 88, from the tip at (88, 160) to the hole (83 + 5) and
// the text box (78 + 10). A change of width has to keep that centre in every element.
std::vector<DesignElement> genBookmark(std::string_view text) {
    return {
        polylineElement(
            {{70, 142}, {70, 28}, {78, 20}, {98, 20}, {106, 28}, {106, 142}, {88, 160}, {70, 142}},
            "cut", true),
        shapeElement("ellipse", 83, 30, 10, 10, "cut"),
        shapeElement("rect", 76, 48, 24, 70, "engrave"),
        textElement(shownText(text, 8), 78, 75, 20, 40, 11, "serif", true),
        filled(shapeElement("rect", 80, 125, 16, 0.8, "engrave")),
        filled(shapeElement("rect", 84, 130, 8, 0.8, "engrave")),
    };
}

// The star radii are fixed shares of the outer 42: 17.64 is 0.42 of it, 26.04 is 0.62 and 10.92 is
// 0.26. To resize the star, scale all four.
std::vector<DesignElement> genOrnament() {
    return {
        polylineElement(productStar(42, 17.64), "cut", true),
        polylineElement(productStar(26.04, 10.92), "engrave", true),
        shapeElement("ellipse", 95, 133, 10, 10, "cut"),
        textElement("2026", 86, 89, 28, 12, 10, "mono", true),
    };
}

// The engraved hexagons are 0.72 and 0.42 of the outer radius 48, giving 34.56 and 20.16. All
// share the centre (100, 90), so their sides stay parallel.
std::vector<DesignElement> genHexTile(std::string_view text) {
    return {
        polylineElement(productHexagon(48), "cut", true),
        polylineElement(productHexagon(34.56), "engrave", true),
        polylineElement(productHexagon(20.16), "engrave", true),
        textElement(shownText(text, 2), 90, 81, 20, 20, 16, "display", true),
    };
}

// Both hearts are scaled about the same centre, which leaves an engraved line inside the cut one.
std::vector<DesignElement> genHeartGift(std::string_view text) {
    return {
        polylineElement(giftHeart(55), "cut", true),
        polylineElement(giftHeart(42), "engrave", true),
        textElement(shownText(text, 10), 72, 77, 56, 16, 11, "serif", true),
    };
}

// Each piece is an L with legs 28 long and 6 wide, given in its own coordinates from (0, 0) and
// then moved by its offset. The point (22, 28) of the second piece lands at (102, 78). Offsets 40
// apart leave a gap of 12 between pieces.
std::vector<DesignElement> genBoxCorners() {
    struct Piece {
        TemplatePoints base;
        Point offset;
    };
    const Piece pieces[] = {
        {{{0, 0}, {28, 0}, {28, 6}, {6, 6}, {6, 28}, {0, 28}}, {40, 50}},
        {{{0, 0}, {28, 0}, {28, 28}, {22, 28}, {22, 6}, {0, 6}}, {80, 50}},
        {{{0, 0}, {6, 0}, {6, 22}, {28, 22}, {28, 28}, {0, 28}}, {40, 90}},
        {{{0, 28}, {0, 0}, {28, 0}, {28, 6}, {6, 6}, {6, 28}}, {80, 90}},
    };
    std::vector<DesignElement> elements;
    for (const Piece& piece : pieces) {
        TemplatePoints points;
        for (const Point& p : piece.base) {
            points.push_back({p.x + piece.offset.x, p.y + piece.offset.y});
        }
        elements.push_back(polylineElement(points, "cut", true));
    }
    elements.push_back(textElement("BOX CORNERS \u00D74", 40, 140, 120, 12, 10, "mono", false));
    return elements;
}

std::vector<DesignElement> genPowerLadder() {
    std::vector<DesignElement> elements{
        shapeElement("rect", 40, 25, 130, 150, "cut"),
        textElement("POWER LADDER 10\u2192100%", 48, 157, 120, 12, 9, "mono", false),
    };
    for (int i = 1; i <= 10; ++i) {
        // Counting down from 10 puts the weakest step at the bottom: i = 1 gives y = 141 and i =
        // 10 gives y = 33. Bars 8 high on a pitch of 12 leave 4 between them.
        const double y = 33 + 12 * (10 - i);
        elements.push_back(filled(shapeElement("rect", 80, y, 20 + 8 * i, 8, "engrave")));
        elements.push_back(
            textElement(std::to_string(10 * i) + "%", 48, y, 28, 10, 8, "mono", false));
    }
    return elements;
}

std::vector<DesignElement> genClockFace() {
    std::vector<DesignElement> elements{
        shapeElement("ellipse", 45, 40, 110, 110, "cut"),
        shapeElement("ellipse", 48, 43, 104, 104, "engrave"),
    };
    for (int i = 0; i < 12; ++i) {
        // Subtracting 90 degrees puts i = 0 at twelve o'clock, and growing angles run clockwise
        // because y points down. Every third tick starts at radius 41 instead of 45 and is
        // therefore longer; all end at 50, inside the ring of radius 52.
        const double a = (30.0 * i - 90) * std::numbers::pi / 180;
        const double inner = i % 3 == 0 ? 41 : 45;
        elements.push_back(polylineElement({{100 + inner * std::cos(a), 95 + inner * std::sin(a)},
                                            {100 + 50 * std::cos(a), 95 + 50 * std::sin(a)}},
                                           "engrave", false));
    }
    const std::pair<const char*, double> numerals[] = {
        {"12", 0}, {"3", 90}, {"6", 180}, {"9", 270}};
    // The angles count clockwise from twelve. "3" at 90 becomes 0 degrees, the point (131, 95),
    // and its text box starts 6 left of and 6 above that, at (125, 89).
    for (const auto& [numeral, angle] : numerals) {
        const double a = (angle - 90) * std::numbers::pi / 180;
        elements.push_back(textElement(numeral, 100 + 31 * std::cos(a) - 6,
                                       95 + 31 * std::sin(a) - 6, 14, 12, 11, "serif", true));
    }
    elements.push_back(shapeElement("ellipse", 97, 92, 6, 6, "engrave"));
    // Both hands are open lines that start at the dial's centre (100, 95), which is also the
    // middle of the small hub circle.
    elements.push_back(polylineElement({{100, 95}, {102, 123}}, "engrave", false));
    elements.push_back(polylineElement({{100, 95}, {118, 103}}, "engrave", false));
    return elements;
}

// The bone is symmetric about x = 100 and y = 90, so mirrored coordinates add up to 200 and 180:
// 47.08 + 152.92 and 52.2 + 127.8. Moving one point means moving its mirror images too.
std::vector<DesignElement> genPetTag(std::string_view text) {
    return {
        polylineElement({{55, 66.06},
                         {47.08, 52.2},
                         {35.2, 86.4},
                         {35.2, 93.6},
                         {47.08, 127.8},
                         {55, 113.94},
                         {145, 113.94},
                         {152.92, 127.8},
                         {164.8, 93.6},
                         {164.8, 86.4},
                         {152.92, 52.2},
                         {145, 66.06}},
                        "cut", true),
        shapeElement("ellipse", 48, 82, 12, 12, "cut"),
        textElement(shownText(text, 8), 72, 82, 56, 16, 12, "sans", true),
        textElement("555-0100", 72, 98, 56, 10, 8, "mono", false),
    };
}

// The rings have centres (82, 90) and (118, 90) and an outer radius of 32. The centres are 36
// apart, less than two radii, so the rings overlap. Each engraved circle shares its ring's centre,
// with radius 28.
std::vector<DesignElement> genWedding(std::string_view text) {
    return {
        shapeElement("ellipse", 50, 58, 64, 64, "cut"),
        shapeElement("ellipse", 86, 58, 64, 64, "cut"),
        shapeElement("ellipse", 54, 62, 56, 56, "engrave"),
        shapeElement("ellipse", 90, 62, 56, 56, "engrave"),
        polylineElement({{50, 62}, {60, 72}, {140, 72}, {150, 62}, {140, 52}, {60, 52}}, "engrave",
                        true),
        textElement(shownText(text, 8), 72, 56, 56, 14, 12, "serif", true),
        textElement("FOREVER", 70, 130, 60, 12, 10, "serif", false),
        shapeElement("ellipse", 98, 116, 4, 4, "engrave"),
    };
}

}  // namespace pelkor
