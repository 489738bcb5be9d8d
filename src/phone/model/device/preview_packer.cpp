// preview_packer.cpp - Packs the preview's tool path off the main thread.
#include "phone/model/device/preview_packer.h"

#include <algorithm>
#include <map>

#include "gcode/emit/photo_raster.h"
#include "gcode/emit/precision_settings.h"
#include "gcode/emit/program_writer.h"
#include "image/image_sample_grids.h"
#include "model/device/device_profile.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// Produces the preview path for a request on a worker and publishes it through a shared Core.
// packPreviewPath takes the first source that serves: a prepacked path, the live lines, then a
// program generated from the project. PreviewPacker::request starts one run for a changed key, and
// run awaits the worker and stores the result. A generation counter, raised by each such request
// and by the destructor, decides whether a finished run may still write.
bool needsGrids(const Project& project) {
    return std::any_of(project.elements.begin(), project.elements.end(), [](const auto& e) {
        return e.visible && e.type == "image" && e.src && !e.src->empty();
    });
}

}  // namespace

PreviewPath packPreviewPath(const PackRequest& request, const KeyValueStore& store,
                            const CancelToken& stop) {
    if (request.prepacked) {
        return PreviewPath::of(*request.prepacked, true);
    }
    if (!request.project) {
        return PreviewPath::of(JobSim::Packed::empty(), false);
    }
    const SimMotionLimits limits =
        DeviceProfile::load(store, precisionDeviceType(store)).simMotionLimits();
    if (request.liveLines) {
        // Live lines count only when the simulation took them whole and gave at least one segment;
        // only then is the path marked exact. Otherwise the generated program below serves, marked
        // not exact.
        bool truncated = false;
        JobSim::Packed live = JobSim::simulate(*request.liveLines, limits, &truncated);
        if (!truncated && !live.segs.empty()) {
            return PreviewPath::of(std::move(live), true);
        }
    }
    const Project& project = *request.project;
    std::map<std::string, GreyBitmap> grids;
    if (needsGrids(project)) {
        // The clamp comes before the cast, so the 64-bit power always fits an int.
        const int power = static_cast<int>(std::clamp<std::int64_t>(request.params.power, 0, 1000));
        grids = Gcode::imageSampleGrids(
            project,
            Gcode::PhotoRaster::effectiveProfile(request.presetId, request.materialName, power,
                                                 Gcode::PhotoRaster::rasterPrecision(store)),
            stop);
    }
    // Cancellation is checked between the costly steps, so an outdated request can end before
    // generating or simulating. The exception ends up in run's handler.
    stop.throwIfCancelled();
    const std::vector<std::string> program = Gcode::generate(
        store, project, request.params, request.maxS, request.laserMode, request.presetId,
        request.materialName, grids, Gcode::CutOptimize::defaults());
    stop.throwIfCancelled();
    return PreviewPath::of(JobSim::simulate(program, limits), false);
}

PreviewPacker::PreviewPacker(Executor& main, const KeyValueStore& store)
    : main_(main), store_(store) {}

PreviewPacker::~PreviewPacker() {
    // Raising the generation makes a run that still resumes see itself as outdated. It can read
    // the counter then because it shares ownership of the Core.
    ++core_->generation;
    task_.cancel();
    workers_.close();
}

void PreviewPacker::request(PackRequest request) {
    // A repeated key returns at once, whether its run is pending or done, so a request with
    // different content needs a different simKey.
    if (wantedKey_ == request.simKey) {
        return;
    }
    wantedKey_ = request.simKey;
    task_.cancel();
    const std::uint64_t generation = ++core_->generation;
    core_->ready = false;
    ++core_->runs;
    core_->changed.emit();
    // The store travels as a plain pointer and must outlive the worker's use of it.
    task_ = spawn(main_, run(workers_, core_, generation, std::move(request), &store_));
}

Task<void> PreviewPacker::run(WorkerGroup::Ref workers, std::shared_ptr<Core> core,
                              std::uint64_t generation, PackRequest request,
                              const KeyValueStore* store) {
    // Copied first, because the request is moved into the worker's lambda below.
    std::string key = request.simKey;
    // Named: GCC 12 may destroy a temporary of a co_await expression twice.
    auto call = onWorker(std::move(workers),
                         [request = std::move(request), store](const CancelToken& stop) {
                             return packPreviewPath(request, *store, stop);
                         });
    std::optional<PreviewPath> packed;
    try {
        packed.emplace(co_await call);
    } catch (const CancelledError&) {
        --core->runs;
        co_return;
    }
    // Counted down before the generation check, so an outdated run also balances the increment
    // made in request.
    --core->runs;
    if (core->generation != generation) {
        co_return;  // a newer key owns the state
    }
    // Path and key are in place before ready is set and listeners are told, so they find a
    // matching set.
    core->path = std::move(*packed);
    core->shownKey = std::move(key);
    core->ready = true;
    core->changed.emit();
}

}  // namespace pelkor
