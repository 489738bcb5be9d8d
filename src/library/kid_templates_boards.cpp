// kid_templates_boards.cpp - Name puzzle, shape sorter and memory cards.
#include <algorithm>
#include <string>

#include "library/element_builders.h"
#include "library/kid_templates.h"
#include "library/outlines.h"
#include "model/text/unicode_text.h"

namespace pelkor {

// Upper-cases the text and joins its words so that no tile falls on a space, then keeps at most
// eight characters. Three tiles give a board 34 * 3 + 24 = 126 wide from x = 87; eight give 296
// from x = 2, and a ninth would need 330, more than the 300 frame.
std::vector<DesignElement> kidNamePuzzle(std::string_view text) {
    std::string joined;
    for (const std::string& word : splitAtWhitespace(toUpperCase(text))) {
        joined += word;
    }
    // graphemeClusters views into its argument: keep the cut text alive.
    const std::string cut = firstCharacters(joined, 8);
    const std::vector<std::string_view> kept = graphemeClusters(cut);
    const double n = static_cast<double>(kept.size());
    // Counting at least one tile keeps the board 58 wide when no character is left, so the inner
    // rectangle and caption box keep positive widths.
    const double width = 34 * std::max(n, 1.0) + 24;
    const double x0 = (300 - width) / 2;
    std::vector<DesignElement> elements{
        shapeElement("rect", x0, 55, width, 80, "cut"),
        shapeElement("rect", x0 + 6, 61, width - 12, 52, "engrave"),
        textElement("MY NAME PUZZLE", x0 + 8, 118.8, width - 16, 8.4, 7, "serif", true),
    };
    for (std::size_t k = 0; k < kept.size(); ++k) {
        elements.push_back(textElement(std::string(kept[k]),
                                       x0 + 14 + 34.0 * static_cast<double>(k), 69, 30, 36, 30,
                                       "serif", true, "cut"));
    }
    return elements;
}

// After the board and its title come six holes, then the six loose pieces in the same order. A
// piece is its hole scaled by 12/17, as with the circles of 34 and 24, so resize the two together.
std::vector<DesignElement> kidShapeSorter() {
    return {
        polylineElement(roundedRect(15, 30, 195, 170, 8, 4), "cut", true),
        textElement("MATCH THE SHAPES", 55.4, 39, 99.2, 12, 10, "sans", true),
        shapeElement("ellipse", 33, 68, 34, 34, "cut"),
        polylineElement(roundedRect(88, 68, 122, 102, 1.5, 2), "cut", true),
        polylineElement({{160, 67.15}, {179.55, 101.15}, {140.45, 101.15}}, "cut", true),
        polylineElement(starOutline(50, 135, 19.55, 8.5), "cut", true),
        polylineElement(kidHeartOutline(105, 135, 35.7), "cut", true),
        polylineElement(hexagonOutline(160, 135, 17.85), "cut", true),
        shapeElement("ellipse", 208, 78, 24, 24, "cut"),
        polylineElement(roundedRect(240, 78, 264, 102, 1.5, 2), "cut", true),
        polylineElement({{284, 77.4}, {297.8, 101.4}, {270.2, 101.4}}, "cut", true),
        polylineElement(starOutline(220, 128, 13.8, 6), "cut", true),
        polylineElement(kidHeartOutline(252, 128, 25.2), "cut", true),
        polylineElement(hexagonOutline(284, 128, 12.6), "cut", true),
    };
}

std::vector<DesignElement> kidMemoryMatch() {
    const auto card = [](double x, double y) {
        return polylineElement(roundedRect(x, y, x + 46, y + 46, 4, 4), "cut", true);
    };
    // "PAIR" centred on its card.
    const auto pair = [](double x, double y) {
        return centredText("PAIR", x + 23, y + 23, 8, "sans");
    };
    // The outer arc runs from 40 up to 320 degrees and the inner one back from 265 to 95, so the
    // joined list closes as a crescent. With the inner arc run forwards, the outline would cross
    // itself.
    TemplatePoints moon = arcPoints(119, 128, 14, 40, 320, 31);
    const TemplatePoints inner = arcPoints(126, 125, 11, 265, 95, 25);
    moon.insert(moon.end(), inner.begin(), inner.end());
    std::vector<DesignElement> elements{
        card(40, 45),   polylineElement(starOutline(63, 69, 15, 6.5), "engrave", true),
        card(96, 45),   pair(96, 45),
        card(152, 45),  polylineElement(kidHeartOutline(175, 68, 28), "engrave", true),
        card(208, 45),  pair(208, 45),
        card(40, 105),  pair(40, 105),
        card(96, 105),  polylineElement(moon, "engrave", true),
        card(152, 105), pair(152, 105),
        card(208, 105), shapeElement("ellipse", 223, 120, 16, 16, "engrave"),
    };
    // The rays start at 11 from the card's centre, 3 outside the disc of radius 8, and end at 16,
    // well inside the card's half width of 23.
    for (int i = 0; i < 12; ++i) {
        elements.push_back(polylineElement(rayLine(231, 128, 11, 16, 30.0 * i), "engrave", false));
    }
    return elements;
}

}  // namespace pelkor
