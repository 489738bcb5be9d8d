// job_origin.h - The job's reference point on the 3 × 3 grid and the shift to the start point.
#pragma once

#include <optional>
#include <span>

#include "geometry/shapes/point.h"
#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

class MacWS;

// Grid point `index` (0 top-left … 8 bottom-right, clamped) over the box of the elements'
// drawn outlines (an element without outline points counts by its turned box); none when no
// finite point is found.
std::optional<Point> designAnchorPoint(std::span<const DesignElement> elements, int index);

// The job origin of the project: over its selected visible elements with `useSelOrigin` and a
// selection that names elements, else over all its visible elements.
std::optional<Point> jobOriginPoint(const Project& project, const MacWS& ws);

// The point the canvas marks and the go-to-start action uses; none with `useSelOrigin` off.
std::optional<Point> jobOriginReference(const MacWS& ws);

// The move that brings the project's job origin to the start point of `startFrom` ("user":
// the user origin; other than "absolute": `position`, else the machine position); nothing
// moves with "absolute", an imported program or no job origin. None when the user origin is
// asked for and none is set.
std::optional<Point> startFromOffset(const MacWS& ws, const Project& project,
                                     std::optional<Point> position = std::nullopt);

// Moves every element of the project about to run or be framed so that its job origin lands on
// the start point of `startFrom` ("user": the user origin; other than "absolute": `position`,
// else the machine position), with a console line. False, with a flash, when the user origin
// is asked for and none is set. The store's job shift.
bool startFromReady(MacWS& ws, Project& project, std::optional<Point> position = std::nullopt);

// The active project's design as a start would run it: the Cut Selected elements, moved to the
// start point, with no word to the user. None without a project, for an imported program (its
// own lines are what runs) and when the start would be refused for want of a user origin.
std::optional<Project> projectAsStarted(const MacWS& ws);

}  // namespace pelkor
