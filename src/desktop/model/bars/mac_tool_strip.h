// mac_tool_strip.h - The eighteen desktop tools of the strip beside the canvas, and its sizes.
#pragma once

#include <string>
#include <vector>

namespace pelkor {

class MacWS;

struct ToolStripEntry {
    const char* id;
    const char* icon;
    const char* tipZh;
    const char* tipEn;
    const char* shortcut;  // "" when the tool has none
};

// The tools in strip order.
const std::vector<ToolStripEntry>& toolStripEntries();

// Sizes in points for the icon scale and whether captions are shown.
struct ToolStripSizes {
    double width = 0;  // of the strip
    double buttonWidth = 0;
    double iconBoxW = 0;
    double iconBoxH = 0;
    double iconSize = 0;
    double spacing = 0;
    double verticalPadding = 0;  // of each button
};
ToolStripSizes toolStripSizes(double iconScale, bool captions);

// One button as drawn now: caption and tip in the store's language.
struct ToolStripTool {
    std::string id;
    std::string icon;
    std::string caption;
    std::string tip;  // the explanation, then the shortcut on its own line when there is one
    bool current = false;
};
// `measureOpen`: the measure panel is up, which marks the measure tool as well.
std::vector<ToolStripTool> toolStripTools(const MacWS& ws, bool measureOpen);

// The context menu's entry.
std::string toolLabelsMenuText();

}  // namespace pelkor
