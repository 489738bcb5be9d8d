// worker_pool.h - Threads made before the work that runs on them.
#pragma once

#include <functional>

namespace pelkor {

// Runs `work` on a thread of the process's pool. The caller never waits for a thread to start
// (tens of milliseconds on a loaded computer): a ready thread takes the work, and a thread of
// the pool's own makes the next ones. Work that blocks keeps its thread; the pool grows to the
// work at hand and lets threads idle for long go. Safe from any thread.
void runOnPooledThread(std::function<void()> work);

// Makes the pool's first threads, so that they are ready before work needs them: owners of
// workers call it when they are made. Cheap after the first call.
void warmWorkerPool();

}  // namespace pelkor
