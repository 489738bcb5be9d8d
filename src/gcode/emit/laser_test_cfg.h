// laser_test_cfg.h - The settings of the material, line-interval and focus tests.
#pragma once

#include <cstdint>
#include <string>

#include "model/text/json_path.h"

namespace pelkor::LaserToolsGen {

// A grid of squares: speed changes by column, power by row. Decoded strictly: every key.
struct MaterialCfg {
    std::int64_t cols = 5;
    std::int64_t rows = 5;
    double speedMin = 500;  // mm/min
    double speedMax = 3000;
    double powerMin = 20;  // %
    double powerMax = 100;
    double cellW = 10;  // mm
    double cellH = 10;
    double gap = 3;
    std::string mode = "fill";  // "fill"; anything else outlines
    double interval = 0.1;      // mm
    std::int64_t passes = 1;
    bool labels = true;
    double labelSpeed = 1500;
    double labelPower = 30;
    double labelSize = 3;  // mm
    double x0 = 20;
    double y0 = 20;

    bool operator==(const MaterialCfg&) const = default;
};

// A column of filled swatches whose line interval rises from swatch to swatch.
struct IntervalCfg {
    std::int64_t steps = 8;
    double intervalMin = 0.05;  // mm
    double intervalMax = 0.3;
    double speed = 2000;  // mm/min
    double power = 50;    // %
    double cellW = 20;
    double cellH = 6;
    double gap = 2;
    bool labels = true;
    double labelSpeed = 1500;
    double labelPower = 30;
    double labelSize = 3;
    double x0 = 20;
    double y0 = 20;

    bool operator==(const IntervalCfg&) const = default;
};

// One short line per Z height ("z") or one ramp line with ticks on a tilted board ("ramp").
struct FocusCfg {
    std::string mode = "z";
    std::int64_t steps = 9;
    double zStart = -2;  // mm
    double zStep = 0.5;
    double length = 20;
    double spacing = 4;
    double speed = 1000;  // mm/min
    double power = 60;    // %
    double rampLength = 100;
    double tick = 10;
    double x0 = 20;
    double y0 = 20;

    bool operator==(const FocusCfg&) const = default;
};

bool writeJson(JsonWriter& out, const MaterialCfg& value, const JsonPath& path);
bool readJson(const JsonValue& in, MaterialCfg& value, const JsonPath& path);
bool writeJson(JsonWriter& out, const IntervalCfg& value, const JsonPath& path);
bool readJson(const JsonValue& in, IntervalCfg& value, const JsonPath& path);
bool writeJson(JsonWriter& out, const FocusCfg& value, const JsonPath& path);
bool readJson(const JsonValue& in, FocusCfg& value, const JsonPath& path);

}  // namespace pelkor::LaserToolsGen
