// holding_tabs.h - Arc-length geometry of holding tabs, inner contours told from outer ones,
// and the even-odd inside test.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/point.h"

namespace pelkor::VectorOps {

// Even-odd ray crossing; the polygon closes implicitly. On an axis-aligned square the edges of
// smaller x and y count as inside, those of larger x and y as outside. Empty: outside.
bool pointInPolygon(std::span<const Point> polygon, double x, double y);
// The even-odd rule over all lists together; lists of two points or fewer have no inside.
bool evenOddInside(const std::vector<std::vector<Point>>& lists, double x, double y);

// One flag per contour: true when its first point lies inside another closed contour of at
// least 3 points and strictly larger area (any area when the contour itself has fewer than 3).
std::vector<bool> innerContourFlags(const std::vector<Contour>& contours);

// Length along the points, with the closing stretch when closed; 0 for fewer than 2 points.
double perimeter(std::span<const Point> points, bool closed);
// Length of the open polyline.
double contourLength(std::span<const Point> points);

// The stretch between two arc-length positions (mm from the first point). On a closed contour
// `from` wraps into [0, L) and the span to − from is clamped to [0, L], so a stretch may pass
// the first point; on an open one both positions are clamped to the contour.
std::vector<Point> subpathBetween(std::span<const Point> points, bool closed, double from,
                                  double to);

// The pieces to cut and the tab stretches left standing.
struct TabCut {
    std::vector<std::vector<Point>> pieces;
    std::vector<std::vector<Point>> tabs;
};

// Leaves tabs of `width` mm centred at the given shares of the perimeter (clamped to [0, 1]);
// overlapping tabs merge, also across the first point of a closed contour. A width under
// 0.05 mm counts as 0.05; when the contour is too short for the width, or there are no
// fractions, the whole contour is one piece (a closed one returns to its start).
TabCut cutTabs(std::span<const Point> points, bool closed, std::span<const double> fractions,
               double width);

// A position on a list of contours: integer part the contour index, fraction the share of
// that contour's perimeter from its first point.
std::optional<Point> pointAtParameter(const std::vector<Contour>& contours, double u);

struct ContourHit {
    double u = 0;         // contour parameter, fraction below 1
    double distance = 0;  // mm
};

// The nearest position within `maxDistance` mm of p; ties keep the earlier segment.
std::optional<ContourHit> nearestParameter(const std::vector<Contour>& contours, Point p,
                                           double maxDistance);

}  // namespace pelkor::VectorOps
