// tabs_dialog.cpp - The Tabs dialog without its widgets: its number rows and their ranges, OK and
// Remove Tabs.
#include "desktop/model/tools/tabs_dialog.h"

#include <cmath>

#include "desktop/model/tools/holding_tab_tool.h"
#include "desktop/model/tools/tool_dialogs.h"

namespace pelkor {

void clampTabsDialog(MacTools& tools) {
    tools.update([](ToolsShown& s) {
        for (const TabsDialogRow& row : {kTabCountRow, kTabSpacingRow, kTabWidthRow}) {
            const double v = s.*row.field;
            s.*row.field = std::isfinite(v) ? dlgClamp(v, row.range) : row.range.lo;
        }
    });
}

void applyTabsDialog(MacWS& ws, MacTools& tools) {
    // A number typed without Return still counts, within its range.
    clampTabsDialog(tools);
    addTabs(ws, tools.shown());
    closeToolDialog(tools);
}

void removeTabsDialog(MacWS& ws, MacTools& tools) {
    removeSelectedTabs(ws);
    closeToolDialog(tools);
}

}  // namespace pelkor
