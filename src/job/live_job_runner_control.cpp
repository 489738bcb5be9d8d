// live_job_runner_control.cpp - The user's controls over a running job: pause, resume, stop and
// cancelling an upload, with the machine commands of each board.
#include <algorithm>
#include <variant>

#include "app/app_store.h"
#include "app/device_session.h"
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

// Sends the steps in order, each awaited, their answers and failures ignored: the job record
// follows the user's intent whether or not the machine heard it. Nothing without a link.
// RunnerGone when the runner went meanwhile.
Task<void> sendSteps(std::shared_ptr<const std::atomic<bool>> alive,
                     std::shared_ptr<DeviceTransport> transport, std::vector<MachineStep> steps) {
    if (!transport || steps.empty()) {
        co_return;
    }
    auto sending = whileAlive(
        std::move(alive), [transport, steps = std::move(steps)](const CancelToken& token) {
            for (const MachineStep& step : steps) {
                try {
                    if (const auto* line = std::get_if<Line>(&step)) {
                        transport->send(line->text, token);
                    } else if (const auto* bytes = std::get_if<Realtime>(&step)) {
                        transport->sendRealtime(bytes->text, token);
                    } else if (const auto* close = std::get_if<CloseCardFile>(&step)) {
                        std::lock_guard write(*close->cardWrite);
                        transport->send("M29", token);
                    } else {
                        transport->softReset(token);
                    }
                } catch (const Error&) {
                }
            }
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

// ---- Pause and resume

Task<void> LiveJobRunner::pause() {
    return pauseOrResume(true);
}

Task<void> LiveJobRunner::resume() {
    return pauseOrResume(false);
}

Task<void> LiveJobRunner::pauseOrResume(bool pausing) {
    const bool marlin = isMarlin();
    auto steps =
        sendSteps(aliveFlag(), linkTransport(), pausing ? pauseSteps(marlin) : resumeSteps(marlin));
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
    keepCheckpointOnStop_ = keepCheckpoint;
    auto batch = store_.batch();
    if (keepCheckpoint && store_.jobStreaming()) {
        // Where the machine stands, read before the stream's state goes.
        const std::int64_t line = machineLine();
        store_.edit([&](AppState& s) {
            if (s.job) {
                s.job->sent = std::max(s.job->sent, line);
            }
        });
        keepJobLineInCheckpoint();
    }
    store_.setJobStreaming(false);
    machineJobSeenMotion_ = false;
    jobTask_.cancel();
    // Read now: the upload's own task clears the flag when it sees the stop.
    stopTask_ = spawn(store_.executor(), stop(aliveFlag(), sdUploading_, std::move(stopped)));
    if (!keepCheckpoint) {
        dropCheckpoint();
    }
    // Saved off this thread: the stop's bytes must not wait for the encoding of a large state.
    store_.persistInBackground();
}

Task<void> LiveJobRunner::stop(Alive alive, bool closeCardFile, std::function<void()> stopped) {
    if (!alive->load()) {
        co_return;
    }
    auto commands = sendSteps(alive, linkTransport(),
                              stopSteps(isMarlin(), closeCardFile ? cardWriteLock() : nullptr));
    co_await commands;
    sdUploading_ = false;
    auto batch = store_.batch();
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
    store_.persist(true);
    if (linkUsable()) {
        store_.device().restartHeartbeat();
    }
    if (stopped) {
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
            sendSteps(alive, linkTransport(), {CloseCardFile{cardWriteLock()}, Reset{}});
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
