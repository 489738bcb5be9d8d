// live_job_runner.h - The job runner: takes the active project from "Start" to the job's end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/services/job_runner.h"
#include "gcode/order/cut_optimize.h"
#include "job/cut_decision.h"
#include "job/job_files.h"
#include "job/start_snapshot.h"
#include "job/stream_progress.h"
#include "model/app/job_checkpoint.h"
#include "platform/signal.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class AppStore;
class DeviceTransport;
class KeyValueStore;

// One per store, bound to its main executor: every member is called on that thread. It owns
// no design data and no link: it reads the store, reaches the machine through the session's
// transport, and writes everything the screens show back into the store (the job record, the
// checkpoint, the history, messages, console lines, the banner and the job flags). No error
// leaves it; each failure ends in a banner text and usually a console line and a message.
class LiveJobRunner final : public JobRunner {
  public:
    // Program lines of a snapshot before the machine profile's adaptation; runs on a worker
    // thread.
    using ProgramSource =
        std::function<std::vector<std::string>(const StartSnap&, const KeyValueStore&)>;

    // What the desktop adds; each may be left empty.
    struct Hooks {
        // The cut-order options of the desktop, read once per start; none: the defaults.
        std::function<Gcode::CutOptimize()> cutOptions;
        // Shows the floating out-of-bounds notice: a start or resume refused by the work-area
        // check, with its reason.
        std::function<void(const std::string&)> outOfBedNotice;
        // A start or resume passed its checks and goes to the machine: a refusal of an earlier
        // one is stale.
        std::function<void()> runBegins;
        // Makes the program; none: the photo grids and Gcode::generateForProject.
        ProgramSource program;
        // The steady time spans are measured on, in ms, read from any thread; none: the
        // executor's. A test whose simulated machine keeps a virtual time of its own adds both.
        std::function<double()> steadyMs;
    };

