// kid_templates_toys.cpp - Slot-together glider, block drop puzzle and gear spinner.
#include "library/element_builders.h"
#include "library/kid_templates.h"
#include "library/outlines.h"

namespace pelkor {

namespace {

// A piece of the block drop: its cut outline, then the engraved borders between its cells.
void appendPiece(std::vector<DesignElement>& elements, const TemplatePoints& outline,
                 const std::vector<TemplatePoints>& cellLines) {
    elements.push_back(polylineElement(outline, "cut", true));
    for (const TemplatePoints& line : cellLines) {
        elements.push_back(polylineElement(line, "engrave", false));
    }
}

}  // namespace

// Gives the body with its two slots, then the wing and the tail with one slot apiece. The slot
// width of 2 is written into all four slot rectangles, so a change must be made in each. Wing and
// tail are mirrored about x = 150 with their slots centred on it.
std::vector<DesignElement> kidGliderKit() {
    return {
        polylineElement({{20, 82},
                         {26, 76},
                         {40, 73},
                         {200, 74},
                         {228, 46},
                         {246, 44},
                         {246, 52},
                         {236, 76},
                         {246, 80},
                         {240, 86},
                         {200, 86},
                         {40, 88},
                         {26, 88}},
                        "cut", true),
        shapeElement("rect", 125, 79, 40, 2, "cut"),
        shapeElement("rect", 212, 79, 22, 2, "cut"),
        centredText("SKY HOPPER", 80, 81, 8, "sans"),
        shapeElement("ellipse", 35.5, 77.5, 5, 5, "cut"),
        polylineElement({{30, 120}, {150, 110}, {270, 120}, {262, 140}, {150, 134}, {38, 140}},
                        "cut", true),
        shapeElement("rect", 130, 117, 40, 2, "cut"),
        centredText("SKY HOPPER", 150, 130, 9, "sans"),
        polylineElement({{110, 160}, {150, 154}, {190, 160}, {186, 176}, {150, 172}, {114, 176}},
                        "cut", true),
        shapeElement("rect", 140, 164, 20, 2, "cut"),
    };
}

// The five pieces are drawn inside the engraved tray and are built from four square cells of side
// 16. The cut outline already covers a piece's outer edges, so the cell lines mark just the
// borders between its cells.
std::vector<DesignElement> kidBlockDrop() {
    std::vector<DesignElement> elements{
        polylineElement(roundedRect(25, 25, 275, 175, 4), "cut", true),
        shapeElement("rect", 35, 45, 230, 120, "engrave"),
        centredText("BLOCK DROP", 150, 35, 10, "sans"),
    };
    // A straight column from y = 85 to 149 holds four cells, so its borders fall at 101, 117 and
    // 133.
    appendPiece(elements, {{66, 149}, {50, 149}, {50, 85}, {66, 85}},
                {{{50, 101}, {66, 101}}, {{50, 117}, {66, 117}}, {{50, 133}, {66, 133}}});
    appendPiece(elements, {{111, 101}, {111, 133}, {127, 133}, {127, 149}, {95, 149}, {95, 101}},
                {{{95, 117}, {111, 117}}, {{95, 133}, {111, 133}}, {{111, 133}, {111, 149}}});
    appendPiece(
        elements,
        {{168, 52}, {168, 68}, {152, 68}, {152, 84}, {136, 84}, {136, 68}, {120, 68}, {120, 52}},
        {{{136, 52}, {136, 68}}, {{152, 52}, {152, 68}}, {{136, 68}, {152, 68}}});
    // Two columns of two cells, shifted by one cell against each other. They touch along x = 166
    // from y = 111 to 127 only, which is why the middle line is one cell long.
    appendPiece(elements,
                {{166, 111},
                 {182, 111},
                 {182, 143},
                 {166, 143},
                 {166, 127},
                 {150, 127},
                 {150, 95},
                 {166, 95}},
                {{{150, 111}, {166, 111}}, {{166, 111}, {166, 127}}, {{166, 127}, {182, 127}}});
    // In the two by two block each cell borders two others, so it needs four lines, where the
    // other pieces need three.
    appendPiece(elements, {{237, 110}, {237, 142}, {205, 142}, {205, 110}},
                {{{221, 110}, {221, 126}},
                 {{205, 126}, {221, 126}},
                 {{221, 126}, {237, 126}},
                 {{221, 126}, {221, 142}}});
    return elements;
}

// The parts line up on the gear centres at x = 105 and 195: the axle holes, the notches in the
// base and the narrow posts are all centred there. The gear centres are about 90.1 apart and the
// tip radii add up to 86, so the two outlines stay about 4 clear of each other. Moving a gear
// means moving its holes, notch and post too.
std::vector<DesignElement> kidGearSpinner() {
    return {
        polylineElement(roundedRect(40, 150, 260, 178, 5), "cut", true),
        shapeElement("rect", 98, 150, 14, 6, "cut"),
        shapeElement("rect", 188, 150, 14, 6, "cut"),
        polylineElement(gearOutline(105, 95, 46, 37), "cut", true),
        shapeElement("ellipse", 96, 86, 18, 18, "cut"),
        shapeElement("ellipse", 99, 66, 12, 12, "cut"),
        shapeElement("ellipse", 80, 70, 50, 50, "engrave"),
        polylineElement(gearOutline(195, 100, 40, 32), "cut", true),
        shapeElement("ellipse", 187, 92, 16, 16, "cut"),
        shapeElement("ellipse", 175, 79, 10, 10, "cut"),
        centredText("SPIN!", 205, 112, 10, "sans"),
        shapeElement("rect", 101, 140, 8, 12, "cut"),
        shapeElement("rect", 191, 139, 8, 13, "cut"),
    };
}

}  // namespace pelkor
