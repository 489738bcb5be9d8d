// job_runner.h - The running job's controller, as the store calls it.
#pragma once

#include <string>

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
    // Each status report the machine pushed, after the session parsed it; lets a running job
    // react to alarm, run and idle. Ignored while a program streams. Never fails.
    virtual void onMachineStatus(const std::string& line) = 0;
    // A job's program is being uploaded to the machine's card: status polls send nothing.
    virtual bool sdUploading() const = 0;
    // The "Start" of every screen: checks that a job may start (the banner says why not) and
    // starts it.
    virtual void start() = 0;
    // Abandons the preparation or the upload to the machine's card that is under way.
    virtual void cancelUpload() = 0;
};

}  // namespace pelkor
