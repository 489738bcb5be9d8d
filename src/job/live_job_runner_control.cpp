// live_job_runner_control.cpp - The user's controls over a running job: pause, resume, stop and
// cancelling an upload, with the machine commands of each board.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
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

// `cardWrite` set: an upload to the card was under way, its file is closed first. `reset`: the
// soft reset whatever the board (a cancelled upload), else the board's own stop.
std::vector<MachineStep> stopSteps(bool marlin, std::shared_ptr<std::mutex> cardWrite, bool reset) {
    std::vector<MachineStep> steps;
    if (cardWrite) {
        steps.emplace_back(CloseCardFile{std::move(cardWrite)});
    }
    if (reset || !marlin) {
        steps.emplace_back(Reset{});
    } else {
        steps.emplace_back(Line{"M26"});
        steps.emplace_back(Line{"M05 S0"});
    }
    return steps;
}

// How long the way out waits for the machine commands under way: the card's close and the
// reset with its pause take well under a second on a machine that answers.
constexpr std::chrono::milliseconds kLastCommandsWait{3000};

}  // namespace

// The machine commands of a stop, on a worker thread from the moment Stop is pressed: nothing
// queued on the main thread (progress publications, a save's snapshot) goes before them.
struct LiveJobRunner::StopCommands {
    std::mutex mutex;
    std::condition_variable sent;
    bool done = false;
    bool closesCardFile = false;

    void finish() {
        std::lock_guard lock(mutex);
        done = true;
        sent.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        sent.wait(lock, [this] { return done; });
    }
    bool waitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex);
        return sent.wait_until(lock, deadline, [this] { return done; });
    }
    bool finished() {
        std::lock_guard lock(mutex);
        return done;
    }
};

void LiveJobRunner::forgetSentCommands() {
    std::erase_if(machineCommands_,
                  [](const std::shared_ptr<StopCommands>& c) { return c->finished(); });
}

std::shared_ptr<LiveJobRunner::StopCommands> LiveJobRunner::startMachineCommands(bool closeCardFile,
                                                                                 bool reset) {
    forgetSentCommands();
    auto commands = std::make_shared<StopCommands>();
    commands->closesCardFile = closeCardFile;
    Transport transport = linkTransport();
    if (!transport) {
        commands->finish();
        return commands;
    }
    std::vector<MachineStep> steps =
        stopSteps(isMarlin(), closeCardFile ? cardWriteLock() : nullptr, reset);
    const bool started = startWorker(workers_, [commands, transport = std::move(transport),
                                                steps = std::move(steps), token = stopToken_] {
        sendMachineSteps(*transport, steps, token);
        commands->finish();
    });
    if (!started) {
        commands->finish();  // the runner is going: nothing more reaches the machine
    }
    machineCommands_.push_back(commands);
    return commands;
}

Task<void> LiveJobRunner::machineCommandsDone(Alive alive, std::shared_ptr<StopCommands> commands) {
    auto sent = whileAlive(workers_, std::move(alive), [commands] {
        commands->wait();
        return true;
    });
    co_await sent;
}

bool LiveJobRunner::cardFileClosing() const {
    return std::ranges::any_of(
        machineCommands_, [](const std::shared_ptr<StopCommands>& c) { return c->closesCardFile; });
}

void LiveJobRunner::finishMachineCommands() {
    if (sdUploading_ && !cardFileClosing()) {
        startMachineCommands(true, true);
    }
    const auto deadline = std::chrono::steady_clock::now() + kLastCommandsWait;
    for (const std::shared_ptr<StopCommands>& commands : machineCommands_) {
        commands->waitUntil(deadline);
    }
}

Task<void> LiveJobRunner::stopCommandsSent() {
    forgetSentCommands();
    if (machineCommands_.empty()) {
        co_return;
    }
    auto sent = whileAlive(workers_, aliveFlag(), [pending = machineCommands_] {
        const auto deadline = std::chrono::steady_clock::now() + kLastCommandsWait;
        for (const std::shared_ptr<StopCommands>& commands : pending) {
            commands->waitUntil(deadline);
        }
        return true;
    });
    try {
        co_await sent;
    } catch (const RunnerGone&) {
    } catch (const CancelledError&) {
    }
}

bool LiveJobRunner::stopping() const {
    const auto running = [](const TaskHandle<void>& task) { return task.valid() && !task.done(); };
    // A job task told to end winds down on its own: its ending still writes the job flags.
    return running(stopTask_) || running(abortTask_) ||
           (jobTaskRunning() && (shared_->aborted || uploadAborted_));
}

// ---- Pause and resume

Task<void> LiveJobRunner::pause() {
    return pauseOrResume(true);
}

Task<void> LiveJobRunner::resume() {
    return pauseOrResume(false);
}

