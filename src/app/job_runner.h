// job_runner.h - The running job's controller, as the store calls it.
#pragma once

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
};

}  // namespace pelkor
