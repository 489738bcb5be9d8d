// handshake_probe.h - Whether the machine at the far end of a freshly opened link speaks GRBL.
#pragma once

#include <memory>

#include "platform/error.h"
#include "platform/executor.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

class DeviceTransport;

// The handshake probe's failure: -20 "Connection failed. Move closer and retry."
inline constexpr int kHandshakeFailedCode = -20;
Error handshakeFailedError();

struct HandshakeTimings {
    Millis deadline{5000};  // from the start of the probe
    Millis pause{250};      // at the end of each attempt
};

// Asks the link for a status report ("?", as a real-time command) and for its build info
// ("$I", read whole up to its "ok" within 1.2 s) until one of the answers looks like GRBL. A
// request that got a non-empty answer is not repeated; a failing call counts as an empty answer and
// is asked again in the next attempt. The deadline is tested at the start of each attempt (executor
// time), so calls that run into the link's own time-outs can carry the probe past it. Throws
// handshakeFailedError() once the deadline has passed, CancelledError when the task is cancelled
// during a pause.
Task<void> probeHandshake(Executor& executor, WorkerGroup::Ref workers,
                          std::shared_ptr<DeviceTransport> link, HandshakeTimings timings = {});

}  // namespace pelkor