    // How long a card job's machine may stay idle, from the file's start or its last motion,
    // before the job is taken as not running: a file may take some time to open.
    static constexpr Millis kCardIdleWait{20'000};
    // How long after a card job ended unconfirmed its card may still start or run the file: a
    // bare run word then brings the job back, and the machine stays the job's meanwhile.
    static constexpr Millis kCardStartWindow{30'000};

    explicit LiveJobRunner(AppStore& store, Hooks hooks = {});
    // A job task or stream still running is told to end and never touches the runner again.
    // The machine commands of a stop or cancelled upload under way go out first, and an upload
    // to the card that nothing stopped has its file closed and the machine reset: the store
    // drops the link after the runner (bounded by kLastCommandsWait).
    ~LiveJobRunner() override;
    LiveJobRunner(const LiveJobRunner&) = delete;
    LiveJobRunner& operator=(const LiveJobRunner&) = delete;

    // ---- JobRunner
    void pruneCheckpoint() override;
    // Ends the job, its stream and an upload; the machine stop and the texts follow in a task.
    void requestStop() override;
    void stopKeepingCheckpoint(std::function<void()> stopped) override;
    // Card jobs follow the machine's status; while a program streams nothing happens.
    void onMachineStatus(const std::string& line) override;
    // Also while an uploaded file is checked and started: the heartbeat stands aside then too.
    bool sdUploading() const override { return sdUploading_ || cardSteps_; }
    bool stopping() const override;
    bool cardMayStillRun() const override { return cardHeld_; }
    Task<void> stopCommandsSent() override;

    // ---- What the screens call
    // The "Start" of every screen: checks that a job may start (the banner says why not),
    // freezes the project and parameters and starts the job task.
    void start() override;
    // Pausing and resuming are two steps: the screen sets the pause flag (setPausedFlag), which
    // holds the stream back at once, then awaits these, which tell the machine (GRBL-type boards
    // "!" and "~", Marlin the card commands with a laser line) and update the job record.
    // Neither checks for a running job.
    Task<void> pause() override;
    Task<void> resume() override;
    // Abandons the upload of a program to the machine's card while the job is being prepared;
    // nothing happens when nothing is prepared, uploaded or streamed.
    void cancelUpload() override;
    // Streams the interrupted job again from its checkpoint's line, after the lines that bring
    // the machine back into the program's state there (the banner says why not).
    void resumeInterrupted() override;
    // A checkpoint with lines left to do, and no job running, paused or just done.
    bool canResume() const override;
    // The machine's last status says Alarm: nothing can run until it is unlocked or homed.
    bool machineInAlarm() const;
    // "<project> · <percent>%" of the checkpoint; empty without one.
    std::string resumeInfo() const override;
    // The user throws the interrupted job away, with its program copy.
    void discardCheckpoint() override;
    // Closes the job card; an ended job's checkpoint goes with it.
    void dismissJob() override;
    // The pause flag the stream holds lines back for; the screens set it before they ask the
    // machine to hold or go on.
    bool pausedFlag() const { return shared_->paused.load(); }
    void setPausedFlag(bool paused) override { shared_->paused = paused; }

    // ---- Shared by the runner's parts (the card route, supervision, status handling)
    // Ends a job learned from the machine's status: "done", history entry, message, texts.
    void finishFromStatus(const std::string& reason);
    void postMessage(std::string title, std::string body, std::string type);
    // Ends the upload shown to the user and clears it 2.2 s (done) or 2.8 s later unless a
    // newer upload or message took over.
    void finishSdUpload(bool done, std::string phase, std::string message);
    // Drops the checkpoint, and its program copy when that is a resume copy; saves at once.
    void clearCheckpoint();
    // The same, its save left to the caller.
    void dropCheckpoint();
    void setEstimate(std::int64_t ms);

    // The machine commands of a stop, under way on a worker (live_job_runner_control.cpp).
    struct StopCommands;

    // ---- Read-only views
    bool abortedFlag() const { return shared_->aborted.load(); }
    std::int64_t streamSent() const { return shared_->progress.sent(); }
    int lastReportedProgress() const { return shared_->progress.lastReportedProgress(); }
    bool jobTaskRunning() const { return jobTask_.valid() && !jobTask_.done(); }
    // Every line was acknowledged and the runner waits for the machine to finish.
    bool supervising() const { return supervising_; }
    // The two watchers beside a stream on a real link: the status poll of the cut watch and the
    // progress ticker.
    bool cutWatchRunning() const { return cutWatch_.valid() && !cutWatch_.done(); }
    bool tickerRunning() const { return execTicker_.valid() && !execTicker_.done(); }
    // The machine was seen moving or held since the job began; status polls of the cut watch in
    // a row that brought no new report.
    bool machineJobSeenMotion() const { return machineJobSeenMotion_; }
    // The streamed job's active time so far, on the runner's steady time.
    double activeMs() const { return activeJobMs(span_, steadyMs()); }
    std::int64_t statusMisses() const { return statusMisses_; }
    // Lines of the job that the machine rejected, in all its runs (a resumed job counts those
    // of the runs before, as its checkpoint kept them).
    std::int64_t rejectedLines() const { return rejectedLines_; }
    // Waits until the program copies asked to go are gone (they go on workers).
    void waitForFileRemovals() const { files_->waitIdle(); }
    // The program of the last streamed job and a counter bumped when it is replaced.
    const std::shared_ptr<const std::vector<std::string>>& liveLines() const { return liveLines_; }
    std::uint64_t liveLinesGen() const { return liveLinesGen_; }
    std::shared_ptr<const std::vector<std::string>> currentLines() const override {
        return liveLines_;
    }
    std::uint64_t currentLinesGen() const override { return liveLinesGen_; }

  private:
    using Lines = std::shared_ptr<const std::vector<std::string>>;
    using Transport = std::shared_ptr<DeviceTransport>;

    // What the stream's callbacks read on the link's thread; outlives the runner while a
    // stream still holds it.
    struct Shared {
        std::atomic<bool> alive{true};
        std::atomic<bool> paused{false};
        std::atomic<bool> aborted{false};
        // The cut watch found the machine no longer answering: the stream ends, interrupted.
        std::atomic<bool> silent{false};
        // Held while an upload line is checked against `aborted` and written, and while a stop
        // closes the card's file: no data line can reach the machine after that "M29", where
        // it would run as a command.
        std::mutex cardWrite;
        StreamProgress progress;
    };
    // The lock of the card's file writes, kept alive with the stream's shared state.
    std::shared_ptr<std::mutex> cardWriteLock() const { return {shared_, &shared_->cardWrite}; }

    // Tasks spawned on their own take the runner's life flag: one may first run after the
    // runner went.
    using Alive = std::shared_ptr<const std::atomic<bool>>;

    // Preparation
    // `gen`: the press that began it (jobGen_); a later start or resume owns the job flags.
    Task<void> runJob(Alive alive, StartSnap snap, std::uint64_t gen);
    Task<void> prepareTicker(Alive alive);
    void endPreparation();
    void finishPreparation();
    bool linkUsable() const;
    Transport linkTransport() const;
    bool reportOffBed(const std::optional<std::string>& text);
    void reportRunBegins();
    // Route
    Task<void> routeAndRun(Transport transport, Lines lines, StartSnap snap, std::string dur,
                           std::int64_t lineCount, std::int64_t estimateMs);
    Task<bool> routeViaSd(Transport transport, Lines lines, StartSnap snap, std::string dur,
                          bool longJob);
    // The card's steps (live_job_runner_sd.cpp)
    Task<bool> uploadToSd(Transport transport, std::string fileName, Lines lines);
    Task<bool> uploadOverLink(Transport transport, std::string name, Lines lines);
    void publishUploadProgress(const std::string& name, std::int64_t sent, std::int64_t total,
                               double fraction);
    std::optional<std::string> sdHttpHost() const;
    void rememberSdFile(const std::string& name);
    void clearSdUploading();
    Task<bool> verifySdFile(Transport transport, std::string fileName, std::int64_t lineCount);
    Task<bool> selectMarlinSdFile(Transport transport, std::string name, std::int64_t lineCount);
    Task<void> runSdJob(Transport transport, std::string fileName, StartSnap snap,
                        std::int64_t lineCount);
    Task<std::string> startSdFile(Transport transport, std::string path);
    // Stream
    // `lead`: lines sent before the program's own, not counted as program lines (the state a
    // resumed job restores).
    Task<void> startStream(Transport transport, Lines lines, StartSnap snap, bool resume,
                           std::int64_t fromLine, Lines lead = {});
    Task<void> streamLines(Lines lines, std::int64_t fromLine, std::string projectName,
                           std::string matName, Transport transport, bool resume, Lines lead);
    void publishStreamProgress(const StreamProgress::Publication& publication, bool paused);
    // A line the machine rejected and the stream passed over.
    struct Rejection {
        std::int64_t line = 0;  // the program's own line number
        std::string text;
        std::string reply;
    };
    void noteRejection(const Rejection& rejection);
    // The counts of a new job start at none; a resumed one takes those of its checkpoint, less
    // the rejected lines it sends again from `fromLine` on.
    void beginRejections(bool resume, std::int64_t fromLine);
    // "<n> lines rejected; the first…" in the user's language; empty when none was rejected.
    std::string rejectionSummary() const;
    // `text` with the rejection summary after it, when lines were rejected.
    std::string withRejections(const std::string& text) const;
    // Watchers beside the stream
    void startCutWatch(const Transport& transport);
    Task<void> cutWatchLoop(Alive alive);
    void startExecTicker(Lines lines, std::int64_t startLine, bool isVirtual);
    Task<void> progressTick(Alive alive, Lines lines, std::int64_t startLine);
    // On a virtual machine: moves the job's line, percent and checkpoint with the time its run
    // is shown for.
    Task<void> virtualPace(Alive alive);
    void applyVirtualLine(std::int64_t line);
    void stopWatchers();
    // Endings
    Task<void> writeStartCheckpoint(Lines lines, StartSnap snap);
    // `linkLost`: the link went down under the stream; `restarted`: the machine greeted with its
    // start-up banner in place of a reply and lost the job.
    void streamFailed(bool cancelled, const std::string& message, const std::string& projectName,
                      bool linkLost = false, bool restarted = false);
    // The user's text for a machine lost at the line the job stands at, by `key`.
    std::string lineText(const char* key) const;
    void markIncomplete(std::int64_t sent, std::int64_t total, const std::string& projectName,
                        bool resume);
    void keepJobLineInCheckpoint();
    // The program line the machine is at, by the job's estimate held within its queue's reach
    // of the acknowledged lines (or the acknowledged line itself without an estimate).
    std::int64_t machineLine() const;
    // On a virtual machine, which acknowledges lines far ahead of the time its job is shown
    // running for: the line that time has reached.
    std::optional<std::int64_t> virtualShownLine() const;
    // End-of-job supervision: none when the job was stopped or the task cancelled meanwhile.
    Task<void> superviseFinish(std::int64_t total, std::string projectName, std::string matName,
                               Transport transport, bool resumed);
    Task<std::optional<JobEnding>> watchRealCut(Transport transport, double budgetMs);
    Task<std::optional<JobEnding>> waitForEstimate(Transport transport, double budgetMs);
    void recordAlarm();
    void recordUncertain(std::int64_t total);
    // A card run followed through the machine's status replies (live_job_runner_status.cpp)
    // A card run's status reply after the runner ended it from the replies: a machine that
    // runs the file still gets its job back, so that nothing else goes to it meanwhile.
    void watchEndedCardRun(const std::string& text);
    // The end of a card run the replies gave no sign of: not confirmed, with its reason.
    void endCardRunUnconfirmed(const std::string& reason);
    // Notes that the replies ended the card run of `record` (as it stood before the end).
    void noteCardRunEnded(const JobState& record);
    // Keeps the machine the job's for kCardStartWindow after an unconfirmed end of its card
    // run, and ends that hold early (a stop, the job back on the machine).
    void holdMachineForCard();
    void releaseCardHold();
    Task<void> endCardHoldLater(Alive alive);
    void recordInterrupted(const std::string& projectName);
    void recordFinished(std::int64_t total, const std::string& projectName,
                        const std::string& matName, const DeviceTransport& transport, bool resumed);
    // Machine commands of pause, resume and stop
    Task<void> pauseOrResume(bool pausing);
    void recordPause(bool pausing);
    // Stop
    // The stop's bookkeeping once its machine commands, already under way on a worker since
    // the press, are done; then the waiters of stopWaiters_ run (a quit waits for it). `gen`:
    // the press the stop ended; a later one owns the record.
    Task<void> stop(Alive alive, std::shared_ptr<StopCommands> commands, std::uint64_t gen);
    // Starts the machine commands of a stop or a cancelled upload on a worker, kept until they
    // are done.
    std::shared_ptr<StopCommands> startMachineCommands(bool closeCardFile, bool reset);
    // Awaits `commands` on a worker; RunnerGone when the runner went meanwhile.
    Task<void> machineCommandsDone(Alive alive, std::shared_ptr<StopCommands> commands);
    // Waits for every machine command under way, up to `kLastCommandsWait`: the way out.
    void finishMachineCommands();
    // A stop's or cancel's commands since the upload began close the card's file (or did).
    bool cardFileClosing() const;
    void forgetSentCommands();
    // requestStop's steps; `keepCheckpoint` leaves the checkpoint at the machine's line.
    void beginStop(bool keepCheckpoint, std::function<void()> stopped);
    Task<void> abortUpload(Alive alive, std::shared_ptr<StopCommands> commands);
    // Resume
    Task<void> resumeFromCheckpoint(Alive alive, JobCheckpoint checkpoint, std::uint64_t gen);
    // Ends the preparation of the press `gen` unless a later press took over.
    void releasePreparation(std::uint64_t gen);
    Project placeholderProject(const JobCheckpoint& checkpoint) const;
    Task<void> clearUploadLater(Alive alive, std::string message, Millis delay);

    bool isMarlin() const;
    Alive aliveFlag() const { return {shared_, &shared_->alive}; }
    // The runner's time for spans, in ms: the executor's steady time, which no setting of the
    // wall clock moves. The wall clock stamps the records alone.
    double steadyMs() const { return steadyMs_(); }
    // Notes when (steadyMs) a new status report reached the device state.
    void noteStatusArrival();

    AppStore& store_;
    Hooks hooks_;
    std::function<double()> steadyMs_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool uploadAborted_ = false;
    // A stop for quitting: the checkpoint outlives the stop.
    bool keepCheckpointOnStop_ = false;
    bool sdUploading_ = false;
    bool cardSteps_ = false;  // an uploaded file is being checked or started
    bool machineJobSeenMotion_ = false;
    // What the status replies of a card run have shown, and how the runner ended it.
    struct CardRun {
        // The file the job started on the card; empty when not known.
        std::string fileName;
        // Since when (steadyMs) the machine has answered idle without a break (from the file's
        // start); none while it does not.
        std::optional<double> idleSinceMs;
        // A bare run word brought the job back: its motion may be anyone's, no sign of its file.
        bool backOnBareRun = false;
        // The runner ended the run from the replies: the record it ended (by its start time),
        // and when (steadyMs).
        bool ended = false;
        double recordStartedAtMs = 0;
        double endedAt = 0;
        // The record's progress and lines before the end, shown again when the run goes on.
        std::int64_t progressBefore = 0;
        std::int64_t sentBefore = 0;
        bool historyAdded = false;
    };
    CardRun cardRun_;
    // The machine stays the job's after an unconfirmed end of its card run, until cardHold_
    // ends it.
    bool cardHeld_ = false;
    TaskHandle<void> cardHold_;
    std::int64_t statusMisses_ = 0;
    // The streamed job's start and pauses, and when the last status report came, on steadyMs.
    JobSpan span_;
    std::optional<double> statusArrivedAt_;
    double statusStampSeen_ = 0;  // the report's own wall-clock stamp, to tell a new one
    Connection statusArrivals_;
    bool supervising_ = false;
    TaskHandle<void> jobTask_;
    TaskHandle<void> cutWatch_;
    TaskHandle<void> execTicker_;
    TaskHandle<void> virtualPacer_;
    // The current stream goes to a virtual machine.
    bool virtualRun_ = false;
    // Raised by every start and resume press.
    std::uint64_t jobGen_ = 0;
    TaskHandle<void> abortTask_;
    TaskHandle<void> prepTicker_;
    TaskHandle<void> stopTask_;
    // What runs when the stop under way has ended: the quits that wait for it.
    std::vector<std::function<void()>> stopWaiters_;
    // The machine commands of stops and cancelled uploads not yet known done.
    std::vector<std::shared_ptr<StopCommands>> machineCommands_;
    TaskHandle<void> uploadClear_;
    // Lines of the current job the machine rejected, and the first of them.
    std::int64_t rejectedLines_ = 0;
    std::optional<Rejection> firstRejection_;
    // The program lines of the rejections not yet behind the checkpoint's line: a resume sends
    // them again, and a line the machine then takes no longer counts.
    std::vector<std::int64_t> rejectedAhead_;
    Lines liveLines_;
    std::uint64_t liveLinesGen_ = 0;
    std::shared_ptr<JobFileRemover> files_ = std::make_shared<JobFileRemover>();
    // Ends the machine commands of a stop still under way when the runner goes.
    CancelToken stopToken_;
    // The workers of the runner's tasks: the runner waits for them when it goes, as they reach
    // into the link, the store's settings and the job's files.
    WorkerGroup workers_;
};

// The program of a snapshot as a job checks it: the photo grids, then Gcode::generateForProject.
// The job adapts it to the machine after its checks.
std::vector<std::string> generateJobProgram(const StartSnap& snap, const KeyValueStore& store);

}  // namespace pelkor
