// resume_preamble.h - The machine state a program had reached at a line, and the lines that
// restore it before a resumed job goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelkor {

// The modal state of a program after its first lines. Lengths are kept in millimetres whatever
// units the program used, so a change of units midway is followed.
struct ResumeModalState {
    bool inches = false;           // G20 in force (G21 otherwise)
    bool relative = false;         // G91 in force (G90 otherwise)
    int motion = 0;                // the motion mode in force: 0, 1, 2 or 3
    int laser = 5;                 // the laser word in force: 3, 4 or 5
    std::optional<double> power;   // the S value in force
    std::optional<double> feedMm;  // the F value in force, mm/min
    // The position reached; an axis is unknown until the program has set it (and again after a
    // move the program cannot follow, such as G28 or G53).
    std::optional<double> xMm, yMm, zMm;

    bool operator==(const ResumeModalState&) const = default;
};

// The state after lines 0 … line − 1 (all of them when `line` is beyond the end). Comments,
// blank lines and "$" commands are passed over.
ResumeModalState modalStateAt(std::span<const std::string> lines, std::int64_t line);

// The lines that bring the machine into `state` without burning: laser off, units, a rapid to the
// position in absolute mode, then the distance mode, the laser word with its S and the feed.
std::vector<std::string> resumePreamble(const ResumeModalState& state);

}  // namespace pelkor
