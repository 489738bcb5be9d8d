// live_job_runner_control.cpp - The user's controls over a running job: pause, resume, stop and
// cancelling an upload, with the machine commands of each board.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <variant>

#include "app/services/device_session.h"
#include "app/store/app_store.h"
#include "job/live_job_runner.h"
#include "job/worker_call.h"
#include "link/device_transport.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace pelkor {

namespace {

// One step of a machine command sequence: a command line, real-time bytes, or the soft reset.
struct Line {
    std::string text;
};
struct Realtime {
    std::string text;
};
struct Reset {};
// "M29" sent once no upload line can follow it (see `Shared::cardWrite`).
struct CloseCardFile {
    std::shared_ptr<std::mutex> cardWrite;
};
using MachineStep = std::variant<Line, Realtime, Reset, CloseCardFile>;

// Sends the steps in order, their answers and failures ignored: the job record follows the
// user's intent whether or not the machine heard it. Blocks the calling thread.
void sendMachineSteps(DeviceTransport& transport, const std::vector<MachineStep>& steps,
                      const CancelToken& token) {
    for (const MachineStep& step : steps) {
        try {
            if (const auto* line = std::get_if<Line>(&step)) {
                transport.send(line->text, token);
            } else if (const auto* bytes = std::get_if<Realtime>(&step)) {
                transport.sendRealtime(bytes->text, token);
            } else if (const auto* close = std::get_if<CloseCardFile>(&step)) {
                std::lock_guard write(*close->cardWrite);
                transport.send("M29", token);
            } else {
                transport.softReset(token);
            }
        } catch (const Error&) {
        } catch (const CancelledError&) {
            return;  // the runner went
        }
    }
}

// The steps sent on a worker and awaited. Nothing without a link. RunnerGone when the runner
// went meanwhile.
Task<void> sendSteps(WorkerGroup::Ref workers, std::shared_ptr<const std::atomic<bool>> alive,
                     std::shared_ptr<DeviceTransport> transport, std::vector<MachineStep> steps) {
    if (!transport || steps.empty()) {
        co_return;
    }
    auto sending = whileAlive(std::move(workers), std::move(alive),
                              [transport, steps = std::move(steps)](const CancelToken& token) {
                                  sendMachineSteps(*transport, steps, token);
                                  return true;
                              });
    co_await sending;
}

std::vector<MachineStep> pauseSteps(bool marlin) {
    if (marlin) {
        return {Line{"M25"}, Line{"M05 S0"}};
    }
    return {Realtime{"!"}};
}

// Marlin goes on with the card job and gets laser mode back at zero power: the program's own
// S words set the power again, so nothing burns while the head stands still.
std::vector<MachineStep> resumeSteps(bool marlin) {
    if (marlin) {
        return {Line{"M24"}, Line{"M03 S0"}};
    }
    return {Realtime{"~"}};
}

// `cardWrite` set: an upload to the card was under way, its file is closed first.
std::vector<MachineStep> stopSteps(bool marlin, std::shared_ptr<std::mutex> cardWrite) {
    std::vector<MachineStep> steps;
    if (cardWrite) {
        steps.emplace_back(CloseCardFile{std::move(cardWrite)});
    }
    if (marlin) {
        steps.emplace_back(Line{"M26"});
        steps.emplace_back(Line{"M05 S0"});
    } else {
        steps.emplace_back(Reset{});
    }
    return steps;
}

}  // namespace

// The machine commands of a stop, on a worker thread from the moment Stop is pressed: nothing
// queued on the main thread (progress publications, a save's snapshot) goes before them.
struct LiveJobRunner::StopCommands {
    std::mutex mutex;
    std::condition_variable sent;
    bool done = false;

    void finish() {
        std::lock_guard lock(mutex);
        done = true;
        sent.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        sent.wait(lock, [this] { return done; });
    }
};

namespace {

std::shared_ptr<LiveJobRunner::StopCommands> startStopCommands(
    const WorkerGroup::Ref& workers, std::shared_ptr<DeviceTransport> transport,
    std::vector<MachineStep> steps, CancelToken token) {
    auto commands = std::make_shared<LiveJobRunner::StopCommands>();
    if (!transport) {
        commands->finish();
        return commands;
    }
    const bool started = startWorker(workers, [commands, transport = std::move(transport),
                                               steps = std::move(steps), token = std::move(token)] {
        sendMachineSteps(*transport, steps, token);
        commands->finish();
    });
    if (!started) {
        commands->finish();  // the runner is going: nothing more reaches the machine
    }
    return commands;
}

}  // namespace

// ---- Pause and resume

Task<void> LiveJobRunner::pause() {
    return pauseOrResume(true);
}

Task<void> LiveJobRunner::resume() {
    return pauseOrResume(false);
}

Task<void> LiveJobRunner::pauseOrResume(bool pausing) {
    const bool marlin = isMarlin();
    auto steps = sendSteps(workers_, aliveFlag(), linkTransport(),
                           pausing ? pauseSteps(marlin) : resumeSteps(marlin));
    try {
        co_await steps;
    } catch (const RunnerGone&) {
        co_return;  // the runner went; nothing of it may be touched
    }
    recordPause(pausing);
}

