// format_duration.h - A program's estimated run time as the job screens show it.
#pragma once

#include <cstdint>
#include <string>

namespace pelkor::Gcode {

// Rounded half up to whole seconds (never below 0): "45s" under a minute, else minutes with
// the rest in seconds ("1m", "1m 1s"); minutes are not split into hours ("125m").
std::string formatDuration(std::int64_t ms);

}  // namespace pelkor::Gcode
