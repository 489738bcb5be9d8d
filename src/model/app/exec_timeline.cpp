// exec_timeline.cpp - A program's estimated execution time per line, and progress by path length.
#include "model/app/exec_timeline.h"

#include <algorithm>
#include <cmath>

namespace pelkor {

// Measures how far a program has come, by binary search over cumulative line times or as a floored
// percentage of path length.
std::size_t ExecTimeline::lineIndexAt(double t) const {
    if (!(t > 0) || cum.size() < 2) {
        return 0;
    }
    std::size_t low = 0;
    std::size_t high = cum.size() - 1;
    while (low < high) {
        // Rounded up so that low = mid advances: with low 3 and high 4, rounding down would give 3
        // again without end.
        std::size_t mid = low + (high - low + 1) / 2;
        if (t >= cum[mid]) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return low;
}

std::int64_t progressPercent(double done, double total) {
    if (!(total > 0)) {
        return 0;
    }
    double percent = std::floor(done * 100 / total);
    // Clamping lets NaN through, and converting it to an integer is undefined.
    if (std::isnan(percent)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::clamp(percent, 0.0, 99.0));
}

}  // namespace pelkor
