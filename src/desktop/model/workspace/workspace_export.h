// workspace_export.h - Export's project and outline, joining open paths, moving selection and
// laser.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "geometry/shapes/point.h"
#include "model/design/project.h"

namespace pelkor {

class MacWS;

using Polyline = std::vector<Point>;

// The project the G-code export writes: a copy of the active project (only the selection with
// `cutSelected`), shifted to the start point; none without a project or when the shift refuses.
std::optional<Project> desktopJobProject(MacWS& ws);

// The visible design as world-space polylines of at least two points, element by element:
// images, hidden elements and elements on hidden layers left out, and, with `skipCurves`,
// elements whose Bézier data still describes them.
std::vector<Polyline> visibleEdgeSegments(const MacWS& ws, bool skipCurves);

// Joins selected, unlocked open polylines and strokes whose ends lie within 0.5 mm into longer
// polylines, one undo step, with a message.
void joinOpenPaths(MacWS& ws);

// Moves the selection's box to a corner ("tl", "tr", "bl", "br") or the centre of the work
// area, one undo step.
void moveSelectionToBedAnchor(MacWS& ws, std::string_view anchor);

// Shows the centre of the selection and, on a connected, idle machine, jogs the laser head
// there (kept inside the work area).
void moveLaserToSelectionCenter(MacWS& ws);

// The jog line of that move.
std::string laserJogLine(Point target, double speed);

}  // namespace pelkor
