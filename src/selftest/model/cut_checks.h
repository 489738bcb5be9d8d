// cut_checks.h - Where generated G-code burns, read back for the tabs and node tests, and the
// distances those tests hold against their limits.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gcode/order/seg_subtract.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"
#include "model/design/project.h"

namespace pelkor {

// One cutting move, from (ax, ay) to (bx, by), mm.
using CutSegment = Gcode::Seg;

// Stands for "no distance at all" in the G-code and ellipse measures.
inline constexpr double kNoDistance = 99;

// The number right after the first `letter`: the run of "-", "." and digits that follows it,
// read whole; none without the letter or when the run is not a number ("X1e3" reads 1, "X+5"
// none).
std::optional<double> gcodeNumberAfter(std::string_view line, char letter);
// The "G1" moves with X and Y, each from the position the previous "G0"/"G1" move with X and Y
// left; a move before any position gives none.
std::vector<CutSegment> gcodeCutSegments(std::span<const std::string> lines);
// The least distance from any of the points to any cut; kNoDistance without cuts or points.
double closestCutDistance(std::span<const std::string> lines, std::span<const Point> points);
// On the tabs test's circle (centre (160, 40), radius 20, within 0.01) and at least 0.49 from
// every cut; false without cuts.
bool isTabGapOnTestCircle(Point p, std::span<const CutSegment> cuts);
// The tenths of x and y, rounded half away from zero, as "x,y": (12.34, -5.06) is "123,-51".
std::string tabPointKey(Point p);
// The shortest distance to the closed polygon; +infinity for no points.
double distanceToPolygon(std::span<const Point> polygon, Point q);
// The largest distance of the first outline contour from the node2 test's ellipse (centre
// (70, 40), radii 30 and 20), in mm of the short radius; kNoDistance without points.
double ellipseDeviation(const DesignElement& element);

// The node filters of the node2 test, each in input order.
std::vector<PointF> pointsWithOutHandle(std::span<const PointF> nodes);
std::vector<PointF> pointsFromX10(std::span<const PointF> nodes);
std::vector<std::pair<std::size_t, PointF>> pointsNotAtIndices(
    std::span<const PointF> nodes, std::span<const std::size_t> indices);

// The point a fraction t along the element's outline; none where the outline has none.
std::optional<Point> outlinePointOfElement(const DesignElement& element, double t);
// The first element with the id gets the width; no such element leaves the project as it was.
void setElementWidth(Project& project, std::string_view id, double width);

}  // namespace pelkor
