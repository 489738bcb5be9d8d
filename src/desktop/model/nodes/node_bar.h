// node_bar.h - The node bar's ten commands: their titles, help texts and letters, when each is
// enabled, running one by its id, and Align Nodes. The menu bar's letter commands come from the
// same table.
#pragma once

#include <string>
#include <vector>

#include "desktop/model/nodes/node_model.h"  // splitBezierSegment, for the node self-test

namespace pelkor {

class MacTools;

struct NodeBarItem {
    std::string id;
    std::string title;   // in the interface language
    std::string detail;  // the help text of the hover tip
    std::string key;     // upper-case letter; empty for "select"
};

// Bar order, top to bottom, texts resolved at the call.
std::vector<NodeBarItem> nodeBarItems();
bool nodeCommandEnabled(const std::string& id, const MacTools& tools);
// Runs the command without asking nodeCommandEnabled (each checks its own preconditions);
// unknown ids do nothing.
void runNodeCommand(const std::string& id, MacTools& tools);
// "select", "insert" or "delete" while it is the node mode.
bool nodeModeActive(const std::string& id, const MacTools& tools);
// Lines the selected nodes up on their mean y (wider than tall) or mean x, handles moving along.
void alignNodes(MacTools& tools);

}  // namespace pelkor
