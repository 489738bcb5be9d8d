// start_snapshot.cpp - The frozen copy of a job's project and parameters, taken at its start.
#include "job/start_snapshot.h"

#include <algorithm>

#include "model/device/material_preset.h"

namespace pelkor {

// Decides what a job will run and freezes it, with its settings, in a StartSnap. An imported
// program that is present and not empty takes precedence over the elements: the filter then leaves
// the project whole, and the check for something to cut passes without looking at them. The filter
// edits the project in place, so it has to run before the project is handed to takeStartSnapshot,
// which keeps it as a shared const object.
bool hasImportedGcode(const Project& project) {
    return project.importedGcode && !project.importedGcode->empty();
}

void keepOnlySelected(Project& project, const std::optional<std::set<std::string>>& ids) {
    if (!ids || ids->empty() || hasImportedGcode(project)) {
        return;
    }
    // Ids that match no element are ignored, so a set of stale ids alone empties the list, while
    // an empty set keeps everything. The order of the remaining elements is kept.
    std::erase_if(project.elements,
                  [&ids](const DesignElement& e) { return !ids->contains(e.id); });
}

bool hasSomethingToCut(const Project& project) {
    return hasImportedGcode(project) ||
           std::any_of(project.elements.begin(), project.elements.end(),
                       [](const DesignElement& e) { return e.visible; });
}

namespace {

bool hasPhoto(const Project& project) {
    return std::any_of(project.elements.begin(), project.elements.end(),
                       [](const DesignElement& e) {
                           return e.visible && e.type == "image" && e.src && !e.src->empty();
                       });
}

}  // namespace

StartSnap takeStartSnapshot(const AppState& state, Project project,
                            const Gcode::CutOptimize& optimize) {
    // Moves the project into shared ownership, so both overloads fill the snapshot in one place.
    return takeStartSnapshot(state, std::make_shared<const Project>(std::move(project)), optimize);
}

StartSnap takeStartSnapshot(const AppState& state, std::shared_ptr<const Project> project,
                            const Gcode::CutOptimize& optimize) {
    StartSnap snap;
    // Looked up even when custom parameters win; the preset's id is recorded in the snapshot
    // either way.
    const MaterialPreset& preset = materialPresetFor(state.activePresetId);
    if (state.customParams) {
        snap.params = *state.customParams;
        snap.matName = "Custom \u00b7 " + state.customParams->mode;
    } else {
        snap.params.power = preset.power;
        snap.params.speed = preset.speed;
        snap.params.passes = preset.passes;
        // Only power, speed, passes and mode come from the preset; these two are switched on for
        // it. Custom parameters are taken whole and keep their own values.
        snap.params.overscan = true;
        snap.params.constantPower = true;
        snap.params.mode = preset.mode;
        snap.matName = preset.name;
    }
    snap.maxS = state.settings.grblMaxS;
    snap.laserMode = state.settings.laserMode;
    // Has to come before the move below, which leaves `project` null.
    snap.hasPhoto = hasPhoto(*project);
    snap.preferSd = state.settings.preferSdJob;
    snap.presetId = state.activePresetId;
    snap.optimize = optimize;
    snap.project = std::move(project);
    return snap;
}

}  // namespace pelkor
