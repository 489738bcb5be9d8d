// rotary_scaling.h - Y coordinates of a finished program rescaled for a rotary attachment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gcode/emit/rotary_cfg.h"

namespace pelkor::Gcode {

// Every line through scaleRotaryLine with the set-up's factor when it is enabled; the lines
// unchanged otherwise.
std::vector<std::string> applyRotary(std::vector<std::string> lines, const RotaryCfg& cfg);

// Every space-separated "Y" or "J" word whose rest is a number gets that number × factor,
// written as DeviceProfile::formatNumber does; every other piece, comments (";") and
// controller lines ("$") stay as they are. Runs of spaces survive; "G1X10Y20" is not split.
std::string scaleRotaryLine(std::string_view line, double factor);

}  // namespace pelkor::Gcode
