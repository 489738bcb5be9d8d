// cut_optimize.h - The cut-order options of a job.
#pragma once

#include <cstdint>

namespace pelkor::Gcode {

// How the layers of a job and the elements inside each layer are ordered, and how each
// element starts. The defaults leave the writer's order untouched.
struct CutOptimize {
    bool orderByLayer = true;   // keep the layer sections in their built order
    bool innerFirst = false;    // elements inside other elements first
    bool reduceTravel = false;  // greedy nearest neighbour
    // 0 none, 1 left to right, 2 right to left, 3 bottom to top, 4 top to bottom; any other
    // non-zero value sorts like 1
    std::int64_t direction = 0;
    bool bidirectional = false;   // fill rows both ways, alternate passes reversed
    bool orderByGroup = false;    // members of a group stay together
    bool bestStart = false;       // each path starts at its point nearest the laser
    bool chooseCorners = false;   // only corners may be start points
    bool reduceTurns = false;     // nearest neighbour that avoids turning back
    bool removeOverlaps = false;  // burn a repeated cut line once

    bool operator==(const CutOptimize&) const = default;

    static constexpr CutOptimize defaults() { return {}; }
};

}  // namespace pelkor::Gcode
