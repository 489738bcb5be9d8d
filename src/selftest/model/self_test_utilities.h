// self_test_utilities.h - Pure helpers the scripted self-tests share: pickers, list
// transformations, outline measurements, coordinates read from G-code, file comparisons.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor {

// The first element that matches, as a copy; none for an empty list or no match. Types are
// compared whole and with case.
std::optional<DesignElement> firstElementWithBezier(std::span<const DesignElement> elements);
std::optional<DesignElement> firstTextElement(std::span<const DesignElement> elements);
std::optional<DesignElement> firstPathElement(std::span<const DesignElement> elements);
std::optional<DesignElement> firstPolylineElement(std::span<const DesignElement> elements);

// A node index with the node as it was.
using SavedNode = std::pair<std::size_t, PointF>;

// One entry per input entry, in order.
std::vector<DesignElement> elementsWithoutImageSource(std::vector<DesignElement> elements);
std::vector<double> nodeAbsY(std::span<const PointF> nodes);
// Distance from the circle of radius 5 about (15, 0).
std::vector<double> circleErrors(std::span<const PointF> nodes);
// Deviation from the ellipse about (70, 40) with half-axes 30 and 20, in mm of the short one.
std::vector<double> ellipseErrors(std::span<const Point> points);
std::vector<std::size_t> savedNodeIndices(std::span<const SavedNode> saved);
std::vector<std::optional<std::vector<double>>> elementTabs(
    std::span<const DesignElement> elements);
std::vector<std::optional<double>> elementTabWidths(std::span<const DesignElement> elements);

// Every point on a side of the rectangle x 20…170, y 20…80 (within 1e-6); true when empty.
bool allOnRectOutline(std::span<const Point> points);
// a[i].x − b[i].x is 1 (within 1e-9) for every listed index; the indices lie within both lists.
bool nodesShiftedByOneX(std::span<const std::size_t> indices, std::span<const PointF> a,
                        std::span<const PointF> b);
// Every saved node keeps its x (within 1e-9) in `nodes`; the indices lie within the list.
bool savedNodesKeepX(std::span<const SavedNode> saved, std::span<const PointF> nodes);

// Reads a whole file; none when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
// Every element has a `src` whose file holds exactly `data` (none equals none); an element
// without `src` makes it false; true for no elements.
bool allImageFilesEqual(std::span<const DesignElement> elements, const FileReader& read,
                        const std::optional<std::string>& data);

// (x, y) of each line with a number after its first "X" and after its first "Y" (the longest
// run of "-", "." and digits); lines without both are passed over.
std::vector<Point> gcodeXYPoints(std::span<const std::string> lines);
// For each line beginning "G1", the number after its first word beginning "Y" (the rest of the
// word whole, a finite decimal); a line whose first Y word does not read contributes nothing.
std::vector<double> g1YValues(std::span<const std::string> lines);
// For each line (beginning "G1" when `g1Only`), the decimal integer after its first word
// beginning "S"; a line whose first S word does not read contributes nothing.
std::vector<std::int64_t> sValues(std::span<const std::string> lines, bool g1Only);

}  // namespace pelkor
