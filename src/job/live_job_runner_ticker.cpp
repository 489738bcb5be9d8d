// live_job_runner_ticker.cpp - The progress ticker: where a job on a real link really is, from
// the program's run-time table, the clock and the feed override.
#include <algorithm>
#include <utility>

#include "app/store/app_store.h"
#include "gcode/check/run_time_estimate.h"
#include "gcode/emit/precision_settings.h"
#include "job/live_job_runner.h"
#include "job/progress_ticker_math.h"
#include "job/worker_call.h"
#include "model/device/device_profile.h"
#include "platform/awaitables.h"
#include "platform/error.h"

namespace pelkor {

using namespace std::chrono_literals;

namespace {

constexpr Millis kTickerPeriod{300};

// What the ticker measures against, built once off the main thread.
struct TickerTables {
    ExecTimeline timeline;
    std::optional<JobSim::Packed> pathSim;
};

}  // namespace

void LiveJobRunner::startExecTicker(Lines lines, std::int64_t startLine, bool isVirtual) {
    execTicker_.cancel();
    execTicker_ = {};
    virtualPacer_.cancel();
    virtualPacer_ = {};
    if (isVirtual) {
        virtualPacer_ = spawn(store_.executor(), virtualPace(aliveFlag()));
        return;
    }
    // The monitor draws the path of a job on a real link from these; the last run's program
    // may be freed with them, which takes tens of milliseconds: on a worker.
    releaseOnWorker(std::exchange(liveLines_, lines));
    ++liveLinesGen_;
    execTicker_ = spawn(store_.executor(), progressTick(aliveFlag(), std::move(lines), startLine));
}

Task<void> LiveJobRunner::progressTick(Alive alive, Lines lines, std::int64_t startLine) {
    if (!alive->load()) {
        co_return;
    }
    const KeyValueStore& kv = store_.keyValueStore();
    const SimMotionLimits limits =
        DeviceProfile::load(kv, precisionDeviceType(kv)).simMotionLimits();
    auto building = whileAlive(workers_, alive, [lines, limits] {
        TickerTables tables;
        tables.timeline = buildExecTimeline(*lines);
        tables.pathSim = buildTickerPathSim(*lines, limits);
        return tables;
    });
    std::optional<ReleasedOnWorker<TickerTables>> tables;
    try {
        tables.emplace(co_await building);
    } catch (const CancelledError&) {
        co_return;
    }
    const auto total = static_cast<std::int64_t>(lines->size());
    ExecClock clock(steadyMs());
    while (true) {
        const double factor = feedFactor(store_.state().device.ovFeed);
        clock.tick(steadyMs(), shared_->paused, factor);
        const std::optional<JobState>& job = store_.state().job;
        if (!job || (job->status != "running" && job->status != "paused")) {
            co_return;
        }
        TickerInput input;
        input.timeline = (*tables)->timeline.cum;
        input.total = total;
        input.startLine = startLine;
        input.streamSent = streamSent();
        input.clockMs = clock.elapsedMs();
        input.factor = factor;
        input.pathSim = (*tables)->pathSim ? &*(*tables)->pathSim : nullptr;
        const std::optional<TickerEstimate> estimate = estimateProgress(input);
        if (estimate && !(*tables)->timeline.cum.empty()) {
            const auto first = static_cast<std::size_t>(
                std::clamp<std::int64_t>(startLine, 0, std::ssize((*tables)->timeline.cum) - 1));
            clock.raiseTo(estimate->execMs - (*tables)->timeline.cum[first]);
        }
        if (estimate && tickerChangesJob(*job, *estimate)) {
            store_.editJobProgress(
                [&](std::optional<JobState>& running, std::optional<JobCheckpoint>& checkpoint) {
                    applyTickerEstimate(*running, *estimate, total);
                    // A resume restarts at the line the machine was executing, not the last one
                    // sent.
                    if (checkpoint && checkpoint->projectId == running->projectId) {
                        checkpoint->sent = estimate->line;
                        checkpoint->total = total;
                    }
                });
        }
        auto nap = sleepWhileAlive(alive, kTickerPeriod);
        if (!co_await nap) {
            co_return;
        }
    }
}

Task<void> LiveJobRunner::virtualPace(Alive alive) {
    if (!alive->load()) {
        co_return;
    }
    double savedAt = steadyMs();
    while (true) {
        const std::optional<JobState>& job = store_.state().job;
        if (!job || (job->status != "running" && job->status != "paused")) {
            co_return;
        }
        const std::optional<std::int64_t> line = virtualShownLine();
        if (line && *line != job->sent) {
            auto batch = store_.batch();
            applyVirtualLine(*line);
            // Once every line is acknowledged no stream save comes: a crash keeps this line.
            if (steadyMs() - savedAt >= StreamProgress::kSaveEveryMs) {
                savedAt = steadyMs();
                store_.persistInBackground();
            }
        }
        auto nap = sleepWhileAlive(alive, kTickerPeriod);
        if (!co_await nap) {
            co_return;
        }
    }
}

void LiveJobRunner::applyVirtualLine(std::int64_t line) {
    store_.editJobProgress(
        [line](std::optional<JobState>& job, std::optional<JobCheckpoint>& checkpoint) {
            if (!job) {
                return;
            }
            job->sent = std::clamp<std::int64_t>(line, 0, std::max<std::int64_t>(job->total, 0));
            job->progress = std::min(percentOf(job->sent, job->total), 99);
            // Set, not raised: the lines acknowledged ahead of the shown run are not done.
            if (checkpoint && checkpoint->projectId == job->projectId) {
                checkpoint->sent = std::clamp<std::int64_t>(line, 0, checkpoint->total);
            }
        });
}

}  // namespace pelkor
