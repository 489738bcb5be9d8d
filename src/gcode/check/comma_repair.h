// comma_repair.h - Decimal commas turned into points and repeated laser-off lines dropped.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace pelkor::Gcode {

// Every line trimmed of blanks; empty lines dropped; outside comments (";"), a word letter
// X Y Z I J K F S (either case) with an optionally negative integer, a comma and digits gets
// a point for the comma ("X12,5" → "X12.5"); an "M5…" line right after a kept "M5…" line is
// dropped.
std::vector<std::string> fixCommaDecimals(std::span<const std::string> lines);

}  // namespace pelkor::Gcode
