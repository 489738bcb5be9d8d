// sim_build.h - What the simulation tab plays back: the project, its key and one off-thread
// build of its program, tool path and timeline.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gcode/check/job_sim.h"
#include "gcode/order/cut_optimize.h"
#include "model/app/exec_timeline.h"
#include "model/design/process_params.h"
#include "model/design/project.h"
#include "platform/cancel_token.h"

namespace pelkor {

class KeyValueStore;
class MacOptimize;
class MacWS;
class PrecisionLive;
struct AppState;

// The workspace's active project, or only its selected elements (in project order) while
// cut-selected is on and something is selected; none without a store or a project.
std::optional<Project> simulationProject(const MacWS& ws);

// One number that changes whenever an element's geometry, text, mode, layer or picture does.
// Wraps around in 64 bits; coordinates that are not finite numbers or out of range enter by
// their bit pattern, so they hash safely and still change the result when they change.
std::uint64_t elementFingerprint(const std::vector<DesignElement>& elements);

// Every input of a build joined by "|"; "none" without a simulation project. Cheap enough for
// every redraw: one pass over the elements, no geometry.
std::string simulationKey(const MacWS& ws, const MacOptimize& optimize,
                          const PrecisionLive& precision);

// Copies of all that one build reads, so that the worker shares nothing with the screens.
struct SimBuildRequest {
    Project project;
    ProcessParams params;
    std::int64_t maxS = 1000;
    std::string laserMode;
    std::string presetId;
    Gcode::CutOptimize optimize;
};

// The request for the current inputs; none without a simulation project.
std::optional<SimBuildRequest> simulationRequest(const MacWS& ws, const MacOptimize& optimize);

// A program with its simulated path and its estimated time per line.
struct SimProgram {
    std::shared_ptr<const std::vector<std::string>> lines;
    std::shared_ptr<const JobSim::Packed> packed;
    ExecTimeline tl;
};

// The empty program: no lines, the shared empty path, a timeline of the one value 0.
SimProgram emptySimProgram();
// Parses, merges (by force again above JobSim::kDrawLimit), packs and times `lines`; ends with
// CancelledError soon after `stop` is cancelled.
SimProgram simulateProgram(std::vector<std::string> lines, const SimMotionLimits& limits,
                           const CancelToken* stop = nullptr);
// The worker's part: the photo grids, the program, then simulateProgram. Reads `store` only.
// Throws CancelledError soon after `stop` is cancelled: between the photos, within a photo's
// decode, between the program's elements and a photo's rows, and within the simulation.
SimProgram buildSimulation(const SimBuildRequest& request, const KeyValueStore& store,
                           const CancelToken& stop = CancelToken());

}  // namespace pelkor
