// kid_templates_sea.cpp - Sea friends and the under-the-waves jigsaw.
#include "library/element_builders.h"
#include "library/kid_templates.h"
#include "library/outlines.h"

namespace pelkor {

// Draws three separate figures, labelled FINN, SHELLY and DOT, each starting with a cut body.
// Coordinates are absolute, so moving one figure means shifting its outlines, details and label
// together.
std::vector<DesignElement> kidSeaFriends() {
    std::vector<DesignElement> elements{
        polylineElement({{20, 100},
                         {30, 92},
                         {50, 82},
                         {75, 80},
                         {95, 88},
                         {102, 84},
                         {112, 76},
                         {110, 100},
                         {112, 124},
                         {102, 116},
                         {95, 112},
                         {75, 120},
                         {50, 118},
                         {30, 108}},
                        "cut", true),
        shapeElement("ellipse", 31, 93, 6, 6, "engrave"),
        polylineElement({{45, 86}, {52, 100}, {45, 114}}, "engrave", false),
        polylineElement({{62, 80}, {72, 70}, {82, 81}}, "cut", false),
        centredText("FINN", 62, 101, 11, "serif"),
    };
    // Sweeping from -90 to 90 degrees gives half circles that bulge to the right, from x = 88 to
    // 92. Their centres are 6 apart with a radius of 4, so neighbouring arcs overlap by 2 in
    // height.
    for (const double cy : {96.0, 102.0, 108.0}) {
        elements.push_back(polylineElement(arcPoints(88, cy, 4, -90, 90, 9), "engrave", false));
    }
    elements.push_back(shapeElement("ellipse", 131, 48, 68, 48, "cut"));
    elements.push_back(shapeElement("ellipse", 137, 53, 56, 38, "engrave"));
    elements.push_back(shapeElement("ellipse", 197, 58, 20, 16, "cut"));
    elements.push_back(shapeElement("ellipse", 208.5, 62.5, 3, 3, "engrave"));
    // The first entry has to name Point: it fixes the element type of the braced list, which the
    // bare pairs after it cannot do. The four boxes are placed evenly about the body's centre at
    // (165, 72).
    for (const Point flipper : {Point{131, 46}, {181, 46}, {131, 86}, {181, 86}}) {
        elements.push_back(shapeElement("ellipse", flipper.x, flipper.y, 18, 12, "cut"));
    }
    elements.push_back(polylineElement({{131, 72}, {124, 70}, {131, 76}}, "cut", true));
    elements.push_back(centredText("SHELLY", 165, 74, 9, "serif"));
    elements.push_back(shapeElement("ellipse", 200, 112, 60, 56, "cut"));
    elements.push_back(shapeElement("ellipse", 217, 98, 26, 20, "cut"));
    elements.push_back(polylineElement({{230, 113}, {230, 168}}, "engrave", false));
    // x and y are the corner of a spot's box, not its centre. Adding half the size shows the
    // mirror about the line at x = 230: 214 + 4 = 218 and 238 + 4 = 242 are both 12 away.
    const struct {
        double x, y, size;
    } spots[] = {{214, 122, 8}, {238, 122, 8}, {210, 148, 8},
                 {242, 148, 8}, {219, 157, 6}, {235, 157, 6}};
    for (const auto& spot : spots) {
        elements.push_back(
            shapeElement("ellipse", spot.x, spot.y, spot.size, spot.size, "engrave"));
    }
    elements.push_back(polylineElement({{224, 100}, {218, 92}}, "engrave", false));
    elements.push_back(polylineElement({{236, 100}, {242, 92}}, "engrave", false));
    elements.push_back(centredText("DOT", 230, 142, 10, "serif"));
    return elements;
}

// Cuts the 214 by 134 picture into three columns and two rows. Each inner border is a single line
// shared by the two pieces beside it, so their edges match and nothing is cut twice.
std::vector<DesignElement> kidWavePuzzle() {
    // The piece borders, exact; the knob lines round them to hundredths.
    const double left = 43 + 214.0 / 3;
    // The borders fall at about x = 114.33 and 185.67, which makes a piece 71.33 wide and 67 high.
    const double right = 43 + 2 * 214.0 / 3;
    // These unit vectors choose the piece a knob bulges into. As used below, the upper middle
    // piece takes in knobs on three sides and the lower middle one pushes out three. Their length
    // must stay 1, since knobLine multiplies it by the knob radius.
    const Point towardX{1, 0};
    const Point backX{-1, 0};
    const Point towardY{0, 1};
    const Point backY{0, -1};
    std::vector<DesignElement> elements{
        polylineElement(roundedRect(35, 25, 265, 175, 3, 4), "cut", true),
        shapeElement("rect", 43, 33, 214, 134, "cut"),
        polylineElement(knobLine({left, 33}, {left, 100}, towardX), "cut", false),
        polylineElement(knobLine({left, 100}, {left, 167}, backX), "cut", false),
        polylineElement(knobLine({right, 33}, {right, 100}, backX), "cut", false),
        polylineElement(knobLine({right, 100}, {right, 167}, towardX), "cut", false),
        polylineElement(knobLine({43, 100}, {left, 100}, towardY), "cut", false),
        polylineElement(knobLine({left, 100}, {right, 100}, backY), "cut", false),
        polylineElement(knobLine({right, 100}, {257, 100}, towardY), "cut", false),
        shapeElement("ellipse", 138, 40, 24, 24, "engrave"),
    };
    for (int i = 0; i < 12; ++i) {
        elements.push_back(polylineElement(rayLine(150, 52, 15, 20, 30.0 * i), "engrave", false));
    }
    // The second argument counts points, not length: 23 points make 22 steps of 2.5, so this wave
    // runs from x = 47 to 102.
    elements.push_back(polylineElement(sineLine(47, 23, 50, 2, 20), "engrave", false));
    elements.push_back(polylineElement(sineLine(193, 24, 46, 2, 20), "engrave", false));
    elements.push_back(
        polylineElement({{132, 112}, {168, 112}, {162, 120}, {138, 120}}, "engrave", true));
    elements.push_back(polylineElement({{150, 70}, {150, 112}}, "engrave", false));
    elements.push_back(polylineElement({{150, 72}, {150, 108}, {170, 108}}, "engrave", true));
    elements.push_back(polylineElement({{148, 78}, {148, 108}, {134, 108}}, "engrave", true));
    // With 83 points the waves end at 47 + 82 * 2.5 = 252, 5 short of the picture's right edge at
    // 257.
    elements.push_back(polylineElement(sineLine(47, 83, 124, 2.2, 22), "engrave", false));
    elements.push_back(polylineElement(sineLine(47, 83, 132, 2.2, 18), "engrave", false));
    elements.push_back(polylineElement(sineLine(47, 83, 140, 2.2, 22), "engrave", false));
    elements.push_back(polylineElement(sineLine(47, 83, 104, 1.5, 26), "engrave", false));
    elements.push_back(centredText("UNDER THE WAVES", 150, 154, 11, "serif"));
    return elements;
}

}  // namespace pelkor
