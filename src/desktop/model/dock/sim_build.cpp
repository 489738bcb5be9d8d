// sim_build.cpp - The simulation tab's project, key and off-thread build.
#include "desktop/model/dock/sim_build.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <map>

#include "app/store/app_store.h"
#include "desktop/model/job/mac_optimize.h"
#include "desktop/model/workspace/mac_ws.h"
#include "gcode/check/run_time_estimate.h"
#include "gcode/emit/photo_raster.h"
#include "gcode/emit/precision_live.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/program_writer.h"
#include "image/image_sample_grids.h"
#include "model/design/default_process_params.h"
#include "model/device/device_profile.h"
#include "phone/model/device/job_texts.h"
#include "platform/checked_cast.h"

namespace pelkor {

namespace {

// std::hash promises equal results only within one run of the program, so neither these values nor
// a key made from them may be stored and compared after a restart.
std::uint64_t hashOf(const std::string& text) {
    return static_cast<std::uint64_t>(std::hash<std::string>{}(text));
}

// int(value × 10) as the fingerprint takes it; a value without such an integer enters by its
// bits, marked so that it cannot pass for a small whole number.
std::uint64_t tenths(double value) {
    // Truncates, so 12.34 and 12.31 both enter as 123; steps finer than a tenth do not count here.
    if (auto whole = truncatedInteger<std::int64_t>(value * 10)) {
        return static_cast<std::uint64_t>(*whole);
    }
    return std::bit_cast<std::uint64_t>(value) ^ 0x9E3779B97F4A7C15ULL;
}

// The same scheme in whole units, for rotation: 45.7 enters as 45. Its marker differs from the one
// in tenths(), so the same odd value enters differently through each.
std::uint64_t whole(double value) {
    if (auto v = truncatedInteger<std::int64_t>(value)) {
        return static_cast<std::uint64_t>(*v);
    }
    return std::bit_cast<std::uint64_t>(value) ^ 0xC2B2AE3D27D4EB4FULL;
}

const char* flag(bool on) {
    return on ? "true" : "false";
}

// The dash keeps an unset flag apart from one set to false.
std::string optionalFlag(const std::optional<bool>& value) {
    return value ? flag(*value) : "-";
}

// Every layer value, so that any change of one changes the text.
std::string layersText(const std::optional<std::vector<LayerParams>>& layers) {
    // A project without a layer list must differ from one with an empty list, which gives "[]".
    if (!layers) {
        return "nolayers";
    }
    std::string out = "[";
    for (const LayerParams& l : *layers) {
        out += std::to_string(l.index) + "," + l.mode + "," + std::to_string(l.speed) + "," +
               std::to_string(l.power) + "," + std::to_string(l.minPower) + "," +
               std::to_string(l.passes) + "," + shortestDecimal(l.interval) + "," + flag(l.output) +
               "," + flag(l.show) + "," + flag(l.air) + "," + optionalFlag(l.tabsOn) + "," +
               optionalFlag(l.tabSkipInner) + ";";
    }
    return out + "]";
}

// The values have no names and are told apart by position alone. An option missing here could
// change without changing the key, and the tab would go on showing the old build.
std::string optionsText(const Gcode::CutOptimize& o) {
    std::string out;
    for (bool on : {o.orderByLayer, o.innerFirst, o.reduceTravel}) {
        out += std::string("|") + flag(on);
    }
    out += "|" + std::to_string(o.direction);
    for (bool on : {o.bidirectional, o.orderByGroup, o.bestStart, o.chooseCorners, o.reduceTurns,
                    o.removeOverlaps}) {
        out += std::string("|") + flag(on);
    }
    return out;
}

// Hidden images and images without a source need no grid, so a project with only those skips the
// decoding.
bool needsGrids(const Project& project) {
    return std::any_of(project.elements.begin(), project.elements.end(), [](const auto& e) {
        return e.visible && e.type == "image" && e.src && !e.src->empty();
    });
}

}  // namespace

std::optional<Project> simulationProject(const MacWS& ws) {
    if (ws.store() == nullptr) {
        return std::nullopt;
    }
    const Project* active = ws.store()->activeProject();
    if (active == nullptr) {
        return std::nullopt;
    }
    // The copy lets the filter below drop elements without touching the store's project.
    Project project = *active;
    if (ws.cutSelected() && !ws.sel().empty()) {
        std::erase_if(project.elements,
                      [&](const DesignElement& e) { return !ws.sel().contains(e.id); });
    }
    return project;
}

// Each round multiplies the running value by 31 and folds it into the next, so the order of the
// elements counts as well as their content. Starting from the count gives lists of different
// lengths different seeds. The arithmetic is unsigned, so overflow wraps and is well defined.
std::uint64_t elementFingerprint(const std::vector<DesignElement>& elements) {
    std::uint64_t h = elements.size();
    for (const DesignElement& e : elements) {
        h *= 31;
        std::uint64_t a = e.points ? e.points->size() : 0;
        a += tenths(e.h) + whole(e.rotation) + hashOf(e.id) + tenths(e.y) + tenths(e.w) +
             tenths(e.x) + h + (e.src ? hashOf(*e.src) : 0);
        // The weights 3 and 1 keep the four combinations of visible and fill apart: 0, 1, 3 and 4.
        // No layer enters as -7, so it is not mistaken for layer 0, which enters as 0.
        h = (e.visible ? 3 : 0) + (e.fill ? 1 : 0) +
            (e.layer ? static_cast<std::uint64_t>(*e.layer) * 7 : static_cast<std::uint64_t>(-7)) +
            tenths(e.fontSize) + hashOf(e.mode) + (e.text ? hashOf(*e.text) : 0) + a;
    }
    return h;
}

// SimPlayback::refresh() compares this text to decide whether a new build is needed, so whatever
// changes a build's result has to enter it. It reads the same sources as simulationRequest(), and
// a field added there belongs here too.
std::string simulationKey(const MacWS& ws, const MacOptimize& optimize,
                          const PrecisionLive& precision) {
    if (ws.store() == nullptr) {
        return "none";
    }
    const AppStore& store = *ws.store();
    const AppState& state = store.state();
    const Project* active = store.activeProject();
    if (active == nullptr) {
        return "none";
    }
    std::uint64_t fingerprint = 0;
    std::size_t imported = active->importedGcode ? active->importedGcode->size() : 0;
    // This must stay the same condition as in simulationProject(); otherwise the key would
    // describe other elements than the ones that are built. The copied elements keep project
    // order, so the order in which they were selected has no effect.
    if (ws.cutSelected() && !ws.sel().empty()) {
        std::vector<DesignElement> chosen;
        for (const DesignElement& e : active->elements) {
            if (ws.sel().contains(e.id)) {
                chosen.push_back(e);
            }
        }
        fingerprint = elementFingerprint(chosen);
    } else {
        fingerprint = elementFingerprint(active->elements);
    }
    const ProcessParams params = defaultProcessParams(state);
    char custom[32];
    // Three decimals are enough for the key: 0.1234 and 0.1231 both give "0.123". snprintf cuts
    // the text to the buffer if a value is very long.
    std::snprintf(custom, sizeof custom, "%.3f", precision.customMm());
    std::string key = active->id;
    key += "|" + shortestDecimal(active->updatedAt);
    key += "|" + std::to_string(fingerprint);
    key += "|" + layersText(active->layers);
    key += "|" + std::to_string(params.power) + "|" + std::to_string(params.speed) + "|" +
           std::to_string(params.passes) + "|" + params.mode + "|" + flag(params.constantPower);
    key += "|" + std::to_string(state.settings.grblMaxS) + "|" + state.settings.laserMode;
    key += "|" + state.activePresetId + "|" + std::to_string(imported);
    // The request carries no precision settings, since the worker reads them from the key-value
    // store itself, so the key has to account for them separately.
    key += "|" + precisionSignature(store.keyValueStore());
    key += "|" + precision.quality() + "|" + custom;
    key += optionsText(optimize.options());
    return key;
}

std::optional<SimBuildRequest> simulationRequest(const MacWS& ws, const MacOptimize& optimize) {
    std::optional<Project> project = simulationProject(ws);
    if (!project) {
        return std::nullopt;
    }
    // The store needs no null test here, because simulationProject() returns nothing without one.
    const AppState& state = ws.store()->state();
    SimBuildRequest request;
    request.project = std::move(*project);
    request.params = defaultProcessParams(state);
    request.maxS = state.settings.grblMaxS;
    request.laserMode = state.settings.laserMode;
    request.presetId = state.activePresetId;
    request.optimize = optimize.options();
    return request;
}

SimProgram emptySimProgram() {
    SimProgram program;
    // Both pointers must be set even for an empty program, since simPosition() dereferences them
    // without a test.
    program.lines = std::make_shared<const std::vector<std::string>>();
    // Aliases the one shared empty path; nothing owns it here.
    program.packed = std::shared_ptr<const JobSim::Packed>(std::shared_ptr<const JobSim::Packed>(),
                                                           &JobSim::Packed::empty());
    // A single 0 makes the total zero, so the empty program never counts as played to its end.
    program.tl.cum = {0};
    return program;
}

SimProgram simulateProgram(std::vector<std::string> lines, const SimMotionLimits& limits,
                           const CancelToken* stop) {
    SimProgram program;
    program.packed =
        std::make_shared<const JobSim::Packed>(JobSim::simulate(lines, limits, nullptr, stop));
    // The simulation and the timeline both read the lines, so these steps have to come before the
    // lines are moved into the shared vector.
    program.tl = buildExecTimeline(lines);
    program.lines = std::make_shared<const std::vector<std::string>>(std::move(lines));
    return program;
}

// Runs in stages, each needing the one before: photo grids, program text, motion limits,
// simulation. A project without a photo to sample goes into the generator with an empty grid map.
SimProgram buildSimulation(const SimBuildRequest& request, const KeyValueStore& store,
                           const CancelToken& stop) {
    std::map<std::string, GreyBitmap> grids;
    if (needsGrids(request.project)) {
        // Clamped while still 64 bits wide, so the narrowing to int cannot overflow: 5000 becomes
        // 1000 and -5 becomes 0.
        const int power = static_cast<int>(std::clamp<std::int64_t>(request.params.power, 0, 1000));
        grids = Gcode::imageSampleGrids(
            request.project,
            Gcode::PhotoRaster::effectiveProfile(request.presetId, "", power,
                                                 Gcode::PhotoRaster::rasterPrecision(store)),
            stop);
    }
    // A cancel that arrives while the grids are made ends the build here, before the generator
    // starts.
    stop.throwIfCancelled();
    std::vector<std::string> lines =
        Gcode::generate(store, request.project, request.params, request.maxS, request.laserMode,
                        request.presetId, "", grids, request.optimize, &stop);
    stop.throwIfCancelled();
    // The limits come from the store's device profile and shape only the simulated path; the
    // program text is already finished at this point.
    const SimMotionLimits limits =
        DeviceProfile::load(store, precisionDeviceType(store)).simMotionLimits();
    return simulateProgram(std::move(lines), limits, &stop);
}

}  // namespace pelkor
