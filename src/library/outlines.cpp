// outlines.cpp - The fixed outlines the templates draw, as point lists in the template frame.
#include "library/outlines.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pelkor {

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The point at `radius` and `degrees` about (cx, cy), in hundredths.
Point polar(double cx, double cy, double radius, double degrees) {
    const double a = radians(degrees);
    return hundredths({cx + radius * std::cos(a), cy + radius * std::sin(a)});
}

// The range covered along one axis; fitted grows one for x and one for y to find the box around a
// curve.
struct Span {
    double min = 0;
    double max = 0;
    double middle() const { return (min + max) / 2; }
    double length() const { return max - min; }
};

// The heart curve's 48 raw points; `yUp` keeps the formula's sign, else Y is negated.
TemplatePoints rawHeart(bool yUp) {
    TemplatePoints raw;
    // The loop stops one step before a full turn, so the first point is not repeated. Step 0 gives
    // the notch at y = 5 and step 24 the tip at y = -17; negating y puts the tip at the bottom in
    // a frame where y grows downward.
    for (int j = 0; j < 48; ++j) {
        const double t = j * 2 * std::numbers::pi / 48;
        const double s = std::sin(t);
        const double y =
            13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        raw.push_back({16 * s * s * s, yUp ? y : -y});
    }
    return raw;
}

// The raw points centred on (cx, cy) and scaled so that the larger span is `size`.
TemplatePoints fitted(const TemplatePoints& raw, double cx, double cy, double size) {
    // Both ranges start from the first point, so raw must not be empty.
    Span sx{raw.front().x, raw.front().x};
    Span sy{raw.front().y, raw.front().y};
    for (const Point& p : raw) {
        sx = {std::min(sx.min, p.x), std::max(sx.max, p.x)};
        sy = {std::min(sy.min, p.y), std::max(sy.max, p.y)};
    }
    // One factor for both axes keeps the proportions, and the floor of 0.001 prevents division by
    // zero when the points coincide. The raw heart is widest in x, from -16 to 16, so a size of
    // 35.7 scales it by about 1.116.
    const double s = size / std::max({sx.length(), sy.length(), 0.001});
    TemplatePoints points;
    for (const Point& p : raw) {
        points.push_back({(p.x - sx.middle()) * s + cx, (p.y - sy.middle()) * s + cy});
    }
    return points;
}

}  // namespace

// Even steps take the outer radius and odd ones the inner, 36 degrees apart. Starting at -90 puts
// the first tip straight up.
TemplatePoints starOutline(double cx, double cy, double outer, double inner) {
    TemplatePoints points;
    for (int j = 0; j < 10; ++j) {
        points.push_back(polar(cx, cy, j % 2 == 0 ? outer : inner, -90 + 36.0 * j));
    }
    return points;
}

TemplatePoints kidHeartOutline(double cx, double cy, double size) {
    TemplatePoints points = fitted(rawHeart(false), cx, cy, size);
    std::transform(points.begin(), points.end(), points.begin(),
                   [](Point p) { return hundredths(p); });
    return points;
}

// Starting at 0 degrees puts corners at the far right and left and flat edges at top and bottom. A
// radius of 17.85 gives a width of 35.7 but a height of only about 30.9.
TemplatePoints hexagonOutline(double cx, double cy, double radius) {
    TemplatePoints points;
    for (int j = 0; j < 6; ++j) {
        points.push_back(polar(cx, cy, radius, 60.0 * j));
    }
    return points;
}

TemplatePoints rayLine(double cx, double cy, double r1, double r2, double angle) {
    return {polar(cx, cy, r1, angle), polar(cx, cy, r2, angle)};
}

// Both end angles are included, so n must be at least 2 because the step divides by n - 1. Nine
// points from -90 to 90 are 22.5 degrees apart. An a2 below a1 runs the arc backwards.
TemplatePoints arcPoints(double cx, double cy, double r, double a1, double a2, int n) {
    TemplatePoints points;
    for (int i = 0; i < n; ++i) {
        points.push_back(polar(cx, cy, r, a1 + (a2 - a1) * i / (n - 1)));
    }
    return points;
}

// Goes straight from a to 6 before the midpoint, around a half circle of radius 6 towards side,
// then straight on to b. The ends must differ, as the direction divides by their distance, and
// side must be a unit vector at right angles to the line. From (114.33, 33) to (114.33, 100) the
// knob opens between y = 60.5 and 72.5.
TemplatePoints knobLine(Point a, Point b, Point side) {
    const Point u = (b - a) * (1 / distance(a, b));
    const Point m = lerp(a, b, 0.5);
    TemplatePoints points{hundredths(a), hundredths(m - 6 * u)};
    for (int i = 0; i < 10; ++i) {
        const double turn = radians(20.0 * i);
        points.push_back(hundredths(m - 6 * std::cos(turn) * u + 6 * std::sin(turn) * side));
    }
    points.push_back(hundredths(m + 6 * u));
    points.push_back(hundredths(b));
    return points;
}

