// editor_rulers.cpp - Ticks, labels and grid lines of the editor canvas.
#include "phone/model/editor/editor_rulers.h"

#include <cmath>

namespace pelkor {

namespace {

// Computes the canvas's rulers and grid as segments and labels, without drawing anything.
// Positions are counted in bed millimetres and go through BedView::toCanvas, which turns y over,
// so bed y = 0 lands on the lower edge. The loops multiply a whole index by the spacing instead of
// adding it up, so rounding errors do not pile up along the bed.
constexpr double kEdgeAllowance = 0.01;  // keeps the last tick despite rounding
constexpr double kGridMm = 10;
constexpr double kLabelGap = 16;

bool isMajor(double v, double step) {
    // With a step of 20 the long ticks fall on 0, 100, 200 and so on.
    return std::abs(std::fmod(v, step * 5)) < 0.01;
}

std::string wholeNumber(double v) {
    return std::to_string(static_cast<long long>(std::llround(v)));
}

}  // namespace

double editorRulerStep(double scale) {
    if (scale >= 4) {
        return 5;
    }
    if (scale >= 1.5) {
        return 10;
    }
    return scale >= 0.6 ? 20 : 50;
}

EditorRulers editorRulers(const BedView& view) {
    EditorRulers rulers;
    rulers.step = editorRulerStep(view.scale);
    const double step = rulers.step;
    // Both edges are included: a 300 mm bed at scale 1 has a step of 20 and gets 16 ticks, from 0
    // to 300.
    for (int i = 0; i * step <= view.bedW + kEdgeAllowance; ++i) {
        const double v = i * step;
        const bool major = isMajor(v, step);
        const Point at = view.toCanvas({v, 0});
        rulers.ticks.push_back({at, {at.x, at.y + (major ? 10 : 5)}});
        if (major) {
            rulers.labels.push_back({wholeNumber(v), {at.x, at.y + kLabelGap}});
        }
    }
    for (int i = 0; i * step <= view.bedH + kEdgeAllowance; ++i) {
        const double v = i * step;
        const bool major = isMajor(v, step);
        const Point at = view.toCanvas({0, v});
        rulers.ticks.push_back({at, {at.x - (major ? 10 : 5), at.y}});
        if (major && v > 0) {
            rulers.labels.push_back({wholeNumber(v), {at.x - kLabelGap, at.y}});
        }
    }
    return rulers;
}

std::vector<CanvasSegment> editorGridLines(const BedView& view) {
    std::vector<CanvasSegment> lines;
    // A 300 × 200 bed gives 31 vertical lines, then 21 horizontal ones.
    for (int i = 0; i * kGridMm <= view.bedW + kEdgeAllowance; ++i) {
        const double x = i * kGridMm;
        lines.push_back({view.toCanvas({x, view.bedH}), view.toCanvas({x, 0})});
    }
    for (int i = 0; i * kGridMm <= view.bedH + kEdgeAllowance; ++i) {
        const double y = i * kGridMm;
        lines.push_back({view.toCanvas({0, y}), view.toCanvas({view.bedW, y})});
    }
    return lines;
}

}  // namespace pelkor
