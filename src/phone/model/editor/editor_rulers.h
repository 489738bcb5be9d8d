// editor_rulers.h - The editor canvas's 10 mm grid and its rulers as plain drawing data.
#pragma once

#include <string>
#include <vector>

#include "geometry/shapes/point.h"

namespace pelkor {

// Where the bed lies on the canvas: points per mm, and the canvas point of its top-left corner.
struct BedView {
    double bedW = 300;
    double bedH = 200;
    double scale = 1;
    Point origin;

    Point toCanvas(Point mm) const {
        return {origin.x + mm.x * scale, origin.y + (bedH - mm.y) * scale};
    }
};

struct CanvasSegment {
    Point a;
    Point b;
};

// A ruler number, centred on `at`.
struct CanvasLabel {
    std::string text;
    Point at;
};

struct EditorRulers {
    double step = 10;  // mm between ticks
    std::vector<CanvasSegment> ticks;
    std::vector<CanvasLabel> labels;
};

// 5 mm from 4 points per mm, 10 from 1.5, 20 from 0.6, else 50.
double editorRulerStep(double scale);

// Ticks down from the bed's bottom edge and left from its left edge, every fifth one long and
// labelled 16 points out; the 0 is labelled once, below.
EditorRulers editorRulers(const BedView& view);

// Lines every 10 mm across the bed, vertical ones first.
std::vector<CanvasSegment> editorGridLines(const BedView& view);

}  // namespace pelkor