TemplatePoints sineLine(double x0, int count, double yc, double amp, double period) {
    TemplatePoints points;
    for (int i = 0; i < count; ++i) {
        const double along = 2.5 * i;
        points.push_back(
            hundredths({x0 + along, yc + amp * std::sin(radians(360 * along / period))}));
    }
    return points;
}

// Each of the eight teeth adds root, tip, tip and root in rising angle, so closing the list joins
// the last tooth to the first. The flanks lean slightly, as the root is 11.98 degrees off the axis
// and the tip 10.125.
TemplatePoints gearOutline(double cx, double cy, double tip, double root) {
    TemplatePoints points;
    for (int k = 0; k < 8; ++k) {
        const double axis = 45.0 * k;
        points.push_back(polar(cx, cy, root, axis - 11.98));
        points.push_back(polar(cx, cy, tip, axis - 10.125));
        points.push_back(polar(cx, cy, tip, axis + 10.125));
        points.push_back(polar(cx, cy, root, axis + 11.98));
    }
    return points;
}

TemplatePoints archOutline(double shift) {
    const double d = shift;
    TemplatePoints points{
        {195 + d, 114}, {195 + d, 80}, {229 + d, 80}, {229 + d, 114}, {221 + d, 114}};
    // The half circle cuts the opening out of the bottom edge, from x = 221 round to 203.
    // Subtracting the sine lifts it into the block, up to y = 105; adding it would bulge below the
    // base at 114.
    for (int i = 0; i <= 12; ++i) {
        const double theta = radians(15.0 * i);
        points.push_back(hundredths({212 + d + 9 * std::cos(theta), 114 - 9 * std::sin(theta)}));
    }
    points.push_back({203 + d, 114});
    return points;
}

TemplatePoints pineTree(double cx, double top, double height, double halfWidth) {
    const double a = top + 0.3967 * height;
    const double b = top + 0.6233 * height;
    const double c = top + 0.85 * height;
    const double d = top + height;
    const double w = halfWidth;
    // Runs down the right side and back up the left in mirrored order, so a change on one side
    // needs its twin. The tiers widen by 0.7, 0.85 and 1, and a notch is 0.45 of the tier above
    // it, as 0.315 is of 0.7.
    const TemplatePoints raw{{cx, top},          {cx + 0.7 * w, a},    {cx + 0.315 * w, a},
                             {cx + 0.85 * w, b}, {cx + 0.3825 * w, b}, {cx + w, c},
                             {cx + 0.16 * w, c}, {cx + 0.16 * w, d},   {cx - 0.16 * w, d},
                             {cx - 0.16 * w, c}, {cx - w, c},          {cx - 0.3825 * w, b},
                             {cx - 0.85 * w, b}, {cx - 0.315 * w, a},  {cx - 0.7 * w, a}};
    TemplatePoints points;
    for (const Point& p : raw) {
        points.push_back(hundredths(p));
    }
    return points;
}

TemplatePoints scallopedDisc() {
    TemplatePoints points;
    // The absolute sine makes a bump every 9 degrees, 40 in all, and steps of 2.25 sample each
    // bump four times. The radius therefore moves between 64 and 66.2, and a coarser step would
    // lose the scallops.
    for (int i = 0; i <= 160; ++i) {
        const double t = 2.25 * i;
        const double radius = 64 + 2.2 * std::abs(std::sin(radians(20 * t)));
        points.push_back(polar(150, 108, radius, t));
    }
    return points;
}

TemplatePoints rocketOutline() {
    TemplatePoints points;
    for (int t = 0; t <= 90; t += 10) {
        points.push_back(
            hundredths({150 + 24 * std::sin(radians(t)), 82 - 60 * std::cos(radians(t))}));
    }
    const TemplatePoints body{{174, 118}, {192, 140}, {192, 158}, {172, 146}, {166, 150},
                              {162, 168}, {156, 158}, {150, 174}, {144, 158}, {138, 168},
                              {134, 150}, {128, 146}, {108, 158}, {108, 140}, {126, 118}};
    points.insert(points.end(), body.begin(), body.end());
    // Mirrors the right side of the nose in reverse and stops at 10 degrees, because the tip at
    // (150, 22) is already the first point of the list.
    for (int t = 90; t >= 10; t -= 10) {
        points.push_back(
            hundredths({150 - 24 * std::sin(radians(t)), 82 - 60 * std::cos(radians(t))}));
    }
    return points;
}

// Unlike kidHeartOutline, this keeps the formula's upward y and does not round, so the heart's tip
// lies at the smallest y.
TemplatePoints heartOutline(double cx, double cy, double size) {
    return fitted(rawHeart(true), cx, cy, size);
}

}  // namespace pelkor
