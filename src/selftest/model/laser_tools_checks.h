// laser_tools_checks.h - The checks of the laser test patterns, the registration solve and the
// rotary axis, run on fixed set-ups.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gcode/order/cut_optimize.h"

namespace pelkor {

class KeyValueStore;

// The largest number of a "Y" word in the lines (every word of a line counts); 0 without one.
double maxYValue(const std::vector<std::string>& lines);

// One check line each, 26 in all (25 when the registration solve fails). `settings` keeps the
// rotary set-up, which the checks overwrite and then put back as it was stored (or remove).
// `tabbing` is what the desktop says about windows in tabs: none where it has no such switch.
std::vector<std::string> laserToolsCheckLines(KeyValueStore& settings,
                                              const Gcode::CutOptimize& optimize,
                                              std::optional<bool> tabbing);

}  // namespace pelkor
