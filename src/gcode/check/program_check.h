// program_check.h - The check of a G-code program before a job: errors, warnings, run time, bed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geometry/shapes/point.h"
#include "model/device/device_profile.h"

namespace pelkor {
class KeyValueStore;
}

namespace pelkor::Gcode {

inline constexpr const char* kCheckEmpty = "Empty G-code";
inline constexpr const char* kCheckCommaDecimals = "Invalid number format (comma decimals)";
inline constexpr const char* kCheckNoMotion = "No motion (G0/G1) found";
inline constexpr const char* kCheckInches = "G20 (inches) \u2014 machine expects mm (G21)";
inline constexpr const char* kCheckNoLaser = "No M3/M4 \u2014 check laser mode";

struct CheckResult {
    bool ok = false;                    // no errors
    std::vector<std::string> errors;    // without repeats
    std::vector<std::string> warnings;  // without repeats, at most 8
    std::int64_t motionLines = 0;       // zero-length motions included
    std::int64_t estimateMs = 0;        // never negative
    std::int64_t lineCount = 0;         // blank and comment lines included

    bool operator==(const CheckResult&) const = default;
};

// Reads the program once and times it with `limits` (trapezoidal G0/G1 moves, arcs at feed).
CheckResult check(std::span<const std::string> lines, const SimMotionLimits& limits);
// The same with the motion limits of the device profile of the precision device type.
CheckResult check(std::span<const std::string> lines, const KeyValueStore& store);

// How a program's switch to inches (G20) is taken: a program of the user's must stay in
// millimetres; one that the machine profile converted to inches is measured in millimetres.
enum class InchSwitch { refused, measured };

// Absent: every point lies inside the work area (0…width, 0…height in mm, 0.05 mm of slack);
// present but empty: the program selects G20 before any point outside and `inches` refuses
// that, so nothing can be said; otherwise the first point outside, in mm, which may be an arc's
// extreme point.
using OutOfBedPoint = std::optional<std::optional<Point>>;
OutOfBedPoint firstOutOfBedPoint(std::span<const std::string> lines, double width, double height,
                                 InchSwitch inches = InchSwitch::refused);

// `items` with every repeat of an earlier entry removed.
std::vector<std::string> uniqueInOrder(std::vector<std::string> items);

}  // namespace pelkor::Gcode
