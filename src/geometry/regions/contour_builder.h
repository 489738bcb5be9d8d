// contour_builder.h - Points gathered into contours: near repeats skipped, meeting ends closed.
#pragma once

#include <vector>

#include "geometry/regions/contour.h"
#include "geometry/shapes/point.h"

namespace pelkor::VectorOps {

// Reads paths and region outlines back into contours, the same way for both.
class ContourBuilder {
  public:
    // Appends p unless it lies less than 1e-4 mm from the last point of the current list.
    void add(Point p);
    // Ends the current list. When its ends lie less than 0.001 mm apart the last point goes.
    // A closed list keeps 3 or more points as a closed contour; an open one becomes closed when
    // its ends met and 3 or more points remain, else open with 2 or more; anything less is
    // dropped.
    void finish(bool closed);
    bool pending() const { return !current_.empty(); }
    std::vector<Contour> take();

  private:
    std::vector<Point> current_;
    std::vector<Contour> contours_;
};

}  // namespace pelkor::VectorOps
