// cut_checks.cpp - Where generated G-code burns, and the distances the tests hold to limits.
#include "selftest/model/cut_checks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "geometry/regions/holding_tabs.h"
#include "geometry/shapes/element_outline.h"
#include "selftest/model/self_test_utilities.h"

namespace pelkor {

namespace {

// Reads G-code text back into cutting moves and measures how far given points lie from them;
// further helpers measure polygons and outlines, filter nodes and edit a width. gcodeNumberAfter
// supplies the coordinates from which gcodeCutSegments builds the cuts, and distanceToCuts takes
// the minimum over those for both closestCutDistance and isTabGapOnTestCircle. The minimum starts
// at infinity, so these two deal with empty input before they ask for it.
constexpr Point kTestCircleCentre{160, 40};
constexpr double kTestCircleRadius = 20;
constexpr double kOnCircle = 0.01;
constexpr double kLeastGap = 0.49;

double distanceToCuts(Point p, std::span<const CutSegment> cuts) {
    double least = std::numeric_limits<double>::infinity();
    for (const CutSegment& cut : cuts) {
        least = std::min(least, distanceToSegment(p, {cut.ax, cut.ay}, {cut.bx, cut.by}));
    }
    return least;
}

// The tenths, rounded half away from zero, without a negative zero.
std::string tenths(double value) {
    const double rounded = std::round(value * 10);
    char text[400];
    // -0.04 rounds to a negative zero that would print as "-0"; writing 0 instead gives it the
    // same key as 0.04.
    std::snprintf(text, sizeof text, "%.0f", rounded == 0 ? 0.0 : rounded);
    return text;
}

template <typename Keep>
std::vector<PointF> kept(std::span<const PointF> nodes, Keep keep) {
    std::vector<PointF> out;
    std::copy_if(nodes.begin(), nodes.end(), std::back_inserter(out), keep);
    return out;
}

}  // namespace

std::optional<double> gcodeNumberAfter(std::string_view line, char letter) {
    const std::size_t at = line.find(letter);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t end = at + 1;
    while (end < line.size() &&
           (line[end] == '-' || line[end] == '.' || (line[end] >= '0' && line[end] <= '9'))) {
        ++end;
    }
    const char* first = line.data() + at + 1;
    const char* last = line.data() + end;
    double value = 0;
    auto [stop, ec] = std::from_chars(first, last, value);
    // A run can be collected and still be no number: in "X1-2" reading stops before the second
    // sign, so `stop` is not `last` and the result is none.
    if (first == last || ec != std::errc() || stop != last) {
        return std::nullopt;
    }
    return value;
}

std::vector<CutSegment> gcodeCutSegments(std::span<const std::string> lines) {
    std::vector<CutSegment> cuts;
    std::optional<Point> position;
    for (const std::string& line : lines) {
        const bool cut = line.starts_with("G1");
        if (!cut && !line.starts_with("G0")) {
            continue;
        }
        const std::optional<double> x = gcodeNumberAfter(line, 'X');
        const std::optional<double> y = gcodeNumberAfter(line, 'Y');
        // A move lacking X or Y is passed over whole and leaves the position unchanged.
        if (!x || !y) {
            continue;
        }
        // "G0 X0 Y0", "G1 X10 Y0", "G1 X10 Y5" give the cuts (0, 0)-(10, 0) and (10, 0)-(10, 5); a
        // G0 merely sets where the next cut starts.
        if (cut && position) {
            cuts.push_back({position->x, position->y, *x, *y});
        }
        position = Point{*x, *y};
    }
    return cuts;
}

double closestCutDistance(std::span<const std::string> lines, std::span<const Point> points) {
    const std::vector<CutSegment> cuts = gcodeCutSegments(lines);
    if (cuts.empty() || points.empty()) {
        return kNoDistance;
    }
    double least = std::numeric_limits<double>::infinity();
    for (Point p : points) {
        least = std::min(least, distanceToCuts(p, cuts));
    }
    return least;
}

bool isTabGapOnTestCircle(Point p, std::span<const CutSegment> cuts) {
    // Negated as a whole so that a NaN coordinate, for which `<` is false, counts as off the
    // circle. (180, 40) lies on it, 20 from the centre.
    if (!(std::abs(distance(p, kTestCircleCentre) - kTestCircleRadius) < kOnCircle) ||
        cuts.empty()) {
        return false;
    }
    return distanceToCuts(p, cuts) >= kLeastGap;
}

std::string tabPointKey(Point p) {
    return tenths(p.x) + "," + tenths(p.y);
}

double distanceToPolygon(std::span<const Point> polygon, Point q) {
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        // The remainder joins the last corner to the first: with 4 corners, i = 3 pairs with 0.
        least =
            std::min(least, distanceToSegment(q, polygon[i], polygon[(i + 1) % polygon.size()]));
    }
    return least;
}

double ellipseDeviation(const DesignElement& element) {
    const std::vector<VectorOps::Contour> contours = VectorOps::outline(element);
    // Without points there would be no largest error for max_element to point at.
    if (contours.empty() || contours.front().pts.empty()) {
        return kNoDistance;
    }
    const std::vector<double> errors = ellipseErrors(contours.front().pts);
    return *std::max_element(errors.begin(), errors.end());
}

std::vector<PointF> pointsWithOutHandle(std::span<const PointF> nodes) {
    return kept(nodes, [](const PointF& p) { return p.ox.has_value() && p.oy.has_value(); });
}

std::vector<PointF> pointsFromX10(std::span<const PointF> nodes) {
    return kept(nodes, [](const PointF& p) { return p.x >= 10; });
}

std::vector<std::pair<std::size_t, PointF>> pointsNotAtIndices(
    std::span<const PointF> nodes, std::span<const std::size_t> indices) {
    std::vector<std::pair<std::size_t, PointF>> out;
    // Indices stay those of the input: nodes a, b, c without index 1 give (0, a) and (2, c).
    // Repeated or too large indices do no harm.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (std::find(indices.begin(), indices.end(), i) == indices.end()) {
            out.emplace_back(i, nodes[i]);
        }
    }
    return out;
}

std::optional<Point> outlinePointOfElement(const DesignElement& element, double t) {
    return VectorOps::pointAtParameter(VectorOps::outline(element), t);
}

void setElementWidth(Project& project, std::string_view id, double width) {
    const auto found = std::find_if(project.elements.begin(), project.elements.end(),
                                    [id](const DesignElement& e) { return e.id == id; });
    // The box width alone changes; points of a path are not scaled with it.
    if (found != project.elements.end()) {
        found->w = width;
    }
}

}  // namespace pelkor
