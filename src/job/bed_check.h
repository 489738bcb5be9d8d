// bed_check.h - Whether a program leaves the work area, and the text that says so.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gcode/check/program_check.h"

namespace pelkor {

// The work area as the program's axes see it: a profile that exchanges X and Y writes the
// bed's height along X.
Gcode::OutOfBedPoint firstPointOffBed(std::span<const std::string> lines, double bedW, double bedH,
                                      bool swapXY,
                                      Gcode::InchSwitch inches = Gcode::InchSwitch::refused);

// The localized text for an out-of-bed result: "jobInches" for a switch to inches, else
// "jobOutOfBed" with "{x}" and "{y}" written "%.2f" whatever the locale; none when the program
// stays inside.
std::optional<std::string> offBedText(const Gcode::OutOfBedPoint& result,
                                      std::string_view language);

}  // namespace pelkor
