// element_builders.cpp - How every template builds its elements: shapes, texts, polylines, RR.
#include "library/element_builders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "gcode/emit/element_points.h"
#include "model/text/unicode_text.h"

namespace pelkor {

// Builds template elements and outlines from plain numbers. shapeElement sets box and mode,
// textElement adds the lettering to such an element, and centredText works out the box for
// textElement. polylineElement starts from a placeholder box and fits it to its points, which may
// come from roundedRect. Results are returned by value, so a caller can change one without
// touching another.
double hundredths(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    // A correctly rounded decimal conversion looks at the exact double; value * 100 would not.
    char digits[64];
    // to_chars and from_chars ignore the locale, so the decimal point is the same in both
    // directions.
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    double rounded = value;
    std::from_chars(digits, written.ptr, rounded);
    return rounded == 0 ? 0.0 : rounded;  // no "-0"
}

Point hundredths(Point point) {
    return {hundredths(point.x), hundredths(point.y)};
}

DesignElement shapeElement(std::string_view type, double x, double y, double w, double h,
                           std::string_view mode) {
    DesignElement element;
    element.type = std::string(type);
    element.x = x;
    element.y = y;
    element.w = w;
    element.h = h;
    element.mode = std::string(mode);
    return element;
}

DesignElement filled(DesignElement element) {
    element.fill = true;
    return element;
}

DesignElement textElement(std::string text, double x, double y, double w, double h, double fontSize,
                          std::string_view family, bool bold, std::string_view mode) {
    DesignElement element = shapeElement("text", x, y, w, h, mode);
    element.text = std::move(text);
    element.fontSize = fontSize;
    element.fontFamily = std::string(family);
    element.bold = bold;
    element.fill = mode != "cut";
    return element;
}

DesignElement centredText(std::string text, double cx, double cy, double fontSize,
                          std::string_view family) {
    // Counts what a reader sees as one character, so a letter with a combining accent widens the
    // box once. It has to be counted before `text` is moved away below.
    const auto characters = static_cast<double>(graphemeClusters(text).size());
    const double w = characters * 0.62 * fontSize;
    const double h = 1.2 * fontSize;
    // "KEYS" at size 10 is 24.8 wide and 12 high; centred on (50, 50) its box starts at (37.6,
    // 44).
    return textElement(std::move(text), cx - w / 2, cy - h / 2, w, h, fontSize, family, true);
}

DesignElement polylineElement(const TemplatePoints& points, std::string_view mode, bool closed) {
    // The box is a placeholder until the fit at the end.
    DesignElement element = shapeElement("polyline", 0, 0, 1, 1, mode);
    std::vector<PointF> stored = Gcode::pointFsFromPoints(points);
    // `!=` is true for NaN, which counts as different.
    if (closed && !points.empty() &&
        (points.back().x != points.front().x || points.back().y != points.front().y)) {
        // A single point is both first and last, so it is not doubled.
        stored.push_back(stored.front());
    }
    element.points = std::move(stored);
    return Gcode::elementFittedToPoints(element, *element.points);
}

TemplatePoints roundedRect(double left, double top, double right, double bottom, double r, int k) {
    struct Corner {
        double cx;
        double cy;
        double start;  // degrees
    };
    // Each centre lies r inside both edges. With y growing downward, -90 degrees points up, so the
    // first arc runs from (right - r, top) to (right, top + r).
    const Corner corners[] = {{right - r, top + r, -90},
                              {right - r, bottom - r, 0},
                              {left + r, bottom - r, 90},
                              {left + r, top + r, 180}};
    TemplatePoints points;
    points.reserve(static_cast<std::size_t>(4 * (k + 1)));
    for (const Corner& corner : corners) {
        for (int i = 0; i <= k; ++i) {
            // k divides here, so it must be at least 1. With k = 4 the steps are 22.5 degrees and
            // the outline has 20 points.
            const double a = (corner.start + 90.0 * i / k) * std::numbers::pi / 180;
            points.push_back(
                hundredths({corner.cx + r * std::cos(a), corner.cy + r * std::sin(a)}));
        }
    }
    // The first point is not repeated at the end; polylineElement adds it when asked to close.
    return points;
}

std::string shownText(std::string_view text, std::size_t count) {
    // Upper case comes first because it can lengthen the text: "straße" becomes "STRASSE", and a
    // count of 6 then gives "STRASS". Cutting first could exceed the count.
    return firstCharacters(toUpperCase(text), count);
}

}  // namespace pelkor
