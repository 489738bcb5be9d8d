// clipboard_commands.h - Edit bodies of paste and delete, and the selection commands.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/design/design_element.h"
#include "model/design/project.h"

namespace pelkor {

class MacWS;

// Copies whose group ids are replaced by new ones, one per distinct old group, so that pasted
// copies form groups of their own; elements without a group stay without one.
std::vector<DesignElement> withFreshGroupIds(const std::vector<DesignElement>& elements);
// One copy with its group id replaced through the table, which gains a new id for a group it
// has not met.
DesignElement withFreshGroupId(const DesignElement& element,
                               std::map<std::string, std::string>& newIds);
// Removes the elements with those ids; the rest keep their order.
void removeElementsWithIds(Project& project, const std::set<std::string>& ids);

// Selects exactly the elements of the active project that were not selected.
void invertSelection(MacWS& ws);
// Selects the open polylines and freehand strokes of the active project.
void selectOpenPaths(MacWS& ws);

}  // namespace pelkor
