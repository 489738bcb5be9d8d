// start_snapshot.h - The frozen copy of a job's project and parameters, taken at its start.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "gcode/order/cut_optimize.h"
#include "model/app/app_state.h"
#include "model/design/process_params.h"
#include "model/design/project.h"

namespace pelkor {

struct StartSnap {
    // After the Cut Selected filter and the job-origin shift; never null. Shared, not copied:
    // an imported program of a few hundred thousand lines is the store's own.
    std::shared_ptr<const Project> project = std::make_shared<const Project>();
    ProcessParams params;  // the custom parameters, else the material preset's
    std::string matName;   // "Custom · <mode>", else the preset's name
    std::int64_t maxS = 1000;
    std::string laserMode;
    bool hasPhoto = false;  // a visible image element with a picture file
    bool preferSd = false;
    std::string presetId;
    Gcode::CutOptimize optimize;
};

// Whether the project runs an imported program instead of its elements.
bool hasImportedGcode(const Project& project);

// Keeps only the elements whose id is in `ids`, in their order; an imported program, an
// absent or an empty set leave the project whole.
void keepOnlySelected(Project& project, const std::optional<std::set<std::string>>& ids);

// Whether there is anything to run: a visible element or an imported program.
bool hasSomethingToCut(const Project& project);

// The snapshot of `project` (already filtered and shifted) with the parameters, material and
// machine settings of `state`.
StartSnap takeStartSnapshot(const AppState& state, std::shared_ptr<const Project> project,
                            const Gcode::CutOptimize& optimize);
StartSnap takeStartSnapshot(const AppState& state, Project project,
                            const Gcode::CutOptimize& optimize);

}  // namespace pelkor
