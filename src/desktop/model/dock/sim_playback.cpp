// sim_playback.cpp - The simulation tab's cached build and playback clock.
#include "desktop/model/dock/sim_playback.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "model/app/exec_timeline.h"
#include "phone/model/device/job_texts.h"
#include "platform/awaitables.h"
#include "platform/checked_cast.h"
#include "platform/error.h"

namespace pelkor {

double SimBuilt::total() const {
    // The last cumulative value is the whole running time in milliseconds; a build without a
    // timeline counts as 0.
    return program.tl.cum.empty() ? 0 : program.tl.cum.back();
}

// Finds the line by time, then the share of that line already done, and turns both into a length
// along the path.
SimPosition simPosition(const SimBuilt& built, double simMs) {
    const std::vector<double>& cum = built.program.tl.cum;
    const std::size_t n = built.program.lines->size();
    const JobSim::Packed& packed = *built.program.packed;
    if (n == 0 || cum.empty() || cum.back() <= 0) {
        return {};
    }
    if (simMs >= cum.back()) {
        // At the end the line index is one past the last line, with the whole path drawn.
        return {n, 0, packed.totalLen};
    }
    const std::size_t line = std::min(built.program.tl.lineIndexAt(simMs), n - 1);
    // The timeline may have fewer entries than the program has lines, so both indexes are held
    // within it. At its last entry they coincide, and the test below then avoids dividing by zero.
    const std::size_t i = std::min(line, cum.size() - 1);
    const std::size_t j = std::min(line + 1, cum.size() - 1);
    double f = 0;
    if (cum[i] < cum[j]) {
        // With the line starting at 1000 and ending at 3000, a time of 1500 gives 0.25; if the
        // path runs from 10 to 30 mm over that line, the length is 15 mm.
        f = std::clamp((simMs - cum[i]) / (cum[j] - cum[i]), 0.0, 1.0);
    }
    const auto at = static_cast<std::int64_t>(line);
    const double la = packed.lengthAtLine(at, packed.totalLen);
    const double lb = packed.lengthAtLine(at + 1, packed.totalLen);
    return {line, f, std::min(std::max(0.0, la + (lb - la) * f), packed.totalLen)};
}

std::string formatDurationMs(double ms) {
    // Part seconds are dropped and negative times count as zero: 83500 ms shows as "1:23" and
    // 3725000 ms as "1:02:05".
    const std::int64_t s = clampedTruncate<std::int64_t>(std::max(0.0, ms) / 1000);
    char out[48];
    if (s < 3600) {
        std::snprintf(out, sizeof out, "%d:%02d", static_cast<int>(s / 60),
                      static_cast<int>(s % 60));
    } else {
        std::snprintf(out, sizeof out, "%lld:%02d:%02d", static_cast<long long>(s / 3600),
                      static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    }
    return out;
}

SimPlayback::SimPlayback(Executor& main, const KeyValueStore& store, MacWS& ws,
                         MacOptimize& optimize, PrecisionLive& precision)
    : main_(main), store_(store), ws_(ws), optimize_(optimize), precision_(precision) {}

// The pending build holds a raw pointer to this object and the timer captures it, so both are
// cancelled before the workers close. The core is shared and outlives the object for as long as a
// build still holds it.
SimPlayback::~SimPlayback() {
    task_.cancel();
    timer_.cancel();
    workers_.close();
}

void SimPlayback::refresh() {
    std::string key = simulationKey(ws_, optimize_, precision_);
    if (key == wantedKey_) {
        return;
    }
    // Recorded before the build starts, so repeated calls with the same inputs neither restart the
    // debounce nor start a second build.
    wantedKey_ = key;
    task_.cancel();
    task_ = TaskHandle<void>();
    // Going back to the inputs of the build on show, as after an undo, needs no new build;
    // cancelling the pending one is enough.
    if (core_->built.key == key) {
        return;
    }
    task_ = spawn(main_, build(core_, this, std::move(key), &store_, builder_));
}

void SimPlayback::apply(Core& core, std::string key, SimProgram program) {
    const bool wasDone = core.built.total() > 0 && core.simMs >= core.built.total();
    const std::uint64_t gen = core.built.gen + 1;
    core.built = SimBuilt{std::move(key), std::move(program), gen};
    const double total = core.built.total();
    // The clock keeps its time unless the new program is shorter. After playing 5000 ms to the
    // end, a new total of 3000 moves it to 3000, while 8000 leaves it at 5000, no longer done.
    if (wasDone || core.simMs > total) {
        core.simMs = std::min(total, core.simMs);
    }
}

// After the debounce it uses `self` only up to the start of the worker call. From the co_await on
// it touches just the shared core and its own parameters, because the panel may be destroyed while
// the worker runs.
Task<void> SimPlayback::build(std::shared_ptr<Core> core, SimPlayback* self, std::string key,
                              const KeyValueStore* store, Builder builder) {
    try {
        // Each new key cancels the build still waiting here, so a burst of edits leads to one
        // build instead of one per edit.
        co_await sleepFor(kSimDebounce);
    } catch (const CancelledError&) {
        co_return;  // a newer key took over; `self` may be gone
    }
    std::optional<SimBuildRequest> request = simulationRequest(self->ws_, self->optimize_);
    if (!request) {
        // Stored under its key like any other build, so refresh() finds it and does not start
        // again while there is still no project.
        apply(*core, std::move(key), emptySimProgram());
        core->changed.emit();
        co_return;
    }
    // A counter and not a flag, since a cancelled build may still be winding down when the next
    // one starts. The decrement below is reached after a failed build as well.
    ++core->running;
    core->changed.emit();
    // Named: GCC 12 may destroy a temporary of a co_await expression twice.
    auto call = onWorker(self->workers_,
                         [request = std::move(*request), store, builder = std::move(builder)](
                             const CancelToken& stop) { return builder(request, *store, stop); });
    std::optional<SimProgram> program;
    try {
        program.emplace(co_await call);
    } catch (const std::exception&) {
        program.reset();  // the previous build stays
    }
    --core->running;
    // The worker may finish although a newer key has cancelled this task; without this test the
    // outdated program would replace the newer one.
    const CancelToken token = co_await currentToken();
    if (program && !token.cancelled()) {
        apply(*core, std::move(key), std::move(*program));
    }
    core->changed.emit();
}

bool SimPlayback::done() const {
    // Without the first test an empty program, with clock and total both 0, would count as
    // finished.
    return total() > 0 && core_->simMs >= total();
}

std::int64_t SimPlayback::percent() const {
    if (done()) {
        return 100;
    }
    const JobSim::Packed& packed = *core_->built.program.packed;
    if (packed.segs.empty()) {
        return 0;
    }
    return progressPercent(position().lengthMm, packed.totalLen);
}

std::optional<std::string> SimPlayback::statusWord() const {
    // The order matters: a clock at the end is "done" whether or not it plays, and a stopped clock
    // at 0 has no word.
    if (done()) {
        return "done";
    }
    if (playing_) {
        return "running";
    }
    if (core_->simMs > 0) {
        return "paused";
    }
    return std::nullopt;
}

double SimPlayback::drawnMm() const {
    return done() ? core_->built.program.packed->totalLen : position().lengthMm;
}

std::optional<std::string> SimPlayback::distanceText(std::string_view unit) const {
    const JobSim::Packed& packed = *core_->built.program.packed;
    if (packed.segs.empty()) {
        return std::nullopt;
    }
    return pathDistanceText(drawnMm(), packed.totalLen, unit);
}

bool SimPlayback::showsNoDesign() const {
    // The key test keeps the notice away while a newer build is waiting or has failed, when the
    // program held belongs to older inputs.
    return core_->built.key == wantedKey_ && !building() &&
           core_->built.program.packed->segs.empty();
}

void SimPlayback::togglePlay() {
    if (playing_) {
        setPlaying(false);
        return;
    }
    // Play at the end starts over; anywhere else it goes on from the present time.
    if (done()) {
        core_->simMs = 0;
    }
    setPlaying(true);
}

void SimPlayback::resetPlayback() {
    core_->simMs = 0;
    setPlaying(false);
    core_->changed.emit();
}

void SimPlayback::setSpeed(double speed) {
    speed_ = speed;
    core_->changed.emit();
}

void SimPlayback::setScrubbing(bool on) {
    scrubbing_ = on;
}

void SimPlayback::scrubTo(double ms) {
    // The upper bound is at least 1, so the range is not empty even when the program has no
    // duration.
    core_->simMs = std::clamp(ms, 0.0, std::max(1.0, total()));
    core_->changed.emit();
}

void SimPlayback::setPlaying(bool on) {
    // Cancelling first leaves at most one tick pending, also when play is set while already
    // playing.
    timer_.cancel();
    playing_ = on;
    if (on) {
        // Taken anew at each start, so the time spent paused is not added by the first tick.
        lastTick_ = main_.now();
        timer_ = main_.after(kSimTick, [this] { tick(); });
    }
    core_->changed.emit();
}

void SimPlayback::tick() {
    const Millis now = main_.now();
    // Uses the time that really passed, so late ticks do not slow playback: 50 ms at speed 2
    // advances the clock by 100 ms.
    const double dt = static_cast<double>((now - lastTick_).count());
    // Updated during scrubbing too, so the clock does not jump by the length of the drag when it
    // ends.
    lastTick_ = now;
    if (!scrubbing_) {
        const double t = total();
        core_->simMs = std::min(core_->simMs + dt * speed_, t);
        // At the end no new tick is scheduled, and the clock rests exactly on the total. A program
        // of zero length stops at its first tick.
        if (core_->simMs >= t) {
            playing_ = false;
            core_->changed.emit();
            return;
        }
    }
    timer_ = main_.after(kSimTick, [this] { tick(); });
    core_->changed.emit();
}

}  // namespace pelkor
