// hatch_rows.h - Fill rows sampled from a path, grouped into scan lines and started near the laser.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/shapes/path.h"
#include "geometry/shapes/point.h"
#include "model/design/design_element.h"

namespace pelkor {
struct DeviceProfile;
}

namespace pelkor::Gcode {

// Two points at one y, burned from the first to the second.
using HatchSegment = std::array<Point, 2>;
using HatchRow = std::vector<HatchSegment>;

// Horizontal rows `interval` mm apart from half an interval above the path's lowest point, each
// sampled every interval/2 mm (0.12 … 0.22 mm) against the path filled by the non-zero rule;
// runs of inside samples at least 0.12 mm long become segments. Odd rows run right to left:
// with `bidirectional` the whole row, otherwise each segment in place. A path 0.3 mm or less
// across either way, or an interval that is not above 0, gives nothing.
std::vector<HatchSegment> sampleHatch(const Path& path, bool bidirectional, double interval);

// Consecutive segments whose first points lie within 0.02 mm in y share a row.
std::vector<HatchRow> groupRows(std::span<const HatchSegment> segments);

// Every row is turned around when that brings the fill's start (mapped through the element's
// frame) more than 0.05 mm nearer to (x, y); rows then running right to left move by the
// profile's scan shift for feed F. Segments are in the element's frame.
std::vector<HatchSegment> orientRows(std::span<const HatchSegment> segments,
                                     const DesignElement& element, std::int64_t feed, double x,
                                     double y, const DeviceProfile& profile);

}  // namespace pelkor::Gcode
