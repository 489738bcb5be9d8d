// move_emitters.h - Point lists, polygons, strokes and tabbed outlines written as moves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geometry/shapes/point.h"
#include "geometry/text/text_outline.h"
#include "model/design/design_element.h"
#include "model/design/point_f.h"

namespace pelkor::Gcode {

using Lines = std::vector<std::string>;

// The gap callers pass to emitPolyline: in practice never reached.
inline constexpr double kNoGap = 1e6;

// A travel to the first point, then a feed line to every later point that lies more than
// 0.0001 mm from the point before it in the list; a travel instead where that distance is
// above `gap`. Handles are ignored.
void emitPolyline(Lines& lines, std::span<const PointF> points, std::int64_t s, std::int64_t f,
                  double gap);

// The points mapped from the element's frame onto the bed: a travel to the first, feed lines
// through the rest and back to the first. One point: a travel and a feed line to it.
void emitClosedPolygon(Lines& lines, const DesignElement& element, std::span<const Point> points,
                       std::int64_t s, std::int64_t f);

// The same, started at the mapped point nearest (x, y) (the earlier on a tie); nothing for
// fewer than 2 points.
void emitClosedPolygonFrom(Lines& lines, const DesignElement& element,
                           std::span<const Point> points, std::int64_t s, std::int64_t f, double x,
                           double y);

// Every list of 2 or more points, mapped from the element's frame: a travel to its start and
// feed lines along it. With an overscan above 0.15 mm on a bed of positive size, each stroke
// is entered and left along its own direction by up to `overscan` mm (kept on the bed) at zero
// power.
void emitStrokes(Lines& lines, const DesignElement& element,
                 const std::vector<std::vector<Point>>& strokes, std::int64_t s, std::int64_t f,
                 double overscan, double bedW, double bedH);

// The X and Y of the last motion line ("G0 " … "G3 ") that has both words.
std::optional<Point> lastPosition(std::span<const std::string> lines);

// The element's outline with its holding tabs left standing: a comment line, then per contour
// its pieces (each starting with a travel, so the head jumps each tab with the laser off), and
// "S0" when anything burned. S is scaled for the mode and capped at `maxS`. With `skipInner`,
// holes of the element, and every contour of an element inside another, are cut whole.
Lines tabbedOutlineMoves(const DesignElement& element, std::int64_t s, std::int64_t f,
                         std::int64_t maxS, bool skipInner, bool elementIsInner,
                         double curveToleranceMm = kDefaultCurveToleranceMm);

}  // namespace pelkor::Gcode
