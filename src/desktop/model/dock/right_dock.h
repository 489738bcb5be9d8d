// right_dock.h - The right-hand dock's rules: tab sets, routing, the lower area's height and
// the tab strip's choice of layout.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// One tab of a strip. Titles are in the interface language; the short title is what the
// short-titles layout shows (the title when a tab has none of its own).
struct DockTab {
    std::string id;
    std::string title;
    std::string shortTitle;
};

// The upper set: cuts, move, sim, console, macros, camera, vartext; the lower: laser, library.
std::vector<DockTab> upperDockTabs();
std::vector<DockTab> lowerDockTabs();

// The upper tab whose panel shows for `topTab`: any name outside the set shows "cuts".
std::string upperPanelId(std::string_view topTab);
// "library" for exactly that name, "laser" for any other.
std::string lowerPanelId(std::string_view laserTab);
// The position of the tab whose id equals `sel` exactly; none when no tab has it.
std::optional<std::size_t> selectedTabIndex(const std::vector<DockTab>& tabs, std::string_view sel);
// The title of the tab with the id, or of the first tab when none has it.
std::string dockTitle(const std::vector<DockTab>& tabs, std::string_view id);

// The height of the titles, tab strips and splitter of the dock together, as the rules size them.
inline constexpr double kDockChromeH = 70;
// The least height the upper panel keeps while the lower area is sized.
inline constexpr double kUpperPanelMinH = 150;

// The height of the lower area in a dock `dockH` high: the stored height, grown to the laser
// panel's measured height plus 16 but not beyond the stored height's limit (640), never so
// tall that the upper panel gets less than 150 beside `chromeH` of titles, strips and splitter,
// and never under 220.
double lowerAreaHeight(double dockH, double laserH, double laserContentH,
                       double chromeH = kDockChromeH);

// The strip's layouts, in the order they are tried.
enum class TabStripLayout { Full = 0, Tight = 1, Short = 2, Wrapped = 3 };

inline constexpr double kTabMarginFull = 8;
inline constexpr double kTabMarginTight = 4;
inline constexpr double kTabMarginWrapped = 6;
inline constexpr double kTabStripSpacerMin = 8;  // the least room the flexible space takes

// The width of one row of labels: each text width plus both side margins, then the spacer.
double tabRowWidth(const std::vector<double>& textWidths, double margin);
// The first layout whose row fits `available`; Wrapped when none of the rows does.
TabStripLayout chooseTabStripLayout(const std::vector<double>& titleWidths,
                                    const std::vector<double>& shortWidths, double available);

// The layout each tab set shows now, under the id of its first tab ("" for a set without
// tabs). Main thread only; lives for the process, entries are never removed.
std::map<std::string, int>& panelTabLayouts();
void notePanelTabLayout(const std::vector<DockTab>& tabs, TabStripLayout layout);

}  // namespace pelkor
