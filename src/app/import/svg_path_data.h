// svg_path_data.h - The d attribute of an SVG path as design elements, curves kept as Bézier data.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor {

// Reading stops once this many subpaths are finished.
inline constexpr std::size_t kMaxSvgSubpaths = 2001;

// How many points (Bézier anchors and flattened points together) elements may still take; an
// element that would take more is not made, and neither is any after it.
struct SvgPointBudget {
    std::size_t left = 0;
    bool exhausted = false;
};

// The path data as elements: first one "path" holding every closed subpath, then one
// "polyline" for each open subpath, all in "cut" mode. Numbers are millimetres as written.
// Cubic and quadratic curves and elliptical arcs become cubic handles kept in `bez` and
// flattened into `paths` or `points`; straight subpaths go there directly. A command whose
// numbers are missing or out of range is skipped, and a shape whose numbers overflow is left
// out; never throws. With a budget, elements are made only while their points fit in it.
std::vector<DesignElement> parseSvgPathData(std::string_view d, SvgPointBudget* budget = nullptr);

// How many elements parseSvgPathData would make of `d` without a budget, found without
// flattening a curve.
std::size_t svgPathElementCount(std::string_view d);

// Whether any point of the subpaths has a complete incoming or outgoing handle.
bool hasBezierHandles(const std::vector<std::vector<PointF>>& subpaths);

}  // namespace pelkor
