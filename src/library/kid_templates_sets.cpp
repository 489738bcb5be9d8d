// kid_templates_sets.cpp - Peg blocks, orange fractions, counting tiles and pocket checkers.
#include <cmath>
#include <numbers>
#include <string>

#include "library/element_builders.h"
#include "library/kid_templates.h"
#include "library/outlines.h"

namespace pelkor {

namespace {

// Since y grows downward, rising degrees turn clockwise on the page: 0 points right, 90 down and
// -90 up. The wedge angles below rely on this.
Point polarPoint(Point c, double radius, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return hundredths({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
}

// Wedge W(c, a): the cut piece, its rind and its two segment lines.
void appendWedge(std::vector<DesignElement>& elements, Point c, double a) {
    // The outline starts at the tip and closes back to it. Its arc runs from a + 1 to a + 44, so a
    // wedge fills 43 of its 45 degrees and leaves a gap of 2 to its neighbour, about 1.75 wide at
    // radius 50. The rind is shorter, from a + 3 to a + 42.
    TemplatePoints outline{c};
    TemplatePoints rind;
    for (int i = 0; i <= 8; ++i) {
        outline.push_back(polarPoint(c, 50, a + 1 + 5.375 * i));
        rind.push_back(polarPoint(c, 46, a + 3 + 4.875 * i));
    }
    elements.push_back(polylineElement(outline, "cut", true));
    elements.push_back(polylineElement(rind, "engrave", false));
    // The two lines split the 43 degrees into nearly equal thirds. They begin 4 from the tip,
    // where they would otherwise run together, and stop at 44, short of the rind at 46.
    for (const double along : {15.19, 29.38}) {
        elements.push_back(polylineElement(
            {polarPoint(c, 4, a + along), polarPoint(c, 44, a + along)}, "engrave", false));
    }
}

// A 16 mm counter: its cut disc and engraved ring.
void appendCounter(std::vector<DesignElement>& elements, double x, double y) {
    elements.push_back(shapeElement("ellipse", x, y, 16, 16, "cut"));
    elements.push_back(shapeElement("ellipse", x + 3, y + 3, 10, 10, "engrave"));
}

}  // namespace

std::vector<DesignElement> kidBuildBlocks() {
    std::vector<DesignElement> elements{
        polylineElement(roundedRect(25, 30, 175, 180, 5), "cut", true)};
    // Holes repeat every 35 across and 30 down, so the last row ends at y = 150 and leaves the
    // bottom of the board free for the title.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            elements.push_back(
                shapeElement("ellipse", 40 + 35 * column, 44 + 30 * row, 16, 16, "cut"));
        }
    }
    elements.push_back(centredText("BUILD IT!", 70, 166, 14, "sans"));
    // The hole is given by the corner of its box, not its centre. For the first square, 205 + 14 /
    // 2 = 212 is the middle of 195 to 229. An outline that moves needs its hole moved by the same
    // amount.
    const auto piece = [&elements](const TemplatePoints& outline, double holeX, double holeY,
                                   double hole) {
        elements.push_back(polylineElement(outline, "cut", true));
        elements.push_back(shapeElement("ellipse", holeX, holeY, hole, hole, "cut"));
    };
    piece(roundedRect(195, 30, 229, 64, 4), 205, 40, 14);
    piece(roundedRect(235, 30, 269, 64, 4), 245, 40, 14);
    piece(archOutline(0), 207, 85, 10);
    piece(archOutline(40), 247, 85, 10);
    piece({{195, 170}, {229, 170}, {212, 135}}, 207, 153, 10);
    piece(roundedRect(240, 136, 274, 170, 4), 250, 146, 14);
    return elements;
}

std::vector<DesignElement> kidFruitFractions() {
    std::vector<DesignElement> elements{
        shapeElement("ellipse", 118, 28, 144, 144, "cut"),
        shapeElement("ellipse", 137, 47, 106, 106, "engrave"),
    };
    // Six of the eight 45 degree slots are filled here. The starts skip 135 and 180, leaving the
    // left quarter from 135 to 225 degrees open for the two wedges that are set apart.
    for (const double start : {-90.0, -45.0, 0.0, 45.0, 90.0, 225.0}) {
        appendWedge(elements, {190, 100}, start);
    }
    // The left quarter's two wedges, set apart on the left.
    appendWedge(elements, {106, 116}, 135);
    // The two loose wedges have tips 16 below and 16 above the centre line at y = 100, so they
    // stand apart instead of forming a closed quarter.
    appendWedge(elements, {106, 84}, 180);
    elements.push_back(centredText("SHARE & COUNT", 190, 157, 8, "serif"));
    return elements;
}

std::vector<DesignElement> kidCountingDice() {
    // Pip centres from each tile's top-left corner, faces one to six.
    const std::vector<TemplatePoints> pips{
        {{28, 22}},
        {{16, 22}, {40, 22}},
        {{13, 22}, {28, 22}, {43, 22}},
        {{17.5, 13}, {38.5, 13}, {17.5, 29.5}, {38.5, 29.5}},
        {{16, 13}, {40, 13}, {28, 21.25}, {16, 29.5}, {40, 29.5}},
        {{13, 13}, {28, 13}, {43, 13}, {13, 29.5}, {28, 29.5}, {43, 29.5}},
    };
    std::vector<DesignElement> elements;
    // n - 1 gives both the grid cell and the pip row: 5 lands in column 1 of row 1, with its
    // corner at (124, 104). Subtracting 4.2, half a pip, turns a pip's centre into the corner of
    // its box.
    for (int n = 1; n <= 6; ++n) {
        const double left = 60 + 64 * ((n - 1) % 3);
        const double top = 32 + 72 * ((n - 1) / 3);
        elements.push_back(
            polylineElement(roundedRect(left, top, left + 56, top + 56, 6), "cut", true));
        for (const Point& pip : pips[static_cast<std::size_t>(n - 1)]) {
            elements.push_back(shapeElement("ellipse", left + pip.x - 4.2, top + pip.y - 4.2, 8.4,
                                            8.4, "engrave"));
        }
        elements.push_back(
            textElement(std::to_string(n), left + 23, top + 40, 10, 12, 10, "sans", true));
    }
    return elements;
}

std::vector<DesignElement> kidPocketCheckers() {
    std::vector<DesignElement> elements{
        polylineElement(roundedRect(70, 15, 230, 187, 4), "cut", true),
        shapeElement("rect", 80, 25, 140, 140, "engrave"),
        shapeElement("rect", 82, 27, 136, 136, "engrave"),
    };
    // Squares with an odd r + c are filled, 32 in total, and the top left one stays open. Eight
    // squares of 17 make exactly the 136 of the inner frame, so the two sizes must change
    // together.
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            if ((r + c) % 2 == 1) {
                elements.push_back(
                    filled(shapeElement("rect", 82 + 17 * c, 27 + 17 * r, 17, 17, "engrave")));
            }
        }
    }
    elements.push_back(centredText("POCKET CHECKERS", 150, 176, 10, "serif"));
    // Two sides, three rows and two columns give twelve counters, six on either side. The blocks
    // span 22 to 58 and 242 to 278, 12 clear of the board, and a counter of 16 fits within a
    // square of 17.
    for (const double left : {22.0, 242.0}) {
        for (const double y : {52.0, 76.0, 100.0}) {
            appendCounter(elements, left, y);
            appendCounter(elements, left + 20, y);
        }
    }
    return elements;
}

}  // namespace pelkor
