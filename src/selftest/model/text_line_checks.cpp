// text_line_checks.cpp - What the edit bar test measures on a text element's glyph outlines.
#include "selftest/model/text_line_checks.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "geometry/text/text_measure.h"
#include "geometry/text/text_outline.h"

namespace pelkor {

namespace {

// Collects the glyph polylines that the measurements below walk. The outline is a local optional,
// so its list is moved out instead of copied; a text without an outline gives an empty list, which
// the callers treat as no ink.
std::vector<std::vector<Point>> glyphContours(const DesignElement& text) {
    std::optional<Gcode::TextOutline> outline = Gcode::textOutlinePath(text);
    return outline ? std::move(outline->polylines) : std::vector<std::vector<Point>>{};
}

}  // namespace

Rect pointsBounds(std::span<const Point> points) {
    if (points.empty()) {
        // On an empty range minmax_element returns the end iterator, which must not be
        // dereferenced below.
        return {};
    }
    const auto [minX, maxX] = std::minmax_element(points.begin(), points.end(),
                                                  [](Point a, Point b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                                  [](Point a, Point b) { return a.y < b.y; });
    return {minX->x, minY->y, maxX->x - minX->x, maxY->y - minY->y};
}

std::pair<Rect, Rect> textLineBoxes(const DesignElement& text) {
    std::vector<Point> points;
    for (const std::vector<Point>& contour : glyphContours(text)) {
        points.insert(points.end(), contour.begin(), contour.end());
    }
    const Rect all = pointsBounds(points);
    // y grows upwards here: points strictly above the middle of the total box go to the upper
    // line, and one exactly on it goes to the lower. A box from y 0 to 12 splits at 6.
    const double mid = all.y + all.height * 0.5;
    std::vector<Point> upper;
    std::vector<Point> lower;
    for (Point p : points) {
        (p.y > mid ? upper : lower).push_back(p);
    }
    return {pointsBounds(upper), pointsBounds(lower)};
}

SideBearings characterBearings(const DesignElement& text, std::string_view character) {
    DesignElement one = text;
    one.text = std::string(character);
    one.alignX = "left";
    // The character and the alignment must be set before this call, because the box it returns is
    // what the ink is measured against.
    one = Gcode::textBoxOrigin(one);
    std::vector<Point> points;
    for (const std::vector<Point>& contour : glyphContours(one)) {
        points.insert(points.end(), contour.begin(), contour.end());
    }
    // A character without ink, such as a space, gets zero bearings; otherwise the zero box would
    // be measured against the text's own position.
    if (points.empty()) {
        return {};
    }
    const Rect ink = pointsBounds(points);
    // With a box from x 0 to 6 and ink from 0.5 to 5.2, the left bearing is 0.5 and the right 0.8.
    // Ink that reaches outside the box gives a negative value.
    return {ink.x - one.x, (one.x + one.w) - (ink.x + ink.width)};
}

// Reverses the subtraction in characterBearings: ink at x 10.5 with width 20 and bearings 0.5 and
// 0.8 gives a span from 10 with width 21.3.
Rect penSpan(const Rect& ink, const SideBearings& first, const SideBearings& last) {
    return {ink.x - first.left, ink.y, ink.width + first.left + last.right, ink.height};
}

double textOutlineLength(const DesignElement& text) {
    double length = 0;
    for (const std::vector<Point>& contour : glyphContours(text)) {
        for (std::size_t i = 1; i < contour.size(); ++i) {
            length += distance(contour[i - 1], contour[i]);
        }
    }
    return length;
}

}  // namespace pelkor
