// shape_ops.h - Group, Ungroup, Weld and the Boolean commands on the selection, and the one way
// their result paths replace the sources.
#pragma once

#include <string_view>
#include <vector>

#include "desktop/model/workspace/mac_ws.h"
#include "model/design/design_element.h"

namespace pelkor {

// Each command is one undo step when it changes anything; a refusal or an empty result shows its
// message and leaves the project, the selection and the history alone. Nothing without a store
// or an active project.

// Puts every selected element into one new group ("grp_…"); refused below two ids.
void groupSelection(MacWS& ws);
// Takes the selected elements out of their groups; nothing when none is grouped.
void ungroupSelection(MacWS& ws);
// Unites the closed outlines of the selected shapes and texts into one "Weld" path.
void weldSelection(MacWS& ws);
// "union", "subtract" or "intersect" of the selected closed shapes; the one with the largest
// box is the template and the base of a subtraction.
void booleanOp(MacWS& ws, std::string_view kind);
// Removes the sources and puts the results where the lowest source was in the drawing order
// (on top when no source is there); the results become the selection.
void commitResultElements(MacWS& ws, const IdSet& sources, std::vector<DesignElement> results,
                          bool undo);

// The selected candidates (selectedVectorElements) whose outline has a closed contour.
std::vector<DesignElement> closedCandidates(const MacWS& ws);

}  // namespace pelkor
