// retrace_removal.h - A program rewritten so that every stretch is burned only once.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace pelkor::Gcode {

// Burning straight moves ("G1 …" with S above 0) lose the parts that repeat an earlier
// burning move within `tolerance` mm; a move covered completely disappears, a shortened one
// becomes its remaining pieces with travel moves between them; every kept move still starts
// where the program started it. Then a travel move is dropped when another travel follows
// before anything burns. Arcs are never shortened. Each pass and each layer of the writer
// (its "; pass " and "; layer " comments) starts afresh: a deliberate repeat is not a retrace.
std::vector<std::string> removeRetraces(std::span<const std::string> lines, double tolerance);

}  // namespace pelkor::Gcode
