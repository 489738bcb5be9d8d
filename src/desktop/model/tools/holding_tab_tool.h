// holding_tab_tool.h - Holding tabs on the canvas and from the Tabs dialog: finding a tab or a
// spot for one, placing tabs by count or spacing, and the dialog's apply and remove.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/workspace/mac_ws.h"
#include "geometry/shapes/point.h"
#include "model/design/project.h"

namespace pelkor {

// Tab positions: integer part the contour of the element's outline, fraction the share of that
// contour's perimeter from its first point; lists ascending. Without a width the gap is 0.5 mm.

// A place on an outline that may receive a tab.
struct TabSpot {
    std::string id;
    double pos = 0;
    Point point;
};

// The stored tab nearest the point within `radius` mm, over visible elements (locked included)
// in project order; the first found wins a tie.
std::optional<TabRef> nearestTab(const Project& project, Point p, double radius);
// The nearest outline point within `radius` mm of a visible, unlocked element that may have
// tabs (not an image or bar code); the topmost wins a tie.
std::optional<TabSpot> nearestTabSpot(const Project& project, Point p, double radius);

// Writes the dialog's tabs into the selected elements (images and bar codes excepted): per
// contour longer than 3 widths, `tbCount` tabs or one per `tbSpacing` (at least 1 mm), at least
// one, centred in equal parts; inner contours skipped on request; the old list replaced or kept.
// Every such element takes the dialog's width. The number of tabs placed.
std::size_t elementTabPositions(Project& project, const IdSet& ids, const ToolsShown& settings);
// The element's width becomes `width` when it has none.
void applyDefaultTabWidth(Project& project, std::string_view id, double width);

// The dialog's apply: tabs on the selection in one undo step and "Added N tabs"; "Select shapes
// first" without a selection.
void addTabs(MacWS& ws, const ToolsShown& settings);
// The tab lists of the selected elements removed, one undo step; the widths stay.
void removeSelectedTabs(MacWS& ws);

}  // namespace pelkor
