// sanitize_imported.h - An imported G-code program made safe and complete before it is sent.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace pelkor::Gcode {

// Splits a line at a line break inside it, as the text importer splits a file; removes control
// characters (tab excepted) and counts the lines so changed in `changedLines` when given; drops
// machine-setting commands ("$RST", "$N…",
// "$SLP", "$I=", "$<n>=") and program ends (M2, M30); puts "G21" and "G90" first unless the
// import mentions them; repairs decimal commas; ends with "M5" unless one of the last five
// lines holds it. An import with nothing left gives an empty program.
std::vector<std::string> sanitizeImported(std::span<const std::string> lines,
                                          std::size_t* changedLines = nullptr);

}  // namespace pelkor::Gcode
