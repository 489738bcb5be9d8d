// packed_paths.h - Small packed tool paths for the preview's rules.
#pragma once

#include <cstdint>
#include <vector>

#include "gcode/check/job_sim.h"

namespace pelkor::test {

// `count` segments of 1 mm along x, each its own program line (1, 2, …) drawn in `dtMs`.
inline JobSim::Packed straightPath(std::size_t count, double dtMs = 100, double feed = 600) {
    std::vector<JobSim::Seg> segs;
    for (std::size_t i = 0; i < count; ++i) {
        JobSim::Seg s;
        s.ax = static_cast<double>(i);
        s.bx = static_cast<double>(i + 1);
        s.len = 1;
        s.lineIndex = static_cast<std::int64_t>(i + 1);
        s.feed = feed;
        s.dtMs = dtMs;
        segs.push_back(s);
    }
    return JobSim::pack(std::move(segs), 0);
}

// A path through the points, one segment per neighbour pair, without line indices.
inline JobSim::Packed polylinePath(const std::vector<std::pair<double, double>>& points) {
    std::vector<JobSim::Seg> segs;
    for (std::size_t i = 1; i < points.size(); ++i) {
        JobSim::Seg s;
        s.ax = points[i - 1].first;
        s.ay = points[i - 1].second;
        s.bx = points[i].first;
        s.by = points[i].second;
        s.len = std::hypot(s.bx - s.ax, s.by - s.ay);
        s.dtMs = 10;
        segs.push_back(s);
    }
    return JobSim::pack(std::move(segs), 0);
}

}  // namespace pelkor::test
