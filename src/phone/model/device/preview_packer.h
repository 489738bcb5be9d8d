// preview_packer.h - Packs the preview's tool path off the main thread: an already simulated
// path, the live program lines, or the project regenerated into G-code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/design/process_params.h"
#include "model/design/project.h"
#include "phone/model/device/path_cursor.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class Executor;
class KeyValueStore;

// Everything a packing run needs, copied, so that the worker shares nothing with the screens.
struct PackRequest {
    std::string simKey;
    std::optional<Project> project;
    ProcessParams params;
    std::int64_t maxS = 1000;
    std::string laserMode;
    std::string presetId;
    std::string materialName;
    std::shared_ptr<const std::vector<std::string>> liveLines;
    std::shared_ptr<const JobSim::Packed> prepacked;
};

// The worker's part: the live lines when they simulate completely into at least one segment
// (an exact path), else the project's program with its photo grids (not exact); no project:
// the empty path. Reads `store` only. Throws CancelledError soon after `stop` is cancelled.
PreviewPath packPreviewPath(const PackRequest& request, const KeyValueStore& store,
                            const CancelToken& stop = CancelToken());

// One packing run per key; a new key cancels the run under way, whose result is then dropped.
// The previous path stays until the new one is ready. Main executor only.
class PreviewPacker {
  public:
    PreviewPacker(Executor& main, const KeyValueStore& store);
    ~PreviewPacker();
    PreviewPacker(const PreviewPacker&) = delete;
    PreviewPacker& operator=(const PreviewPacker&) = delete;

    // Starts a run unless `request.simKey` is the key already packed or being packed.
    void request(PackRequest request);

    bool ready() const { return core_->ready; }
    const PreviewPath& path() const { return core_->path; }
    // The key of the path shown.
    const std::string& shownKey() const { return core_->shownKey; }
    // Runs started and not yet ended, dropped ones included.
    int runsUnderway() const { return core_->runs; }
    // Sent when a run starts and when its result is installed.
    Signal<>& changed() { return core_->changed; }

  private:
    struct Core {
        bool ready = false;
        PreviewPath path = PreviewPath::of(JobSim::Packed::empty(), false);
        std::string shownKey;
        std::uint64_t generation = 0;
        int runs = 0;
        Signal<> changed;
    };
    static Task<void> run(WorkerGroup::Ref workers, std::shared_ptr<Core> core,
                          std::uint64_t generation, PackRequest request,
                          const KeyValueStore* store);

    Executor& main_;
    const KeyValueStore& store_;
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::optional<std::string> wantedKey_;
    TaskHandle<void> task_;
    WorkerGroup workers_;  // the packs, waited for when the packer goes
};

}  // namespace pelkor
