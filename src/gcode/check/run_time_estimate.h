// run_time_estimate.h - The estimated run time of a G-code program after every line.
#pragma once

#include <span>
#include <string>

#include "model/app/exec_timeline.h"

namespace pelkor {

// Reads the program once with a simple motion model (300 mm/s² acceleration, G0 at 100 mm/s,
// corners carrying speed by the cosine of the turn, arcs and dwells stopping) and adds a flat
// 15 % margin. `cum` has one entry more than `lines`; an empty program gives [0]. Comments
// after ";" or "(", and "$" commands, take no time.
ExecTimeline buildExecTimeline(std::span<const std::string> lines);

}  // namespace pelkor
