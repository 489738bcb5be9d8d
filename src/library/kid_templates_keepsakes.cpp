// kid_templates_keepsakes.cpp - Pine ornament, little bus, rocket name tag and number tiles.
#include <cmath>
#include <numbers>
#include <string>

#include "library/element_builders.h"
#include "library/kid_templates.h"
#include "library/outlines.h"

namespace pelkor {

namespace {

// A snowflake: three strokes through (cx, cy), the first upright, the others 60 degrees off.
void appendSnowflake(std::vector<DesignElement>& elements, double cx, double cy, double s) {
    // The slanted strokes end at (c, h) from the centre, 30 degrees off the horizontal, so they
    // are as long as the upright one: for s = 4, c is about 3.46, h is 2 and the stroke length is
    // 8.
    const double c = s * std::cos(std::numbers::pi / 6);
    const double h = s * std::sin(std::numbers::pi / 6);
    const TemplatePoints strokes[] = {
        {{cx, cy + s}, {cx, cy - s}},
        {{cx + c, cy + h}, {cx - c, cy - h}},
        {{cx - c, cy + h}, {cx + c, cy - h}},
    };
    for (const TemplatePoints& stroke : strokes) {
        elements.push_back(polylineElement({hundredths(stroke.front()), hundredths(stroke.back())},
                                           "engrave", false));
    }
}

}  // namespace

// Everything is placed around the disc's centre at (150, 108). The disc's edge is at y = 44
// straight above it, so the hanging hole, which starts at 48.5, keeps 4.5 of material over it.
std::vector<DesignElement> kidPineOrnament(std::string_view text) {
    std::vector<DesignElement> elements{
        polylineElement(scallopedDisc(), "cut", true),
        shapeElement("ellipse", 146.5, 48.5, 7, 7, "cut"),
        shapeElement("ellipse", 92, 50, 116, 116, "engrave"),
    };
    // In these rows top + height comes to 134, the y of the ground line drawn after the trees, so
    // a change to one value needs the opposite change to the other.
    const struct {
        double cx, top, height, halfWidth;
    } trees[] = {{112, 92, 42, 12},
                 {130, 76, 58, 16},
                 {150, 64, 70, 19},
                 {170, 76, 58, 16},
                 {188, 92, 42, 12}};
    for (const auto& tree : trees) {
        elements.push_back(polylineElement(pineTree(tree.cx, tree.top, tree.height, tree.halfWidth),
                                           "engrave", true));
    }
    elements.push_back(polylineElement({{96, 134}, {204, 134}}, "engrave", false));
    // The flakes come in pairs mirrored about x = 150, such as 108 and 192; move both of a pair to
    // keep the balance.
    const struct {
        double cx, cy, s;
    } flakes[] = {{108, 72, 4}, {192, 72, 4},  {122, 58, 3},
                  {178, 58, 3}, {98, 96, 2.5}, {202, 96, 2.5}};
    for (const auto& flake : flakes) {
        appendSnowflake(elements, flake.cx, flake.cy, flake.s);
    }
    elements.push_back(polylineElement(roundedRect(118, 140, 182, 160, 4), "engrave", true));
    elements.push_back(textElement(std::string(text), 121, 143.4, 58, 13.2, 11, "serif", true));
    return elements;
}

std::vector<DesignElement> kidLittleBus() {
    std::vector<DesignElement> elements{polylineElement(
        {{30, 48}, {205, 48}, {214, 52}, {226, 90}, {262, 98}, {268, 104}, {268, 138}, {30, 138}},
        "cut", true)};
    // Windows are 22 wide and 27 apart, so the last one spans 175 to 197 and stops 8 short of the
    // panel at 205. A seventh would run into it.
    for (int k = 0; k < 6; ++k) {
        elements.push_back(
            polylineElement(roundedRect(40 + 27 * k, 58, 62 + 27 * k, 82, 2), "engrave", true));
    }
    elements.push_back(polylineElement(roundedRect(205, 58, 219, 128, 2), "engrave", true));
    elements.push_back(polylineElement({{212, 58}, {222, 90}, {212, 90}}, "engrave", true));
    elements.push_back(polylineElement({{30, 96}, {262, 104}}, "engrave", false));
    elements.push_back(polylineElement({{30, 100}, {262, 108}}, "engrave", false));
    elements.push_back(shapeElement("rect", 240, 108, 22, 3, "engrave"));
    elements.push_back(shapeElement("ellipse", 261.5, 109.5, 5, 5, "engrave"));
    elements.push_back(centredText("SCHOOL BUS", 115, 114, 12, "sans"));
    // The offsets 8 and 15 are half the difference between the wheel's 36 and the inner sizes 20
    // and 6, which keeps the three circles concentric. The left wheel is centred on (75, 140), 2
    // below the body's lower edge.
    for (const double x : {57.0, 207.0}) {
        elements.push_back(shapeElement("ellipse", x, 122, 36, 36, "cut"));
        elements.push_back(shapeElement("ellipse", x + 8, 130, 20, 20, "engrave"));
        elements.push_back(shapeElement("ellipse", x + 15, 137, 6, 6, "cut"));
    }
    return elements;
}

// The hanging hole lies on the axis x = 150, and the window's two circles share the centre (150,
// 84). The crossing bars are 20 long to span the inner circle exactly. The name's box runs from
// 130 to 170, 4 inside the hull on both sides.
std::vector<DesignElement> kidRocketKeychain(std::string_view text) {
    return {
        polylineElement(rocketOutline(), "cut", true),
        shapeElement("ellipse", 145, 37, 10, 10, "cut"),
        shapeElement("ellipse", 137, 71, 26, 26, "engrave"),
        shapeElement("ellipse", 140, 74, 20, 20, "engrave"),
        polylineElement({{140, 84}, {160, 84}}, "engrave", false),
        polylineElement({{150, 74}, {150, 94}}, "engrave", false),
        textElement(std::string(text), 130, 106.4, 40, 13.2, 11, "sans", true),
    };
}

std::vector<DesignElement> kidNumberTiles() {
    std::vector<DesignElement> elements;
    // Integer division and remainder turn the digit into a row and column of five: 7 gives column
    // 2 and row 1, so its tile starts at (128, 102). Tiles of 42 leave gaps of 6 across and 12
    // down.
    for (int k = 0; k < 10; ++k) {
        const double x1 = 32 + 48 * (k % 5);
        const double y1 = 48 + 54 * (k / 5);
        elements.push_back(polylineElement(roundedRect(x1, y1, x1 + 42, y1 + 42, 4), "cut", true));
        elements.push_back(centredText(std::to_string(k), x1 + 21, y1 + 21, 26, "serif"));
    }
    return elements;
}

}  // namespace pelkor
