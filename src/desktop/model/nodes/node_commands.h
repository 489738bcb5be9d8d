// node_commands.h - The node commands on the element under node editing and its selected nodes
// or segment, and the rules that tell when each applies. Each command checks its own
// preconditions, reports in the store's banner and is one undo step.
#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace pelkor {

class MacTools;

// Splits the selected segment at its middle, else toggles Insert mode.
void insertNodeCommand(MacTools& tools);
// Deletes the selected nodes, else the selected segment, else toggles Delete mode.
void deleteNodeCommand(MacTools& tools);
// Opens a closed list 0.02 mm short of the active node, or splits an open one there.
void breakAtSelectedNode(MacTools& tools);
// Handles along the neighbours' direction, a third of the way to each.
void smoothNodes(MacTools& tools);
// Drops the handles of the selected nodes.
void cornerNodes(MacTools& tools);
// Closes the open path of the active end node, or joins it to the nearest open path's end.
void joinNodes(MacTools& tools);
// Handles at the thirds of the selected straight segment.
void segmentToCurve(MacTools& tools);
// Straightens the selected segment, or the stretch between the selected nodes of one list.
void segmentToLine(MacTools& tools);

// The enable rules of the node bar.
bool selectedNodeIsOpenEnd(const MacTools& tools);
bool hasSelectedNodes(const MacTools& tools);
bool hasSelectedSegment(const MacTools& tools);
bool hasSeveralSelectedNodes(const MacTools& tools);
// The list index and the ascending node indices when several nodes of one list are selected.
std::optional<std::pair<int, std::vector<int>>> selectedNodesInOneContour(const MacTools& tools);

}  // namespace pelkor
