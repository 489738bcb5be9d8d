// host_probe.h - Whether a GRBL-type machine listens at a host and port: a short test link.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "link/wifi_transport.h"
#include "platform/cancel_token.h"
#include "platform/executor.h"
#include "platform/steady_time.h"
#include "platform/task.h"
#include "platform/worker_group.h"

namespace pelkor {

struct HostProbeOptions {
    Millis connectTimeout{1200};
    Millis settlePause{150};   // between connecting and the first request
    Millis queryWindow{1200};  // for the "$I" query, which ends early at "ok"
    WifiTimings link{};        // the test link's own times (its wait for a status report)
    const SteadyTime* time = &systemSteadyTime();  // what the settle pause sleeps on
};

// Opens a Wi-Fi link of its own to `host`:`port`, asks for a status report ("?") and, when
// that does not look like GRBL, for the build info ("$I"), and closes the link again. True when
// an answer looks like GRBL. Blocks its thread; never throws: a refused or timed-out connection,
// a wrong answer and a cancelled `token` all give false. The link never serves anything else.
bool probeHost(const std::string& host, std::uint16_t port, const CancelToken& token,
               const HostProbeOptions& options = {});

// The same from a task: the probe runs on a worker of `workers` and the task's token cancels it.
Task<bool> probeHostAsync(WorkerGroup::Ref workers, std::string host, std::uint16_t port,
                          HostProbeOptions options = {});

// A probe as the local-network scan calls it, so that tests can put their own in its place.
// Called on worker threads, several at once.
using HostProbe =
    std::function<bool(const std::string& host, std::uint16_t port, const CancelToken& token)>;

// probeHost with `options`, as a HostProbe.
HostProbe hostProbe(HostProbeOptions options = {});

}  // namespace pelkor
