// exec_timeline.h - A program's estimated execution time per line, and progress by path length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelkor {

// Built by the run-time estimator from a program: one entry more than the program has lines.
struct ExecTimeline {
    // cum[0] = 0; cum[i + 1] = estimated ms from the start to the end of line i (0-based).
    // Never decreasing.
    std::vector<double> cum;

    bool operator==(const ExecTimeline&) const = default;

    // How many lines are done at time `t` (in the unit of `cum`): the last index whose time is
    // at or below `t`; 0 for `t` at or below 0 and for fewer than two entries.
    std::size_t lineIndexAt(double t) const;
};

// floor(done × 100 / total) limited to 0..99; 0 when `total` is not above 0 or either value is
// not a number.
std::int64_t progressPercent(double done, double total);

}  // namespace pelkor
