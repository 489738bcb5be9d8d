// offset_array_ops.h - Offset outlines of the selected shapes, and circular arrays of the
// selection.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/point.h"
#include "geometry/shapes/rect.h"
#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

struct ToolsShown;

// The selected vector shapes united, grown (distance > 0) or shrunk by |distance| mm, as one
// unfilled "Offset" path, one undo step: with `deleteSources` it takes the first source's place
// and the sources go, otherwise it is drawn on top; it becomes the selection. An empty result
// flashes the refusal and changes nothing.
void offsetSelection(MacWS& ws, std::string_view join, bool deleteSources, double distanceMm);

// What a circular array needs beside its sources.
struct CircularArrayPlan {
    int count = 0;    // items including the sources
    double step = 0;  // degrees between neighbouring items
    Point centre;
};

// The item count from the dialog's figure: rounded half away from zero; none unless finite and
// within 2 … 500.
std::optional<int> circularArrayCount(double figure);
// A full turn (|total| ≥ 359.999) spreads the items without one on 360°; a partial arc puts the
// last on its end.
double circularArrayStep(double totalDeg, int count);
// The given centre, or the one that puts the selection's centre on the circle at the start
// angle.
Point circularArrayCentre(const ToolsShown& params, const Rect& selection);

// Copy sets 1 … count − 1 of the sources turned by k × step about the centre and appended; a
// source group becomes one fresh group per set; with `rotate` each copy also turns. The copies'
// ids go into `selection`.
void circularArrayCopies(Project& project, const CircularArrayPlan& plan,
                         const std::vector<DesignElement>& sources, bool rotate, IdSet& selection);

// The dialog's OK: the plan from the parameters, one undo step of copies and the selection
// extended by them. Nothing selected: nothing; a count out of range flashes "Invalid count".
void buildCircularArray(MacWS& ws, const ToolsShown& params);

}  // namespace pelkor
