// xframe.h - The selection frame of the transform handles: a box turned about its centre.
#pragma once

#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"

namespace pelkor {

// `box` unrotated, in millimetres; the frame is `box` turned by `rot` degrees
// (counter-clockwise, y up) about the centre of `box`.
struct XFrame {
    Rect box;
    double rot = 0;

    // The point turned by +rot (or −rot) about the centre of `box`; a rot of exactly 0 returns
    // the point unchanged.
    Point rotatePoint(Point p) const;
    Point unrotatePoint(Point p) const;

    bool operator==(const XFrame&) const = default;
};

// p turned counter-clockwise by `degrees` about `centre`.
Point rotateAbout(Point p, Point centre, double degrees);

}  // namespace pelkor
