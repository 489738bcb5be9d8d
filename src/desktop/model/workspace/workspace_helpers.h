// workspace_helpers.h - Tool activation and small helpers other desktop subsystems use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/machine/move_records.h"
#include "geometry/shapes/point.h"

namespace pelkor {

class AppStore;
class KeyValueStore;
class MacWS;

// Switches the workspace to the tool with the id, or opens that tool's dialog or panel.
void activateDesktopTool(MacWS& ws, const std::string& id);

// The lines to send for a jog line: the line itself for a machine that takes "$J=" jogs (and
// for any other line), else the same move as a rapid move, followed by "G90" when it was
// relative.
std::vector<std::string> jogLineAsGcode(std::string_view line, bool jogJ);

// The bed of the store's active project, mm; 300 × 200 without a store or a project.
double currentBedW(const AppStore* store);
double currentBedH(const AppStore* store);

// The stored number clamped to [minimum, maximum]; the default, unclamped, when nothing or no
// number is stored.
double clampedDefaultsDouble(const KeyValueStore& settings, std::string_view key, double fallback,
                             double minimum, double maximum);

// Stable sorts: the taller box first, then the wider; by name, case-insensitively in the
// user's locale; by x, then y.
void sortRectsTallestFirst(std::vector<MacArrange::Unit>& units);
void sortSavedPositionsByName(std::vector<MacSavedPos>& positions);
void sortPointsByXThenY(std::vector<Point>& points);

}  // namespace pelkor
