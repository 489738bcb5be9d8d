// element_builders.h - How every template builds its elements: shapes, texts, polylines, RR.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {

// Template coordinates: millimetres in a 300 x 200 frame, y growing downward.
using TemplatePoints = std::vector<Point>;

// `value` to the nearest hundredth as its exact binary value decides (253.575 is held just
// below the half and gives 253.57); values that are not finite come back unchanged.
double hundredths(double value);
Point hundredths(Point point);

// A fresh "rect" or "ellipse" with its box and mode; every other member at its default.
DesignElement shapeElement(std::string_view type, double x, double y, double w, double h,
                           std::string_view mode);

// `element` engraved as a solid area.
DesignElement filled(DesignElement element);

// A fresh text element; filled unless it is cut (cut letters are outlines).
DesignElement textElement(std::string text, double x, double y, double w, double h, double fontSize,
                          std::string_view family, bool bold, std::string_view mode = "engrave");

// A fixed text's box, 0.62 x fontSize per character wide and 1.2 x fontSize high, centred on
// (cx, cy).
DesignElement centredText(std::string text, double cx, double cy, double fontSize,
                          std::string_view family);

// A fresh polyline over `points`; closed appends the first point unless the list already ends
// on it. The box is the points' bounds, each extent at least 1 mm.
DesignElement polylineElement(const TemplatePoints& points, std::string_view mode, bool closed);

// The rounded-rectangle outline RR: k + 1 points per corner, clockwise on the canvas from
// (right - r, top), in hundredths.
TemplatePoints roundedRect(double left, double top, double right, double bottom, double r,
                           int k = 4);

// The user's text as a template shows it: upper case by the full mapping, then its first
// `count` user-perceived characters.
std::string shownText(std::string_view text, std::size_t count);

}  // namespace pelkor
