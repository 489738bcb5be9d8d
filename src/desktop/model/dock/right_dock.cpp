// right_dock.cpp - The right-hand dock's rules: tab sets, routing, the lower area's height and
// the tab strip's choice of layout.
#include "desktop/model/dock/right_dock.h"

#include <algorithm>
#include <array>

#include "desktop/model/menus/mac_menu.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// The upper tabs in strip order; "cuts" also stands for any name outside the set.
constexpr std::array<std::string_view, 7> kUpperIds = {"cuts",   "move",   "sim",    "console",
                                                       "macros", "camera", "vartext"};

DockTab tab(std::string id, std::string title, std::string shortTitle = {}) {
    // The copy has to be taken before the return statement moves the title away.
    if (shortTitle.empty()) {
        shortTitle = title;
    }
    return {std::move(id), std::move(title), std::move(shortTitle)};
}

}  // namespace

// Ids come from kUpperIds by position, so the table and this list must keep the same order and
// length. A tab without a short title passes none and gets its full title there.
std::vector<DockTab> upperDockTabs() {
    return {
        tab(std::string(kUpperIds[0]), macWorkspaceText("cutsLayers"), macText("切割", "Cuts")),
        tab(std::string(kUpperIds[1]), macWorkspaceText("move")),
        tab(std::string(kUpperIds[2]), macSimPanelText("sim"), macText("监控", "Monitor")),
        tab(std::string(kUpperIds[3]), macWorkspaceText("console"), macText("控制台", "Console")),
        tab(std::string(kUpperIds[4]), macMovePanelText("macros")),
        tab(std::string(kUpperIds[5]), macWorkspaceText("camera")),
        tab(std::string(kUpperIds[6]), macWorkspaceText("varText"), macText("变量", "Var Text")),
    };
}

std::vector<DockTab> lowerDockTabs() {
    return {tab("laser", macWorkspaceText("laser")), tab("library", macWorkspaceText("library"))};
}

// The match is exact and case-sensitive: "camera" gives "camera", while "Camera" and an empty name
// both give "cuts".
std::string upperPanelId(std::string_view topTab) {
    const auto* found = std::find(kUpperIds.begin(), kUpperIds.end(), topTab);
    return std::string(found != kUpperIds.end() ? *found : kUpperIds[0]);
}

std::string lowerPanelId(std::string_view laserTab) {
    return laserTab == "library" ? "library" : "laser";
}

std::optional<std::size_t> selectedTabIndex(const std::vector<DockTab>& tabs,
                                            std::string_view sel) {
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].id == sel) {
            return i;
        }
    }
    return std::nullopt;
}

// Unlike selectedTabIndex(), this falls back to the first tab, so a heading has text for an
// unknown id; only an empty set gives an empty string.
std::string dockTitle(const std::vector<DockTab>& tabs, std::string_view id) {
    for (const DockTab& t : tabs) {
        if (t.id == id) {
            return t.title;
        }
    }
    return tabs.empty() ? std::string() : tabs.front().title;
}

double lowerAreaHeight(double dockH, double laserH, double laserContentH, double chromeH) {
    // A stored 300 with content of 400 wants max(300, min(416, 640)) = 416. The limit applies to
    // the content only, so a larger stored height is not cut here.
    const double wanted = std::max(laserH, std::min(laserContentH + 16, MacMenu::kLaserMax));
    // The minimum is applied last and so wins over the upper panel's share. With 416 wanted and 70
    // of chrome, a dock of 900 gives 416, one of 500 gives 500 - 70 - 150 = 280, and one of 400
    // leaves 180, which is raised to 220.
    return std::max(MacMenu::kLaserMin, std::min(dockH - chromeH - kUpperPanelMinH, wanted));
}

double tabRowWidth(const std::vector<double>& textWidths, double margin) {
    // The spacer counts once for the row, so an empty strip is 8 wide. Labels of 30, 40 and 50
    // need 8 + 46 + 56 + 66 = 176 at margin 8 and 152 at margin 4.
    double width = kTabStripSpacerMin;
    for (double w : textWidths) {
        width += w + 2 * margin;
    }
    return width;
}

// Goes from the roomiest row to the narrowest and takes the first that fits, an exact fit
// included. Titles that need 176 at the full margin and 152 at the tight one get Tight when 160 is
// available.
TabStripLayout chooseTabStripLayout(const std::vector<double>& titleWidths,
                                    const std::vector<double>& shortWidths, double available) {
    if (tabRowWidth(titleWidths, kTabMarginFull) <= available) {
        return TabStripLayout::Full;
    }
    if (tabRowWidth(titleWidths, kTabMarginTight) <= available) {
        return TabStripLayout::Tight;
    }
    if (tabRowWidth(shortWidths, kTabMarginTight) <= available) {
        return TabStripLayout::Short;
    }
    return TabStripLayout::Wrapped;
}

std::map<std::string, int>& panelTabLayouts() {
    // Created on the first call and returned by reference, so notePanelTabLayout() writes into the
    // same table that callers read.
    static std::map<std::string, int> table;
    return table;
}

void notePanelTabLayout(const std::vector<DockTab>& tabs, TabStripLayout layout) {
    // A later note for the same set replaces the earlier one.
    panelTabLayouts()[tabs.empty() ? std::string() : tabs.front().id] = static_cast<int>(layout);
}

}  // namespace pelkor
