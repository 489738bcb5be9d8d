// workspace_helpers.cpp - Tool activation and small helpers other desktop subsystems use.
#include "desktop/model/workspace/workspace_helpers.h"

#include <algorithm>

#include "app/store/app_store.h"
#include "app/store/name_text.h"
#include "desktop/model/bars/arrange_selection.h"
#include "desktop/model/prefs/stored_settings.h"
#include "desktop/model/workspace/mac_ws.h"
#include "platform/key_value_store.h"

namespace pelkor {

namespace {

// Routes a tool id to the subsystem that carries it out, and holds small helpers for jog lines,
// bed size, stored numbers and sorting. activateDesktopTool tries the dialog tools first, then the
// ids with their own branch, and hands every other id to the workspace as its current tool. The
// peers it calls may be null, so each use is guarded and that step is skipped. The sorts work in
// place on the caller's vector.
bool isDialogTool(const std::string& id) {
    return id == "offset" || id == "circArray" || id == "trace" || id == "adjustImg";
}

// The tool switches before the selection is checked, so with nothing or several shapes selected
// the node tool is already active when the message asks for a click.
void startNodeTool(MacWS& ws) {
    ws.setTool("nodes");
    EditingTools* tools = ws.peers().tools;
    const std::vector<DesignElement> selected = ws.selectedElements();
    if (selected.size() != 1) {
        macFlash(ws, "点击图形以编辑其节点", "Click a shape to edit its nodes");
        return;
    }
    if (tools == nullptr) {
        return;
    }
    tools->beginNodeEdit(selected.front());
    // beginNodeEdit may refuse with a message of its own; checking the edited element afterwards
    // keeps this hint from following a refusal.
    if (tools->nodeElId()) {
        macFlash(ws, "拖动节点可移动 · 双击线段可添加节点 · Delete 删除 · Esc 退出",
                 "Drag a node to move it · double-click a segment to add one · Delete removes · "
                 "Esc exits");
    }
}

}  // namespace

void activateDesktopTool(MacWS& ws, const std::string& id) {
    if (isDialogTool(id)) {
        if (EditingTools* tools = ws.peers().tools) {
            tools->openToolDialog(id);
        }
    } else if (id == "gridArray") {
        if (ws.sel().empty()) {
            macFlash(ws, "请先选择图形", "Select shapes first");
        } else if (DesktopMenu* menu = ws.peers().menu) {
            menu->showGridArray();
        }
    } else if (id == "varText") {
        if (DesktopMenu* menu = ws.peers().menu) {
            menu->showRightPanels();
        }
        ws.setTopTab("vartext");
    } else if (id == "measure") {
        if (DesktopMenu* menu = ws.peers().menu) {
            menu->startMeasure();
        }
    } else if (id == "nodes") {
        startNodeTool(ws);
    } else {
        ws.setTool(id);
        if (EditingTools* tools = ws.peers().tools) {
            // Ends node editing, so that no edited element or selected node outlives the switch to
            // another tool.
            tools->clearNodeEdit();
        }
    }
}

// Drops the "$J=" prefix and the feed, then puts G0 before the first axis word: "$J=G91 G21 X10
// F3000" becomes "G91 G21 G0 X10", then "G90".
std::vector<std::string> jogLineAsGcode(std::string_view line, bool jogJ) {
    if (jogJ || !line.starts_with("$J=")) {
        return {std::string(line)};
    }
    std::vector<std::string> words;
    std::string_view rest = line.substr(3);
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        const std::string_view word = rest.substr(0, space);
        // A rapid move runs at the machine's own rate, so the feed word goes; empty words come
        // from doubled spaces.
        if (!word.empty() && !word.starts_with('F')) {
            words.emplace_back(word);
        }
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    const bool relative = std::find(words.begin(), words.end(), "G91") != words.end();
    // Without an axis word this is the end of the list, and G0 is appended last.
    auto axis = std::find_if(words.begin(), words.end(), [](const std::string& w) {
        return w.starts_with('X') || w.starts_with('Y') || w.starts_with('Z');
    });
    words.insert(axis, "G0");
    std::string joined;
    for (const std::string& w : words) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += w;
    }
    std::vector<std::string> out{std::move(joined)};
    // A "$J=" jog leaves the controller's distance mode alone, but a plain G91 stays in force;
    // without G90 later absolute moves would be taken as relative.
    if (relative) {
        out.emplace_back("G90");
    }
    return out;
}

double currentBedW(const AppStore* store) {
    const Project* p = store != nullptr ? store->activeProject() : nullptr;
    return p != nullptr ? p->bedW : 300;
}

double currentBedH(const AppStore* store) {
    const Project* p = store != nullptr ? store->activeProject() : nullptr;
    return p != nullptr ? p->bedH : 200;
}

double clampedDefaultsDouble(const KeyValueStore& settings, std::string_view key, double fallback,
                             double minimum, double maximum) {
    const std::optional<double> number = storedNumber(settings, key);
    if (!number) {
        return fallback;
    }
    return std::min(std::max(*number, minimum), maximum);
}

// Written as width × height, 10×20, 30×20 and 5×40 become 5×40, 30×20, 10×20; boxes of equal size
// keep their order.
void sortRectsTallestFirst(std::vector<MacArrange::Unit>& units) {
    std::stable_sort(units.begin(), units.end(),
                     [](const MacArrange::Unit& a, const MacArrange::Unit& b) {
                         if (a.box.height != b.box.height) {
                             return a.box.height > b.box.height;
                         }
                         return a.box.width > b.box.width;
                     });
}

void sortSavedPositionsByName(std::vector<MacSavedPos>& positions) {
    std::stable_sort(positions.begin(), positions.end(),
                     [](const MacSavedPos& a, const MacSavedPos& b) {
                         return compareIgnoringCaseInLocale(a.name, b.name) < 0;
                     });
}

// Coordinates are compared exactly, without a tolerance: (2,1), (1,9), (1,3) become (1,3), (1,9),
// (2,1).
void sortPointsByXThenY(std::vector<Point>& points) {
    std::stable_sort(points.begin(), points.end(),
                     [](Point a, Point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
}

}  // namespace pelkor
