// live_job_runner.h - The job runner: takes the active project from "Start" to the job's end.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/job_runner.h"
#include "gcode/cut_optimize.h"
#include "job/start_snapshot.h"
#include "job/stream_progress.h"
#include "platform/task.h"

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
    // Program lines of a snapshot; runs on a worker thread.
    using ProgramSource =
        std::function<std::vector<std::string>(const StartSnap&, const KeyValueStore&)>;

    // What the desktop adds; each may be left empty.
    struct Hooks {
        // The cut-order options of the desktop, read once per start; none: the defaults.
        std::function<Gcode::CutOptimize()> cutOptions;
        // Shows the floating out-of-bounds notice.
        std::function<void(const std::string&)> outOfBedNotice;
        // Makes the program; none: the photo grids and Gcode::generate.
        ProgramSource program;
    };

    explicit LiveJobRunner(AppStore& store, Hooks hooks = {});
    // A job task or stream still running is told to end and never touches the runner again.
    ~LiveJobRunner() override;
    LiveJobRunner(const LiveJobRunner&) = delete;
    LiveJobRunner& operator=(const LiveJobRunner&) = delete;

    // ---- JobRunner
    void pruneCheckpoint() override;
    // Ends the job, its stream and an upload; the machine stop and the texts follow in a task.
    void requestStop() override;
    // Card jobs follow the machine's status; while a program streams nothing happens.
    void onMachineStatus(const std::string& line) override;
    bool sdUploading() const override { return sdUploading_; }

    // ---- What the screens call
    // The "Start" of every screen: checks that a job may start (the banner says why not),
    // freezes the project and parameters and starts the job task.
    void start();
    // A checkpoint with lines left to do, and no job running, paused or just done.
    bool canResume() const;
    // "<project> · <percent>%" of the checkpoint; empty without one.
    std::string resumeInfo() const;
    // The user throws the interrupted job away, with its program copy.
    void discardCheckpoint();
    // Closes the job card; an ended job's checkpoint goes with it.
    void dismissJob();
    // The pause flag the stream holds lines back for; the screens set it before they ask the
    // machine to hold or go on.
    bool pausedFlag() const { return shared_->paused.load(); }
    void setPausedFlag(bool paused) { shared_->paused = paused; }

    // ---- Shared by the runner's parts (the card route, supervision, status handling)
    // Ends a job learned from the machine's status: "done", history entry, message, texts.
    void finishFromStatus(const std::string& reason);
    void postMessage(std::string title, std::string body, std::string type);
    // Ends the upload shown to the user and clears it 2.2 s (done) or 2.8 s later unless a
    // newer upload or message took over.
    void finishSdUpload(bool done, std::string phase, std::string message);
    // Drops the checkpoint, and its program copy when that is a resume copy; saves at once.
    void clearCheckpoint();
    // True when the program must not run (leaves the bed, or switches to inches): notice,
    // message and console line given.
    bool checkBed(const std::vector<std::string>& lines, const Project& project);
    void setEstimate(std::int64_t ms);

    // ---- Read-only views
    bool abortedFlag() const { return shared_->aborted.load(); }
    std::int64_t streamSent() const { return shared_->progress.sent(); }
    int lastReportedProgress() const { return shared_->progress.lastReportedProgress(); }
    bool jobTaskRunning() const { return jobTask_.valid() && !jobTask_.done(); }
    // The program of the last streamed job and a counter bumped when it is replaced.
    const std::shared_ptr<const std::vector<std::string>>& liveLines() const { return liveLines_; }
    std::uint64_t liveLinesGen() const { return liveLinesGen_; }

  private:
    using Lines = std::shared_ptr<const std::vector<std::string>>;
    using Transport = std::shared_ptr<DeviceTransport>;

    // What the stream's callbacks read on the link's thread; outlives the runner while a
    // stream still holds it.
    struct Shared {
        std::atomic<bool> alive{true};
        std::atomic<bool> paused{false};
        std::atomic<bool> aborted{false};
        StreamProgress progress;
    };

    // Tasks spawned on their own take the runner's life flag: one may first run after the
    // runner went.
    using Alive = std::shared_ptr<const std::atomic<bool>>;

    // Preparation
    Task<void> runJob(Alive alive, StartSnap snap);
    Task<void> prepareTicker(Alive alive);
    void endPreparation();
    void finishPreparation();
    bool linkUsable() const;
    Transport linkTransport() const;
    bool reportOffBed(const std::optional<std::string>& text);
    // Route
    Task<void> routeAndRun(Transport transport, Lines lines, StartSnap snap, std::string dur,
                           std::int64_t lineCount, std::int64_t estimateMs);
    Task<bool> routeViaSd(Transport transport, Lines lines, StartSnap snap, std::string dur,
                          bool longJob);
    // Stream
    Task<void> startStream(Transport transport, Lines lines, StartSnap snap, bool resume,
                           std::int64_t fromLine);
    Task<void> streamLines(Lines lines, std::int64_t fromLine, std::string projectName,
                           std::string matName, Transport transport, bool resume);
    void publishStreamProgress(const StreamProgress::Publication& publication, bool paused);
    bool tickerRunning() const { return false; }
    // Endings
    Task<void> writeStartCheckpoint(Lines lines, StartSnap snap);
    void streamFailed(bool cancelled, const std::string& message, const std::string& projectName);
    void markIncomplete(std::int64_t sent, std::int64_t total, const std::string& projectName,
                        bool resume);
    void keepJobLineInCheckpoint();
    Task<void> superviseFinish(std::int64_t total, std::string projectName, std::string matName,
                               Transport transport, bool resumed);
    void recordFinished(std::int64_t total, const std::string& projectName,
                        const std::string& matName, const DeviceTransport& transport, bool resumed);
    // Stop
    Task<void> stop(Alive alive);
    Task<void> clearUploadLater(Alive alive, std::string message, Millis delay);

    bool isMarlin() const;
    Alive aliveFlag() const { return {shared_, &shared_->alive}; }

    AppStore& store_;
    Hooks hooks_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool uploadAborted_ = false;
    bool sdUploading_ = false;
    bool machineJobSeenMotion_ = false;
    TaskHandle<void> jobTask_;
    TaskHandle<void> prepTicker_;
    TaskHandle<void> stopTask_;
    TaskHandle<void> uploadClear_;
    Lines liveLines_;
    std::uint64_t liveLinesGen_ = 0;
};

// The program of a snapshot as a job runs it: the photo grids, then Gcode::generate.
std::vector<std::string> generateJobProgram(const StartSnap& snap, const KeyValueStore& store);

}  // namespace pelkor