Task<void> LiveJobRunner::pauseOrResume(bool pausing) {
    if (stopping()) {
        // A hold or "M24" after the stop's commands would reach the machine the stop reset.
        store_.flashKey("flashStillStopping");
        co_return;
    }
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
        // An ended job stays ended: a resume that was under way when the job stopped or
        // finished does not reopen it.
        if (!s.job || (s.job->status != "running" && s.job->status != "paused")) {
            return;
        }
        JobState& job = *s.job;
        if (pausing) {
            if (!(job.pauseBeganMs > 0)) {
                job.pauseBeganMs = now;
            }
            job.status = "paused";
            span_.pause(steadyMs());
        } else {
            if (job.pauseBeganMs > 0) {
                job.pausedTotalMs += std::max(0.0, now - job.pauseBeganMs);
                job.pauseBeganMs = 0;
            }
            job.status = "running";
            span_.resume(steadyMs());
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
    // A second press while a stop is under way joins it: its commands are on their way and
    // its ending is the one ending.
    const bool joining = stopTask_.valid() && !stopTask_.done();
    // With nothing running the stop only resets the machine: an interrupted job's checkpoint
    // stays for its resume.
    const bool endsJob =
        joining || jobTaskRunning() || store_.jobIsActive() || sdUploading_ || cardSteps_;
    // The machine first: the reset leaves before any bookkeeping here. Read now: the upload's
    // own task clears the flag when it sees the stop.
    std::shared_ptr<StopCommands> commands =
        joining ? nullptr : startMachineCommands(sdUploading_ && !cardFileClosing(), false);
    if (stopped) {
        stopWaiters_.push_back(std::move(stopped));
    }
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
    // The reset ends whatever the card may still have run; the stop holds the machine now.
    releaseCardHold();
    jobTask_.cancel();
    if (!joining) {
        stopTask_ = spawn(store_.executor(), stop(aliveFlag(), std::move(commands), jobGen_));
    }
    // The copy goes on a worker and the save is encoded on one: neither holds this thread.
    if (!keepCheckpoint && endsJob) {
        dropCheckpoint();
    }
    store_.persistInBackground();
}

Task<void> LiveJobRunner::stop(Alive alive, std::shared_ptr<StopCommands> commands,
                               std::uint64_t gen) {
    if (!alive->load()) {
        co_return;
    }
    const AppStore::MachineRecheck holdEnds = store_.recheckMachineAfter();
    auto sent = machineCommandsDone(alive, std::move(commands));
    co_await sent;
    sdUploading_ = false;
    // Ends before a quit's save below: a batch held across it would hold back every notice.
    std::optional<AppStore::Batch> batch(std::in_place, store_);
    // Starts wait for this ending; should one have slipped past, its job is not this one's.
    const bool ownJob = gen == jobGen_;
    if (ownJob && store_.jobPreparing()) {
        store_.setJobPreparing(false);
        store_.setJobPrepareProgress(0);
    }
    if (ownJob && (store_.sdUpload().active || store_.sdUpload().phase == "uploading")) {
        finishSdUpload(false, "cancelled", store_.localText("flashUploadCancelled"));
    }
    if (ownJob) {
        store_.edit([](AppState& s) {
            if (s.job) {
                s.job->status = "error";
                s.job->error = "stopped";
            }
        });
    }
    store_.appendConsole("> job stopped (soft-reset)");
    store_.flashKey("flashJobStopped");
    setEstimate(0);
    store_.updateKeepAwake();
    const std::vector<std::function<void()>> waiters = std::exchange(stopWaiters_, {});
    const bool stopped = !waiters.empty();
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
    }
    for (const std::function<void()>& waiter : waiters) {
        waiter();
    }
}

// ---- Cancelling an upload

void LiveJobRunner::cancelUpload() {
    if (!store_.jobPreparing() && !store_.sdUpload().active && !sdUploading_) {
        return;
    }
    if (stopTask_.valid() && !stopTask_.done()) {
        return;  // the stop under way closes the card's file and ends the upload itself
    }
    shared_->aborted = true;
    uploadAborted_ = true;
    jobTask_.cancel();
    // On a worker at once, as a stop's: the way out waits for them.
    std::shared_ptr<StopCommands> commands;
    if (sdUploading_ && linkUsable()) {
        commands = startMachineCommands(true, true);
    }
    abortTask_ = spawn(store_.executor(), abortUpload(aliveFlag(), std::move(commands)));
}

Task<void> LiveJobRunner::abortUpload(Alive alive, std::shared_ptr<StopCommands> commands) {
    if (!alive->load()) {
        co_return;
    }
    const AppStore::MachineRecheck holdEnds = store_.recheckMachineAfter();
    if (commands) {
        auto sent = machineCommandsDone(alive, std::move(commands));
        co_await sent;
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
