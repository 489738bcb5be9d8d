// start_from_checks.h - Where a job lands for each start mode and job-origin point, measured in
// the generated G-code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gcode/order/cut_optimize.h"

namespace pelkor {

class MacMove;
class MacWS;

// The 16 check lines: 15 placements (modes "absolute", "current", "user" × origin points 0, 2,
// 4, 6, 8) of a 30 × 40 mm rectangle at (10, 20), with the machine at (100, 150) and the user
// origin at (60, 70), and the refusal of mode "user" without a user origin. Works on copies of
// the active project; the start mode, job origin, selection options and the user origin are
// put back afterwards. None, with nothing changed, without a store or an active project.
std::optional<std::vector<std::string>> startFromCheckLines(MacWS& ws, MacMove& move,
                                                            const Gcode::CutOptimize& optimize);

}  // namespace pelkor
