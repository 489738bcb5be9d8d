// flow_placement.h - Where a flow layout puts its children: left to right, wrapping to rows.
#pragma once

#include <optional>
#include <vector>

#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"

namespace pelkor {

// The size a flow needs for its children's natural sizes when offered `width` (none:
// unbounded). A child wraps when it would pass the width and is not first in its row; the
// width counts the spacing after the last item of the widest row, held to the offered width.
ViewSize flowSizeThatFits(const std::vector<ViewSize>& children, double spacing,
                          std::optional<double> width);

// The top-leading corner of each child, in order, inside `bounds`: rows are top-aligned, each
// as high as its tallest child, `spacing` between neighbours and between rows. A child that
// is first in its row stays there even when wider than the bounds.
std::vector<Point> flowPlacement(const std::vector<ViewSize>& children, double spacing,
                                 const Rect& bounds);

}  // namespace pelkor