void LiveJobRunner::recordPause(bool pausing) {
    auto batch = store_.batch();
    const double now = nowMs();
    store_.edit([&](AppState& s) {
        if (!s.job) {
            return;
        }
        JobState& job = *s.job;
        if (pausing) {
            if (!(job.pauseBeganMs > 0)) {
                job.pauseBeganMs = now;
            }
            job.status = "paused";
        } else {
            if (job.pauseBeganMs > 0) {
                job.pausedTotalMs += std::max(0.0, now - job.pauseBeganMs);
                job.pauseBeganMs = 0;
            }
            job.status = "running";
        }
    });
    const std::string board = isMarlin() ? "MARLIN" : "ESP";
    store_.appendConsole((pausing ? "> hold (" : "> resume (") + board + ")");
    store_.flashKey(pausing ? "flashJobPaused" : "flashJobResumed");
    store_.updateKeepAwake();
    store_.persist(false);
}

// ---- Stopping

void LiveJobRunner::requestStop() {
    beginStop(false, {});
}

void LiveJobRunner::stopKeepingCheckpoint(std::function<void()> stopped) {
    beginStop(true, std::move(stopped));
}

void LiveJobRunner::beginStop(bool keepCheckpoint, std::function<void()> stopped) {
    uploadAborted_ = true;
    shared_->aborted = true;
    shared_->paused = false;
    // The machine first: the reset leaves before any bookkeeping here. Read now: the upload's
    // own task clears the flag when it sees the stop.
    const bool closeCardFile = sdUploading_;
    std::shared_ptr<StopCommands> commands = startStopCommands(
        workers_, linkTransport(), stopSteps(isMarlin(), closeCardFile ? cardWriteLock() : nullptr),
        stopToken_);
    keepCheckpointOnStop_ = keepCheckpoint;
    auto batch = store_.batch();
    const std::optional<std::int64_t> shown = virtualShownLine();
    if (store_.jobStreaming() && (keepCheckpoint || shown)) {
        // Where the machine stands, read before the stream's state goes. A virtual machine
        // acknowledges lines far ahead of its shown run: the job stops, and a quit's resume
        // starts, where it was shown to stand.
        const std::int64_t line = shown.value_or(machineLine());
        store_.editJobProgress(
            [line, keepCheckpoint, virtualRun = shown.has_value()](
                std::optional<JobState>& job, std::optional<JobCheckpoint>& checkpoint) {
                if (!job) {
                    return;
                }
                job->sent = line;
                if (virtualRun) {
                    job->progress = std::min(percentOf(line, job->total), 99);
                }
                if (keepCheckpoint && checkpoint && checkpoint->projectId == job->projectId) {
                    checkpoint->sent = std::clamp<std::int64_t>(line, 0, checkpoint->total);
                }
            });
    }
    store_.setJobStreaming(false);
    machineJobSeenMotion_ = false;
    jobTask_.cancel();
    stopTask_ =
        spawn(store_.executor(), stop(aliveFlag(), std::move(commands), std::move(stopped)));
    // The copy goes on a worker and the save is encoded on one: neither holds this thread.
    if (!keepCheckpoint) {
        dropCheckpoint();
    }
    store_.persistInBackground();
}

Task<void> LiveJobRunner::stop(Alive alive, std::shared_ptr<StopCommands> commands,
                               std::function<void()> stopped) {
    if (!alive->load()) {
        co_return;
    }
    auto sent = whileAlive(workers_, alive, [commands] {
        commands->wait();
        return true;
    });
    co_await sent;
    sdUploading_ = false;
    // Ends before a quit's save below: a batch held across it would hold back every notice.
    std::optional<AppStore::Batch> batch(std::in_place, store_);
    if (store_.jobPreparing()) {
        store_.setJobPreparing(false);
        store_.setJobPrepareProgress(0);
    }
    if (store_.sdUpload().active || store_.sdUpload().phase == "uploading") {
        finishSdUpload(false, "cancelled", store_.localText("flashUploadCancelled"));
    }
    store_.edit([](AppState& s) {
        if (s.job) {
            s.job->status = "error";
            s.job->error = "stopped";
        }
    });
    store_.appendConsole("> job stopped (soft-reset)");
    store_.flashKey("flashJobStopped");
    setEstimate(0);
    store_.updateKeepAwake();
    if (!stopped) {
        store_.persistInBackground();
    }
    if (linkUsable()) {
        store_.device().restartHeartbeat();
    }
    if (stopped) {
        // A quit waits for this stop: its checkpoint must be on disk before the program ends.
        // It is written on a worker, so that the event loop goes on meanwhile.
        batch.reset();
        auto save = store_.persistAndConfirm();
        (void)co_await save;
        if (!alive->load()) {
            co_return;
        }
        stopped();
    }
}

// ---- Cancelling an upload

void LiveJobRunner::cancelUpload() {
    if (!store_.jobPreparing() && !store_.sdUpload().active && !sdUploading_) {
        return;
    }
    shared_->aborted = true;
    uploadAborted_ = true;
    jobTask_.cancel();
    abortTask_ = spawn(store_.executor(), abortUpload(aliveFlag(), sdUploading_));
}

Task<void> LiveJobRunner::abortUpload(Alive alive, bool closeCardFile) {
    if (!alive->load()) {
        co_return;
    }
    if (closeCardFile && linkUsable()) {
        auto commands =
            sendSteps(workers_, alive, linkTransport(), {CloseCardFile{cardWriteLock()}, Reset{}});
        co_await commands;
    }
    auto batch = store_.batch();
    sdUploading_ = false;
    store_.setJobPreparing(false);
    store_.setJobPrepareProgress(0);
    finishSdUpload(false, "cancelled", store_.localText("flashUploadCancelled"));
    store_.appendConsole("> SD upload cancelled");
    if (linkUsable() && !store_.jobStreaming()) {
        store_.device().restartHeartbeat();
    }
    store_.updateKeepAwake();
}

}  // namespace pelkor
