// job_runner.h - The running job's controller, as the store calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/task.h"

namespace pelkor {

// Made by the store at the end of its start-up (through the factory it was given) and kept for
// the store's life; it keeps a non-owning reference back to the store and starts nothing when
// made.
class JobRunner {
  public:
    virtual ~JobRunner() = default;

    // Clears a stored checkpoint that is stale (total 0 or less, or sent at least total) and
    // saves; leaves any other checkpoint. Called once when the store has loaded its state.
    virtual void pruneCheckpoint() = 0;
    // Stops the job and the upload; returns at once, the stop finishes on the main executor.
    virtual void requestStop() = 0;
    // The same stop (the laser off), but the checkpoint stays at the line the machine took
    // last, so that the job can be resumed once the program runs again; `stopped` runs when
    // the stop's commands went out and the state is saved. For quitting during a job.
    virtual void stopKeepingCheckpoint(std::function<void()> stopped) {
        requestStop();
        if (stopped) {
            stopped();
        }
    }
    // Each status report the machine pushed, after the session parsed it; lets a running job
    // react to alarm, run and idle. Ignored while a program streams. Never fails.
    virtual void onMachineStatus(const std::string& line) = 0;
    // A job's program is being uploaded to the machine's card: status polls send nothing.
    virtual bool sdUploading() const = 0;
    // A stop or a cancelled upload is still under way: its machine commands (the reset and its
    // pause), its ending, or the end of the job it stopped. Nothing new may go to the machine
    // before it has ended, or the two would mix.
    virtual bool stopping() const { return false; }
    // Completes once the machine commands of every stop or cancelled upload under way went out
    // (the card's file closed, the reset sent), or after a bound when the machine does not
    // answer; at once when none is under way. Never fails.
    virtual Task<void> stopCommandsSent() { co_return; }
    // A job the card ran ended a short while ago without a sign that the file ran: the card may
    // still start or run it, so the machine stays the job's until a stop or the end of that time.
    virtual bool cardMayStillRun() const { return false; }
    // The "Start" of every screen: checks that a job may start (the banner says why not) and
    // starts it.
    virtual void start() = 0;

    // ---- What the job monitor calls; a runner that never runs a job does nothing.
    // The pause flag that holds a stream back at once, set before pause or resume is awaited.
    virtual void setPausedFlag(bool /*paused*/) {}
    // Tell the machine to hold or go on and update the job record.
    virtual Task<void> pause() { co_return; }
    virtual Task<void> resume() { co_return; }
    // Abandons a preparation or an upload to the machine's card.
    virtual void cancelUpload() {}
    // Streams an interrupted job again from its checkpoint.
    virtual void resumeInterrupted() {}
    // A checkpoint with lines left to do, and no job running, paused or just done.
    virtual bool canResume() const { return false; }
    // "<project> · <percent>%" of the checkpoint; empty without one.
    virtual std::string resumeInfo() const { return {}; }
    // The user throws the interrupted job away, with its program copy.
    virtual void discardCheckpoint() {}
    // Closes the job card; an ended job's checkpoint goes with it.
    virtual void dismissJob() {}
    // The program of the last streamed job, and a counter bumped when it is replaced.
    virtual std::shared_ptr<const std::vector<std::string>> currentLines() const { return {}; }
    virtual std::uint64_t currentLinesGen() const { return 0; }
};

}  // namespace pelkor
