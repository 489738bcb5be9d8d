// laser_tools_gen.h - The material, line-interval and focus test patterns as designs or G-code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gcode/emit/laser_test_cfg.h"
#include "model/design/design_element.h"
#include "model/design/layer_params.h"

namespace pelkor::LaserToolsGen {

// The layer that value labels and axis titles go on.
inline constexpr std::int64_t kLabelLayer = 31;
// The most squares or swatches a test holds; also the most material test columns, so that
// the cell layers (0 … 29) never reach the label layer.
inline constexpr std::int64_t kMaxCells = 30;

struct TestDesign {
    std::vector<DesignElement> elements;
    std::vector<LayerParams> layers;
};

TestDesign materialTest(const MaterialCfg& cfg);
TestDesign intervalTest(const IntervalCfg& cfg);

// max(steps, 1) heights from zStart by zStep, each rounded to 0.001 mm.
std::vector<double> focusSteps(const FocusCfg& cfg);
// One short burnt line per Z height; `maxS` is the S value of 100 % power.
std::vector<std::string> focusTestGcode(const FocusCfg& cfg, std::int64_t maxS);
// One ramp line with a tick every `tick` mm, to burn on a tilted board.
TestDesign focusRampElements(const FocusCfg& cfg);

}  // namespace pelkor::LaserToolsGen
