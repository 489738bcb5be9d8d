// frame_program.h - The short program that traces a frame around the design before a job.
#pragma once

#include <string>
#include <vector>

#include "model/design/process_params.h"
#include "model/design/project.h"

namespace pelkor {
class KeyValueStore;
}

namespace pelkor::Gcode {

struct FrameResult {
    enum class Kind { NothingToFrame, OutsideWorkArea, FrameProgram };
    Kind kind = Kind::NothingToFrame;
    std::vector<std::string> lines;  // only for FrameProgram
};

// One counter-clockwise lap around the visible elements' bounds widened by `marginMm` and kept
// on the work area, with the laser off or at the machine's framing power (at most 10 %), then
// rotary scaling and the machine's line adaptation. Reads `store` only.
FrameResult outlineProgram(const KeyValueStore& store, const Project& project,
                           const ProcessParams& params, double marginMm);

}  // namespace pelkor::Gcode
