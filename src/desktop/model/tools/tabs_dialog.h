// tabs_dialog.h - The Tabs dialog without its widgets: its number rows and their ranges, OK and
// Remove Tabs.
#pragma once

#include <array>

#include "desktop/model/tools/dlg_rows.h"
#include "desktop/model/tools/mac_tools.h"

namespace pelkor {

class MacWS;

// One number row of the dialog: its texts, range, stepper step, decimals and unit, and the
// setting it edits.
struct TabsDialogRow {
    const char* zh;
    const char* en;
    DlgRange range;
    double step;
    int digits;
    const char* suffix;
    double ToolsShown::*field;
};

inline constexpr TabsDialogRow kTabCountRow{"桥接数量", "Number of tabs",    {1, 100}, 1, 0,
                                            "",         &ToolsShown::tbCount};
inline constexpr TabsDialogRow kTabSpacingRow{"桥接间距", "Tab spacing",         {1, 2000}, 5, 2,
                                              "mm",       &ToolsShown::tbSpacing};
inline constexpr TabsDialogRow kTabWidthRow{"桥接宽度", "Tab width", {0.05, 20},          0.1,
                                            2,          "mm",        &ToolsShown::tbWidth};

// The mode's value ("count" or "spacing") at each place of the segmented picker.
inline constexpr std::array<const char*, 2> kTabModes{"count", "spacing"};

// The three numbers limited to their rows' ranges, as a committed field leaves them.
void clampTabsDialog(MacTools& tools);
// OK: the numbers clamped, the tabs placed on the selection, the dialog closed.
void applyTabsDialog(MacWS& ws, MacTools& tools);
// Remove Tabs: the selection's tab lists removed, the dialog closed.
void removeTabsDialog(MacWS& ws, MacTools& tools);

}  // namespace pelkor
