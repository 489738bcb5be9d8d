// region_path.cpp - Contour lists to paths and paths back to contours at a working scale.
#include "geometry/regions/region_path.h"

#include <algorithm>
#include <cmath>

#include "geometry/regions/contour_builder.h"

namespace pelkor::VectorOps {

namespace {

// Paths are built from contours by multiplying the points by a scale, and read back by multiplying
// by its inverse, so both directions need the same scale to return the original millimetres.
// Reading back also flattens curves into straight steps, their number set by the control polygon's
// length and the tolerance.
constexpr int kMinCurveSteps = 2;
constexpr int kMaxCurveSteps = 200;

int curveSteps(double controlLengthMm, double toleranceMm) {
    // A tolerance of 0.01 mm gives steps of 0.1 mm, so 2.95 mm of control length takes 30 steps;
    // tolerances under 0.005 mm all use the 0.05 mm floor.
    const double step = std::max(10 * toleranceMm, 0.05);
    const double n = std::ceil(controlLengthMm / step);
    if (!(n >= kMinCurveSteps)) {  // NaN too
        return kMinCurveSteps;
    }
    // The cap is applied before the cast, since converting a double too large for int is
    // undefined.
    return n >= kMaxCurveSteps ? kMaxCurveSteps : static_cast<int>(n);
}

}  // namespace

Path pathFromContours(const std::vector<Contour>& contours, double scale) {
    Path path;
    for (const Contour& contour : contours) {
        if (contour.pts.size() < 2) {
            continue;
        }
        path.moveTo(contour.pts.front() * scale);
        for (std::size_t i = 1; i < contour.pts.size(); ++i) {
            path.lineTo(contour.pts[i] * scale);
        }
        if (contour.closed) {
            path.close();
        }
    }
    return path;
}

std::vector<Contour> contoursFromPath(const Path& path, double scale, double toleranceMm) {
    const double k = 1 / scale;
    ContourBuilder builder;
    Point current;
    Point start;
    path.forEach([&](PathVerb verb, const Point* p) {
        switch (verb) {
            case PathVerb::Move:
                // A subpath that was not closed before the next move ends as an open contour.
                if (builder.pending()) {
                    builder.finish(false);
                }
                start = current = p[0];
                builder.add(p[0] * k);
                break;
            case PathVerb::Line:
                builder.add(p[0] * k);
                current = p[0];
                break;
            case PathVerb::Quad: {
                // The control polygon is never shorter than the curve, so its length errs towards
                // more steps. It is in path units and needs k to compare with the millimetre
                // tolerance.
                const double control = distance(current, p[0]) + distance(p[0], p[1]);
                const int n = curveSteps(control * k, toleranceMm);
                // Starting at 1 avoids repeating the current point; j = n lands on the curve's
                // end.
                for (int j = 1; j <= n; ++j) {
                    builder.add(quadPoint(current, p[0], p[1], double(j) / n) * k);
                }
                current = p[1];
                break;
            }
            case PathVerb::Cubic: {
                const double control =
                    distance(current, p[0]) + distance(p[0], p[1]) + distance(p[1], p[2]);
                const int n = curveSteps(control * k, toleranceMm);
                for (int j = 1; j <= n; ++j) {
                    builder.add(cubicPoint(current, p[0], p[1], p[2], double(j) / n) * k);
                }
                current = p[2];
                break;
            }
            case PathVerb::Close:
                builder.finish(true);
                // Closing returns the pen to the subpath's start, from where a following curve is
                // measured.
                current = start;
                break;
        }
    });
    if (builder.pending()) {
        builder.finish(false);
    }
    return builder.take();
}

}  // namespace pelkor::VectorOps
