// sim_playback.h - The simulation tab's design preview: the cached build, kept up to date on a
// worker, and the playback clock over its timeline.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop/model/dock/sim_build.h"
#include "platform/executor.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

// The build the preview plays. `gen` grows with every applied build and keys the preview.
struct SimBuilt {
    std::string key;
    SimProgram program = emptySimProgram();
    std::uint64_t gen = 0;

    // The last value of the timeline, 0 when it is empty (ms).
    double total() const;
};

// Where the clock stands: program line, fraction within it, drawn length in mm.
struct SimPosition {
    std::size_t line = 0;
    double fraction = 0;
    double lengthMm = 0;
};

// The position at `simMs` in `built`.
SimPosition simPosition(const SimBuilt& built, double simMs);

// "m:ss" below an hour, "h:mm:ss" from one on, of the whole seconds of max(0, ms).
std::string formatDurationMs(double ms);

inline constexpr Millis kSimDebounce{250};
inline constexpr Millis kSimTick{40};

// Main executor only. `changed()` follows every change of the build or the clock.
class SimPlayback {
  public:
    SimPlayback(Executor& main, const KeyValueStore& store, MacWS& ws, MacOptimize& optimize,
                PrecisionLive& precision);
    ~SimPlayback();
    SimPlayback(const SimPlayback&) = delete;
    SimPlayback& operator=(const SimPlayback&) = delete;

    // Recomputes the key of the current inputs and, when it is new, builds for it 250 ms later
    // (a newer key first cancels that). The view calls it whenever an input may have changed.
    void refresh();
    const std::string& wantedKey() const { return wantedKey_; }

    // What the worker runs for one build (buildSimulation unless set); tests hold it.
    // It stops early (CancelledError) once its token is cancelled: the tab's going waits for it.
    using Builder =
        std::function<SimProgram(const SimBuildRequest&, const KeyValueStore&, const CancelToken&)>;
    void setBuilder(Builder builder) { builder_ = std::move(builder); }

    const SimBuilt& built() const { return core_->built; }
    bool building() const { return core_->running > 0; }

    double simMs() const { return core_->simMs; }
    bool playing() const { return playing_; }
    double speed() const { return speed_; }
    bool scrubbing() const { return scrubbing_; }
    double total() const { return core_->built.total(); }
    bool done() const;
    SimPosition position() const { return simPosition(core_->built, core_->simMs); }
    // 100 when done, else the drawn share of the path, at most 99.
    std::int64_t percent() const;
    // "done", "running", "paused" or none (ready).
    std::optional<std::string> statusWord() const;
    // "done / total unit" of the drawn path; none without a path.
    std::optional<std::string> distanceText(std::string_view unit) const;
    // The drawn length the preview shows: the whole path when done.
    double drawnMm() const;
    // The built key is current, nothing builds and the path is empty.
    bool showsNoDesign() const;

    void togglePlay();
    void resetPlayback();
    // 1, 2, 5 or 10; read at the next tick.
    void setSpeed(double speed);
    void setScrubbing(bool on);
    // The scrubber's value, written as the clock.
    void scrubTo(double ms);

    Signal<>& changed() { return core_->changed; }

  private:
    struct Core {
        SimBuilt built;
        double simMs = 0;
        int running = 0;  // builds on a worker
        Signal<> changed;
    };
    static Task<void> build(std::shared_ptr<Core> core, SimPlayback* self, std::string key,
                            const KeyValueStore* store, Builder builder);
    static void apply(Core& core, std::string key, SimProgram program);
    void setPlaying(bool on);
    void tick();

    Executor& main_;
    const KeyValueStore& store_;
    MacWS& ws_;
    MacOptimize& optimize_;
    PrecisionLive& precision_;
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::string wantedKey_;
    Builder builder_ = buildSimulation;
    TaskHandle<void> task_;
    bool playing_ = false;
    double speed_ = 1;
    bool scrubbing_ = false;
    Millis lastTick_{0};
    TimerHandle timer_;
    WorkerGroup workers_;  // the builds: waited for when the tab goes
};

}  // namespace pelkor
