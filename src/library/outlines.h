// outlines.h - The fixed outlines the templates draw, as point lists in the template frame.
#pragma once

#include "library/element_builders.h"

namespace pelkor {

// Angles are degrees from +x toward +y (clockwise on the canvas). Every rule but heartOutline
// gives hundredths.

// Star ST: ten points from (cx, cy - R), radius R on even and r on odd points.
TemplatePoints starOutline(double cx, double cy, double outer, double inner);
// Kid heart KH: 48 points, the notch first, the tip at the larger y; `size` is its width.
TemplatePoints kidHeartOutline(double cx, double cy, double size);
// Hexagon HX: six points from (cx + R, cy) every 60 degrees.
TemplatePoints hexagonOutline(double cx, double cy, double radius);
// Ray RY: the points at radius r1 and r2 at angle a, inner first.
TemplatePoints rayLine(double cx, double cy, double r1, double r2, double angle);
// Arc AR: n points from a1 to a2 (which may be the smaller) at radius r.
TemplatePoints arcPoints(double cx, double cy, double r, double a1, double a2, int n);
// Knob line KL: A to B with a knob of radius 6 at the middle, bulging toward `side` (a unit
// vector square to AB); 14 points, the knob's ends twice.
TemplatePoints knobLine(Point a, Point b, Point side);
// Sine line SW: `count` points 2.5 mm apart from x0 about the line y = yc.
TemplatePoints sineLine(double x0, int count, double yc, double amp, double period);
// Eight-tooth gear: 32 points, four a tooth, about (cx, cy).
TemplatePoints gearOutline(double cx, double cy, double tip, double root);
// Peg-set arch A(d): a 34 mm square with a half-round notch in its lower edge; 19 points.
TemplatePoints archOutline(double shift);
// Pine tree: 15 points from its apex (cx, top), `height` tall, `halfWidth` wide each side.
TemplatePoints pineTree(double cx, double top, double height, double halfWidth);
// The ornament's scalloped disc: 161 points, the last equal to the first.
TemplatePoints scallopedDisc();
// The rocket tag's outline: 34 points from the nose tip (150, 22).
TemplatePoints rocketOutline();

// The product heart: 48 points of the raw heart curve (notch at the larger y) at full
// precision, centred on (cx, cy) and scaled so that its larger span is `size`.
TemplatePoints heartOutline(double cx, double cy, double size);

}  // namespace pelkor
