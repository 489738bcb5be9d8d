// measured_outline.h - An element as measured subpaths and segments, and the area they enclose.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry/shapes/affine.h"
#include "geometry/shapes/path.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

// One segment in model mm: 2 points when straight, 17 samples of a Bézier curve, 65 of an
// ellipse quarter. A circular arc carries its centre and radius.
struct MSeg {
    std::vector<Point> pts;
    bool curve = false;
    std::optional<Point> arcC;
    std::optional<double> arcR;

    // Along every sample point, not the chord; 0 for fewer than 2 points.
    double length() const;
    bool operator==(const MSeg&) const = default;
};

struct MSub {
    std::vector<MSeg> segs;
    bool closed = false;
    int nodes = 0;  // the segments when closed, one more when open; 4 for an ellipse

    bool operator==(const MSub&) const = default;
};

struct MShape {
    std::string id;
    std::vector<MSub> subs;
    std::optional<double> exactArea;  // ellipses only

    bool operator==(const MShape&) const = default;
};

// The element with its rotation and mirroring applied: ellipses as four quarters (arcs when the
// transform keeps them circular), texts through their glyph path, every other type through its
// flattened outline contours.
MShape measureElement(const DesignElement& element);

// The path's sub-paths through `transform`; lines and closing lines of 1e-9 or less (before the
// transform) are dropped, curves never.
std::vector<MSub> measurePath(const Path& path, const Affine& transform);

// 17 points at t = i / 16 of a quadratic (one control) or cubic (two controls) curve.
std::vector<Point> sampleBezier(Point start, const std::vector<Point>& controls, Point end);

// The exact area of an ellipse, else the even-odd area of the closed subpaths (a contour inside
// an odd number of others is a hole); never negative.
double measuredArea(const MShape& shape);

}  // namespace pelkor
