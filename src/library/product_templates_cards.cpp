// product_templates_cards.cpp - Nameplate, photo frame, test card, badge, coaster, tags, cards.
#include <cmath>
#include <numbers>
#include <string>

#include "library/element_builders.h"
#include "library/product_templates.h"
#include "model/text/unicode_text.h"

namespace pelkor {

// Lays out small products as lists of rectangles, ellipses, polylines and texts at fixed places in
// the template frame. Each function stands alone, keeps no state and puts the cut outline first,
// followed by the inner parts. Shapes are given by the top left corner and size of their box,
// ellipses included. Positions are absolute, so moving or resizing an outline means adjusting by
// hand whatever lies inside it.
std::vector<DesignElement> genNameplate(std::string_view text) {
    return {
        shapeElement("rect", 35, 55, 160, 60, "cut"),
        shapeElement("rect", 39, 59, 152, 52, "engrave"),
        filled(shapeElement("rect", 45, 69, 3, 32, "engrave")),
        filled(shapeElement("rect", 182, 69, 3, 32, "engrave")),
        textElement(shownText(text, 14), 57, 77, 116, 28, 20, "sans", true),
        filled(shapeElement("rect", 75, 103, 80, 1.2, "engrave")),
    };
}

std::vector<DesignElement> genPhotoFrame() {
    return {
        shapeElement("rect", 30, 25, 150, 120, "cut"),
        shapeElement("rect", 34, 29, 142, 112, "engrave"),
        shapeElement("rect", 42, 37, 126, 82, "cut"),
        polylineElement({{38, 47}, {38, 33}, {52, 33}}, "engrave", false),
        polylineElement({{158, 33}, {172, 33}, {172, 47}}, "engrave", false),
        polylineElement({{38, 123}, {38, 137}, {52, 137}}, "engrave", false),
        polylineElement({{158, 137}, {172, 137}, {172, 123}}, "engrave", false),
        textElement("MEMORIES", 70, 127, 70, 12, 9, "serif", false),
    };
}

// Nine swatches labelled from 15% to 95% in steps of 10, five in the first row and four in the
// second. The free tenth place holds the settings text.
std::vector<DesignElement> genMaterialTest() {
    std::vector<DesignElement> elements{
        shapeElement("rect", 20, 30, 200, 130, "cut"),
        textElement("MATERIAL TEST \u00B7 PELKOR", 28, 138, 160, 12, 10, "mono", false),
    };
    for (int i = 0; i < 9; ++i) {
        const int column = i % 5;
        const int row = i / 5;
        // For i = 7 the column is 2 and the row 1, so the swatch lies at (104, 88) and its label
        // reads 85%. The label starts 30 below the top of the swatch, 2 below its bottom edge.
        elements.push_back(
            filled(shapeElement("rect", 32 + 36 * column, 42 + 46 * row, 28, 28, "engrave")));
        elements.push_back(textElement(std::to_string(15 + 10 * i) + "%", 36 + 36 * column,
                                       72 + 46 * row, 24, 10, 8, "mono", false));
    }
    elements.push_back(textElement("F=const \u00B7 1 pass", 165, 100, 50, 20, 9, "mono", false));
    return elements;
}

std::vector<DesignElement> genCircleBadge(std::string_view text) {
    std::vector<DesignElement> elements{
        shapeElement("ellipse", 55, 45, 90, 90, "cut"),
        shapeElement("ellipse", 59, 49, 82, 82, "engrave"),
        shapeElement("ellipse", 65, 55, 70, 70, "engrave"),
    };
    for (int i = 0; i < 16; ++i) {
        // Sixteen ticks, 22.5 degrees apart, about the common centre (100, 90) of the three
        // circles. They run from radius 36 to 40 and so fit between the engraved rings of radius
        // 35 and 41.
        const double a = i * 2 * std::numbers::pi / 16;
        elements.push_back(polylineElement({{100 + 36 * std::cos(a), 90 + 36 * std::sin(a)},
                                            {100 + 40 * std::cos(a), 90 + 40 * std::sin(a)}},
                                           "engrave", false));
    }
    elements.push_back(textElement(shownText(text, 3), 82, 80, 36, 22, 18, "display", true));
    return elements;
}

// The three circles and the diamond share the centre (100, 90): the outer box starts at 52 and is
// 96 wide, so its middle is 52 + 48 = 100.
std::vector<DesignElement> genCoaster(std::string_view text) {
    return {
        shapeElement("ellipse", 52, 42, 96, 96, "cut"),
        shapeElement("ellipse", 57, 47, 86, 86, "engrave"),
        shapeElement("ellipse", 66, 56, 68, 68, "engrave"),
        polylineElement({{100, 108}, {118, 90}, {100, 72}, {82, 90}}, "engrave", true),
        textElement(shownText(text, 6), 78, 84, 44, 14, 11, "sans", true),
    };
}

// The large ellipse is centred on the lower edge of the rectangle, y = 40 + 72 = 112, so its lower
// half stands out by 14 and makes room for the hole.
std::vector<DesignElement> genKeychain(std::string_view text) {
    return {
        shapeElement("rect", 40, 40, 48, 72, "cut"),
        shapeElement("ellipse", 40, 98, 48, 28, "cut"),
        shapeElement("ellipse", 55, 108, 18, 18, "cut"),
        shapeElement("rect", 46, 48, 36, 48, "engrave"),
        textElement(shownText(text, 5), 48, 68, 32, 16, 12, "sans", true),
        filled(shapeElement("rect", 52, 88, 24, 1, "engrave")),
    };
}

std::vector<DesignElement> genLuggageTag(std::string_view text) {
    return {
        shapeElement("rect", 53, 55, 92, 55, "cut"),
        shapeElement("ellipse", 35, 67, 32, 32, "cut"),
        shapeElement("ellipse", 43, 75, 16, 16, "cut"),
        textElement(shownText(text, 10), 71, 69, 70, 16, 13, "sans", true),
        textElement("IF FOUND", 71, 89, 70, 12, 9, "mono", false),
    };
}

// The first two words are the name and the rest the title: "Ann Lee Wood Works" gives "Ann Lee"
// and "Wood Works". With one or two words the title stays "CREATOR"; "NAME" appears only when
// splitting yields no word.
std::vector<DesignElement> genBusinessCard(std::string_view text) {
    const std::vector<std::string> words = splitAtWhitespace(text);
    std::string name = words.empty() ? "NAME" : words[0];
    if (words.size() >= 2) {
        name += " " + words[1];
    }
    std::string title = "CREATOR";
    if (words.size() >= 3) {
        title = words[2];
        for (std::size_t i = 3; i < words.size(); ++i) {
            title += " " + words[i];
        }
    }
    return {
        shapeElement("rect", 25, 50, 144, 70, "cut"),
        filled(shapeElement("rect", 25, 50, 4, 70, "engrave")),
        textElement(firstCharacters(name, 18), 39, 68, 120, 16, 14, "sans", true),
        textElement(shownText(title, 22), 39, 88, 120, 12, 9, "mono", false),
        filled(shapeElement("rect", 39, 102, 36, 1, "engrave")),
        textElement(std::string(kBusinessCardContact), 39, 106, 120, 10, 8, "mono", false),
    };
}

// Draws a frame to receive a code, not a code itself. The finder squares take three corners and
// leave the lower right one empty, as in a real QR symbol.
std::vector<DesignElement> genQrFrame() {
    std::vector<DesignElement> elements{
        shapeElement("rect", 42, 22, 106, 130, "cut"),
        shapeElement("rect", 50, 30, 90, 90, "engrave"),
    };
    // Each finder square is its outline and, 5 mm in, its solid centre.
    for (const Point corner : {Point{56, 36}, {112, 36}, {56, 92}}) {
        elements.push_back(shapeElement("rect", corner.x, corner.y, 22, 22, "engrave"));
        elements.push_back(
            filled(shapeElement("rect", corner.x + 5, corner.y + 5, 12, 12, "engrave")));
    }
    // Centred in the engraved 90 x 90 field: 86 + 9 = 50 + 45 = 95 across and 66 + 9 = 30 + 45 =
    // 75 down.
    elements.push_back(shapeElement("rect", 86, 66, 18, 18, "engrave"));
    elements.push_back(textElement("SCAN ME", 60, 128, 70, 14, 12, "sans", true));
    return elements;
}

}  // namespace pelkor
